#pragma once

#include "platform/Form.h"

namespace Glimmerwick {

// The slide show.
class frmOpt2Final final : public Form {
public:
    static constexpr const char* Name = "frmOpt2Final";

    explicit frmOpt2Final(FormRegistry& forms);
};

} // namespace Glimmerwick
