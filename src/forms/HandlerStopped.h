#pragma once

#include <exception>

namespace Glimmerwick {

// Ends a handler: thrown by a wait during which the handler's own form was unloaded, and by a
// form reference that can no longer be honoured (the program has ended, or the form's Load
// was stopped). Caught where the handler began, so it simply does nothing further.
class HandlerStopped : public std::exception {
public:
    const char* what() const noexcept override { return "handler stopped: its form was unloaded"; }
};

} // namespace Glimmerwick
