#pragma once

#include "core/connect/Provider.h"
#include "core/tools/AIRunner.h"

#include <QString>

#include <functional>

class ProcessLauncher;

// The report of the headless connection test (--test-connect): one line per command-line
// tool, in the order of cliCases().
namespace ConnectionReport {

QString notInstalledLine(Provider provider);
QString resultLine(Provider provider, const QString& path, const RunResult& result);

// Finds and tests each tool strictly one after another, handing every line (ended by "\n")
// to `print` as soon as it is known. Blocks for as long as the tools take.
void run(ProcessLauncher& launcher, const std::function<void(const QString& line)>& print);

} // namespace ConnectionReport
