#pragma once

#include "platform/Form.h"

namespace Glimmerwick {

// The slide show's picture count and delay.
class frmHMHL final : public Form {
public:
    static constexpr const char* Name = "frmHMHL";

    explicit frmHMHL(FormRegistry& forms);
};

} // namespace Glimmerwick
