#pragma once

#include "platform/Form.h"

namespace Glimmerwick {

// The type chooser: which kind of picture saver to set up.
class frmSelectPicBasedScrSaver final : public Form {
public:
    static constexpr const char* Name = "frmSelectPicBasedScrSaver";

    explicit frmSelectPicBasedScrSaver(FormRegistry& forms);
};

} // namespace Glimmerwick
