#pragma once

#include "forms/ColorDialog.h"
#include "forms/Form.h"

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace Glimmerwick {

// The text saver's setup: the text, its colours and its size, kept for the whole run.
class frmST final : public Form {
public:
    static constexpr const char* Name = "frmST";
    static const FormLayout Layout;

    explicit frmST(FormRegistry& forms);

    void Text1_Change();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

    QLineEdit* Text1;
    QLabel* Label1;
    QGroupBox* Frame1;
    QLabel* Label2;
    QLabel* lblFC;
    QPushButton* Command1;
    QLabel* Label4;
    QLabel* lblBC;
    QPushButton* Command2;
    QPushButton* Command3;
    QPushButton* Command4;
    QLabel* Label5;
    QLineEdit* Text2;
    ColorDialog CommonDialog1; // the font colour
    ColorDialog CommonDialog2; // the background colour

private:
    // The controls that come alive once there is text, in the order the rule sets them.
    std::array<QWidget*, 10> options() const;
};

} // namespace Glimmerwick
