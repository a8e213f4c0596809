/*
 * Hands out the platform services as function-local statics, each created on first use and shared
 * by later callers until the process exits. The search and the connection check are callables
 * built on the same launcher.
 */
#include "TestPlatform.h"

#include "core/tools/ToolSearch.h"
#include "platform/FileMover.h"
#include "platform/ProcessLauncher.h"
#include "platform/Workspace.h"

namespace TestPlatform {

ProcessLauncher& launcher()
{
    static const std::unique_ptr<ProcessLauncher> instance = ProcessLauncher::create();
    return *instance;
}

const FileMover& fileMover()
{
    static const std::unique_ptr<FileMover> instance = FileMover::create();
    return *instance;
}

Workspace& workspace()
{
    static const std::unique_ptr<Workspace> instance = Workspace::create();
    return *instance;
}

OnboardingModel::ToolSearch toolSearch()
{
    // Captures nothing: launcher() is called when the search runs, so making the callable creates
    // no launcher yet.
    return [](Provider provider) { return detectPath(launcher(), provider); };
}

OnboardingModel::ConnectionCheck connectionCheck()
{
    return [](Provider provider, const QString& path) {
        return AIRunner::test(launcher(), provider, path);
    };
}

} // namespace TestPlatform
