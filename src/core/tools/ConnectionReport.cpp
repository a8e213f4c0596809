#include "core/tools/ConnectionReport.h"

#include "core/tools/ShortText.h"
#include "core/tools/ToolSearch.h"
#include "platform/ProcessLauncher.h"

namespace ConnectionReport {

QString notInstalledLine(Provider provider)
{
    return QStringLiteral("%1: 설치 안 됨\n").arg(rawValue(provider));
}

QString resultLine(Provider provider, const QString& path, const RunResult& result)
{
    // One line per tool, however much the tool said.
    if (result.ok())
        return QStringLiteral("%1: 연결됨 (%2) → %3\n")
            .arg(rawValue(provider), path, ShortText::firstLine(result.answer));
    return QStringLiteral("%1: 실패 (%2) → %3\n")
        .arg(rawValue(provider), path, result.error->errorDescription());
}

void run(ProcessLauncher& launcher, const std::function<void(const QString& line)>& print)
{
    for (const Provider provider : cliCases()) {
        const std::optional<QString> path = detectPath(launcher, provider);
        if (!path)
            print(notInstalledLine(provider));
        else
            print(resultLine(provider, *path, AIRunner::test(launcher, provider, *path)));
    }
    // The test mode exits next, which would end a timed-out tool's reaper before its SIGKILL.
    launcher.waitForAbandoned();
}

} // namespace ConnectionReport
