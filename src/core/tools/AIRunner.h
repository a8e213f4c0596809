#pragma once

#include "core/connect/Provider.h"

#include <QString>

#include <functional>
#include <optional>

class ProcessLauncher;

// Why a run gave no answer; errorDescription() is what the user sees.
struct AIError {
    enum class Kind { needsLogin, failed, timeout };

    Kind kind = Kind::failed;
    Provider provider = Provider::none; // for needsLogin
    QString message;                    // for failed

    static AIError needsLogin(Provider provider) { return {Kind::needsLogin, provider, {}}; }
    static AIError failed(const QString& message)
    {
        return {Kind::failed, Provider::none, message};
    }
    static AIError timeout() { return {Kind::timeout, Provider::none, {}}; }

    QString errorDescription() const;
    bool operator==(const AIError&) const = default;
};

// Either the answer text or an AIError.
struct RunResult {
    QString answer; // without terminal escapes or blanks at either end
    std::optional<AIError> error;

    bool ok() const { return !error.has_value(); }
    static RunResult success(const QString& answer) { return {answer, std::nullopt}; }
    static RunResult failure(const AIError& error) { return {{}, error}; }
};

// Runs one AI command-line tool non-interactively. Stateless; safe from any thread.
namespace AIRunner {

// Blocks the calling thread until the tool answered or the limit passed. The working
// directory is the data folder.
RunResult run(ProcessLauncher& launcher, Provider provider, const QString& path,
              const QString& prompt, double timeoutSeconds, bool lean);
// A lean run; a claude that rejects one of the lean options is run again without them,
// provided `goOn`, asked only then, still wants the answer.
RunResult runLeanFirst(ProcessLauncher& launcher, Provider provider, const QString& path,
                       const QString& prompt, double timeoutSeconds,
                       const std::function<bool()>& goOn);
// The connection test: the fixed test prompt, 120 seconds, lean; claude retried without
// the lean options when it rejects one.
RunResult test(ProcessLauncher& launcher, Provider provider, const QString& path);
// Whether a lean run failed because this claude does not know one of the lean options.
bool isUnknownOption(Provider provider, const RunResult& result);

QString testPrompt();

} // namespace AIRunner
