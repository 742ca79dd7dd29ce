#pragma once

#include "forms/Form.h"

class QPushButton;

namespace Glimmerwick {

class OptionButton;

// The direction chooser of the moving-picture saver. The show reads its option buttons.
class frmDir final : public Form {
public:
    static constexpr const char* Name = "frmDir";
    static const FormLayout Layout;

    explicit frmDir(FormRegistry& forms);

    void Command1_Click();
    void Command2_Click();

    OptionButton* opt1;
    OptionButton* opt2;
    OptionButton* opt3;
    OptionButton* opt4;
    OptionButton* opt5;
    OptionButton* opt6;
    OptionButton* opt7;
    OptionButton* opt8;
    QPushButton* Command2;
    QPushButton* Command1;
};

} // namespace Glimmerwick
