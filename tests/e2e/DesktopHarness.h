#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTest>

#include <optional>

// The scripts that give a test more of a real desktop than the one CTest runs it in: an input
// method, the accessibility bus, a Wayland session. A test that finds its piece missing runs
// itself again inside the script that provides it.
namespace DesktopHarness {

// How the same test function went when run again inside a harness script.
struct Rerun {
    enum class Result { passed, skipped, failed };
    Result result = Result::failed;
    // The reason of a skip, or the lines of the failures.
    QString message;
};

// True in a process that is itself such a rerun: it must not try again.
bool isRerun();

// Runs the current test function (or row of its table) of this executable again inside
// scripts/<script> with the script's options, and reports how that went.
Rerun rerunInside(const QString& script, const QStringList& options);

// Standard output of a command that finished with status 0 in time; nothing otherwise.
std::optional<QByteArray> output(const QString& program, const QStringList& arguments,
                                 int timeoutMs = 10000);

// Whether this test runs in a desktop started with the accessibility bus (with-desktop.sh
// --atspi). Only such a one counts: on a desktop that other tests share, one of their windows
// taking the focus would close the popup.
bool accessibilityBusRuns();

// Saves the whole screen as RUK_SCREENSHOT_DIR/e2e-<name>.png when that folder is set.
void screenshot(const QString& name);

} // namespace DesktopHarness

// Ends the test function with the outcome of its rerun inside the harness; `missing` says
// why a rerun that still lacks the piece skips.
#define RUK_RERUN_INSIDE(script, options, missing)                                                 \
    do {                                                                                           \
        if (DesktopHarness::isRerun())                                                             \
            QSKIP(missing);                                                                        \
        const DesktopHarness::Rerun rerun_ = DesktopHarness::rerunInside(script, options);         \
        if (rerun_.result == DesktopHarness::Rerun::Result::skipped)                               \
            QSKIP(qPrintable(rerun_.message));                                                     \
        QVERIFY2(rerun_.result == DesktopHarness::Rerun::Result::passed,                           \
                 qPrintable(rerun_.message));                                                      \
        return;                                                                                    \
    } while (false)
