#pragma once

#include <initializer_list>
#include <vector>

#include <sys/types.h>

// A helper that left a tool's process group (setsid) escapes a signal to the group; while it
// holds one of the tool's pipes it is still part of the run, and is found by the pipe.
namespace PipeHolders {

// The identities of the pipes behind these descriptors (others and closed ones are skipped),
// which outlive our ends of them while a helper holds the others.
std::vector<ino_t> inodes(std::initializer_list<int> fds);
// SIGKILL to every other process that holds one of the pipes.
void kill(const std::vector<ino_t>& inodes);

} // namespace PipeHolders
