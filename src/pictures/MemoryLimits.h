#pragma once

namespace Glimmerwick {

// Keeps the program inside a small address space (it runs under `ulimit -v 600000`): few
// malloc arenas, and a few helper threads for Qt's image scaling and filling, started here
// and kept for good, so that no drawing ever waits on a thread that could not be started
// once memory ran short; the JPEG decode helpers are started here too. Call it once, right
// after the application object is made.
void limitMemoryUse();

// The helper threads kept for Qt's image work.
constexpr int ImageHelperThreads = 4;

} // namespace Glimmerwick
