/*
 * Declares a form built from the registry, with a constant for its name.
 */
#pragma once

#include "platform/Form.h"

namespace Glimmerwick {

// The moving-picture picker.
class frmOpenPicForOpt3 final : public Form {
public:
    static constexpr const char* Name = "frmOpenPicForOpt3";

    explicit frmOpenPicForOpt3(FormRegistry& forms);
};

} // namespace Glimmerwick
