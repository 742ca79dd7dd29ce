/*
 * Gives the form its name and a constructor that needs just the registry.
 */
#pragma once

#include "platform/Form.h"

namespace Glimmerwick {

// The still-picture picker.
class frmOpenPicForOpt1 final : public Form {
public:
    static constexpr const char* Name = "frmOpenPicForOpt1";

    explicit frmOpenPicForOpt1(FormRegistry& forms);
};

} // namespace Glimmerwick
