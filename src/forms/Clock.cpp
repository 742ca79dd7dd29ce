/*
 * Reads the steady clock as fractional seconds; only differences between readings mean anything.
 */
#include "forms/Clock.h"

#include <chrono>

namespace Glimmerwick {

double Clock::now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace Glimmerwick
