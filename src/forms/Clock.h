#pragma once

namespace Glimmerwick {

// Seconds on a monotonic clock, in double precision: waits never lose resolution late in
// the day and never break across midnight.
class Clock {
public:
    static double now();
};

} // namespace Glimmerwick
