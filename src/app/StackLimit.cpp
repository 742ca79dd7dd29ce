#include "app/StackLimit.h"

#include <algorithm>
#include <sys/resource.h>

namespace Glimmerwick {

void reserveStack(std::size_t bytes)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= bytes)
        return;
    // The main thread's stack grows on demand up to the soft limit in force at the time.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? bytes : std::min<rlim_t>(bytes, limit.rlim_max);
    setrlimit(RLIMIT_STACK, &limit);
}

} // namespace Glimmerwick
