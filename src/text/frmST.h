#pragma once

#include "platform/Form.h"

namespace Glimmerwick {

// The text saver's setup.
class frmST final : public Form {
public:
    static constexpr const char* Name = "frmST";

    explicit frmST(FormRegistry& forms);
};

} // namespace Glimmerwick
