#pragma once

#include "forms/Form.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace Glimmerwick {

// The slide show's picture count and delay.
class frmHMHL final : public Form {
public:
    static constexpr const char* Name = "frmHMHL";
    static const FormLayout Layout;

    explicit frmHMHL(FormRegistry& forms);

    void Command1_Click();
    void Command2_Click();

    QLabel* Label3;
    QLabel* Label1;
    QLabel* Label2;
    QComboBox* Combo1; // the picture count, "2" to "10"
    QComboBox* Combo2; // the delay in seconds, "1" to "6"
    QPushButton* Command1;
    QPushButton* Command2;
};

} // namespace Glimmerwick
