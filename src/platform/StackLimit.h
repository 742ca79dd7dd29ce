#pragma once

#include <cstddef>

namespace Glimmerwick {

// Lets the main thread's stack grow to at least `bytes`, as far as the system allows. A
// restart of the moving show runs nested inside the pause of the show before it, so a long
// run of restarts goes deep. Call it first thing in main().
void reserveStack(std::size_t bytes);

// The room the program reserves for nested shows.
constexpr std::size_t NestedShowsStack = std::size_t(96) << 20;

} // namespace Glimmerwick
