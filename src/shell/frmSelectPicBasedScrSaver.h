#pragma once

#include "forms/Form.h"

class QLabel;
class QPushButton;

namespace Glimmerwick {

class OptionButton;

// The type chooser: which kind of picture saver to set up.
class frmSelectPicBasedScrSaver final : public Form {
public:
    static constexpr const char* Name = "frmSelectPicBasedScrSaver";
    static const FormLayout Layout;

    explicit frmSelectPicBasedScrSaver(FormRegistry& forms);

    void Command1_Click();
    void Command2_Click();

    QLabel* Label1;
    OptionButton* Option1;
    OptionButton* Option2;
    OptionButton* Option3;
    QPushButton* Command2;
    QPushButton* Command1;

private:
    using ShowForm = void (FormRegistry::*)();
    // The Show of the form that the chosen option leads to, or null with no option on.
    ShowForm nextForm() const;
};

} // namespace Glimmerwick
