#pragma once

#include "platform/Form.h"

namespace Glimmerwick {

// The slide show's picture list.
class frmOpenPicsForOpt2 final : public Form {
public:
    static constexpr const char* Name = "frmOpenPicsForOpt2";

    explicit frmOpenPicsForOpt2(FormRegistry& forms);
};

} // namespace Glimmerwick
