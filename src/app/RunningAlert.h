#pragma once

// The alert a second plain start shows before it exits: a copy of the app already runs.
namespace RunningAlert {

// Shows it modally until the user dismisses it. Needs the QApplication.
void exec();

} // namespace RunningAlert
