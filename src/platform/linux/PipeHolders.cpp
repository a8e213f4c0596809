/*
 * Finds processes by the pipes they hold and kills them, using the inode number as a pipe's
 * identity. inodes() takes those numbers from open descriptors, so it has to run before the caller
 * closes its ends. kill() later walks /proc and matches them against the descriptor links of each
 * process it can read.
 */
#include "platform/linux/PipeHolders.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PipeHolders {
namespace {

// Whether the process holds one of the pipes, as /proc names them ("pipe:[inode]").
bool holdsPipe(const char* pid, const std::vector<ino_t>& inodes)
{
    const std::string folder = std::string("/proc/") + pid + "/fd";
    DIR* fds = ::opendir(folder.c_str());
    if (!fds)
        return false;
    bool holds = false;
    while (const dirent* entry = ::readdir(fds)) {
        // readlink() adds no terminator, so the buffer starts zeroed and its last byte is kept
        // back for sscanf().
        char target[64] = {};
        const std::string link = folder + '/' + entry->d_name;
        if (::readlink(link.c_str(), target, sizeof target - 1) <= 0)
            continue;
        unsigned long inode = 0;
        if (std::sscanf(target, "pipe:[%lu]", &inode) == 1 &&
            std::find(inodes.begin(), inodes.end(), ino_t(inode)) != inodes.end()) {
            holds = true;
            break;
        }
    }
    ::closedir(fds);
    return holds;
}

} // namespace

std::vector<ino_t> inodes(std::initializer_list<int> fds)
{
    std::vector<ino_t> inodes;
    for (const int fd : fds) {
        struct stat info {};
        if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode))
            inodes.push_back(info.st_ino);
    }
    return inodes;
}

void kill(const std::vector<ino_t>& inodes)
{
    if (inodes.empty())
        return;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Skips names that are not a whole positive number, such as "self", and this process,
        // which may hold the same pipes.
        if (pid <= 0 || *end != '\0' || pid == self)
            continue;
        if (holdsPipe(entry->d_name, inodes))
            ::kill(pid_t(pid), SIGKILL);
    }
    ::closedir(proc);
}

} // namespace PipeHolders
