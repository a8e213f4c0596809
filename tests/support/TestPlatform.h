#pragma once

#include "core/connect/OnboardingModel.h"

class FileMover;
class ProcessLauncher;
class Workspace;

// The platform's real services for tests that run real child processes and real files; one
// of each for the whole test executable, as the app has.
namespace TestPlatform {

ProcessLauncher& launcher();
const FileMover& fileMover();
Workspace& workspace();
// The app's own search and connection test, with launcher().
OnboardingModel::ToolSearch toolSearch();
OnboardingModel::ConnectionCheck connectionCheck();

} // namespace TestPlatform
