#pragma once

#include "platform/Form.h"

namespace Glimmerwick {

// The moving-picture show.
class frmopt3final final : public Form {
public:
    static constexpr const char* Name = "frmopt3final";

    explicit frmopt3final(FormRegistry& forms);
};

} // namespace Glimmerwick
