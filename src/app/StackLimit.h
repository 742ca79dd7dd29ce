#pragma once

#include <cstddef>

namespace Glimmerwick {

// Lets the main thread's stack grow to at least `bytes`, as far as the system allows, for
// code that nests deep. Call it first thing in main().
void reserveStack(std::size_t bytes);

} // namespace Glimmerwick
