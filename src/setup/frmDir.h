#pragma once

#include "platform/Form.h"

namespace Glimmerwick {

// The direction chooser of the moving-picture saver.
class frmDir final : public Form {
public:
    static constexpr const char* Name = "frmDir";

    explicit frmDir(FormRegistry& forms);
};

} // namespace Glimmerwick
