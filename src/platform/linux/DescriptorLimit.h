#pragma once

// The app serves later starts, tools, trays and windows from one descriptor table: the
// distribution's soft limit (often 1,024) is a guard for old select() code, which Qt does not
// use, not a budget.
namespace DescriptorLimit {

// Raises this process's soft limit on open descriptors to its hard limit; silent on failure.
void raiseToHard();

} // namespace DescriptorLimit
