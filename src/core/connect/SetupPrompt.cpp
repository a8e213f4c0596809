/*
 * Builds the Korean prompt that the user gives to an AI agent and keeps one finished copy for the
 * whole run. The text leads the agent from finding its own executable, through a test in
 * non-interactive mode, to opening the connect link.
 */
#include "core/connect/SetupPrompt.h"

#include "core/AppInfo.h"

namespace SetupPrompt {

// The link in step 4 has to stay in the form ConnectLink::parse() accepts: scheme ramong, host
// connect, a provider spelled as in the provider table, and the path.
QString build(const QString& appName)
{
    // The Linux wording: a tray app, and xdg-open so that an agent here can run the link.
    return QStringLiteral("나는 리눅스 트레이 앱 \"") + appName +
           QStringLiteral(
               "\"을 쓰고 있어. 이 앱은 내가 적은 할 일마다 너(AI CLI)를 비대화 모드로 실행해서 "
               "처리 방법을 받아 와. 내 구독 계정으로 동작하도록 ") +
           appName +
           QStringLiteral(
               "에 연결해 줘. 파일은 고치지 말고 아래 순서대로 명령만 실행해.\n"
               "\n"
               "1. 지금 너는 어떤 CLI인지 확인해: claude(Claude Code) / codex(Codex CLI) / "
               "gemini(Gemini CLI)\n"
               "2. `command -v <CLI이름>` 으로 실행 파일의 절대 경로를 확인해. 안 나오면 설치 "
               "방법을 알려 주고 멈춰.\n"
               "3. 비대화 모드가 로그인된 상태로 동작하는지 테스트해:\n"
               "   - claude: `echo \"hi\" | claude -p`\n"
               "   - codex: `codex exec --skip-git-repo-check \"hi\"`\n"
               "   - gemini: `gemini -p \"hi\"`\n"
               "   로그인 오류가 나면 로그인 방법(claude는 /login, codex는 `codex login`, "
               "gemini는 `gemini` 실행 후 Google 로그인)을 알려 주고 멈춰.\n"
               "4. 성공하면 이 명령으로 ") +
           appName +
           QStringLiteral(
               "에 연결해 (<...> 부분을 채워서):\n"
               "   xdg-open \"ramong://connect?provider=<claude|codex|gemini>&path=<2번에서 "
               "찾은 절대 경로>\"\n"
               "5. ") +
           appName +
           QStringLiteral("에 확인 창이 뜨면 '연결'을 누르라고 나에게 알려 주고, 결과를 한두 줄로 "
                          "정리해 줘.");
}

const QString& text()
{
    // Later calls return a reference to this same string, so a name that changed after the first
    // call would not show.
    static const QString prompt = build(AppInfo::name());
    return prompt;
}

} // namespace SetupPrompt
