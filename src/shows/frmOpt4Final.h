#pragma once

#include "platform/Form.h"

namespace Glimmerwick {

// The text show.
class frmOpt4Final final : public Form {
public:
    static constexpr const char* Name = "frmOpt4Final";

    explicit frmOpt4Final(FormRegistry& forms);
};

} // namespace Glimmerwick
