#pragma once

#include "platform/Form.h"

namespace Glimmerwick {

// The still-picture show.
class frmOpt1Final final : public Form {
public:
    static constexpr const char* Name = "frmOpt1Final";

    explicit frmOpt1Final(FormRegistry& forms);
};

} // namespace Glimmerwick
