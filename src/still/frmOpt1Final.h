#pragma once

#include "forms/Form.h"

namespace Glimmerwick {

class StretchImage;

// The still-picture show: one picture stretched over a fixed area at the top left of a
// black screen, until a click hands back to the picker.
class frmOpt1Final final : public Form {
public:
    static constexpr const char* Name = "frmOpt1Final";
    static const FormLayout Layout;

    explicit frmOpt1Final(FormRegistry& forms);

    void Form_Click();
    void Image1_Click();

    StretchImage* Image1;

private:
    // A click on the show: back to the picker, the pointer shown.
    void dismiss();
};

} // namespace Glimmerwick
