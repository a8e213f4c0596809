#pragma once

// The alert a second plain start shows before it exits: a copy of the app already runs.
namespace RunningAlert {

// Shows it modally until the user answers; true when the user asked to see the running
// copy's popup. Needs the QApplication.
bool exec();

} // namespace RunningAlert
