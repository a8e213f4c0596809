/*
 * Reads the descriptor limit and rewrites only its soft half.
 */
#include "platform/linux/DescriptorLimit.h"

#include <sys/resource.h>

namespace DescriptorLimit {

void raiseToHard()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max)
        return;
    // Going up to the hard limit needs no privilege.
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

} // namespace DescriptorLimit
