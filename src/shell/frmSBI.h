#pragma once

#include "forms/Form.h"

class QLabel;
class QPushButton;

namespace Glimmerwick {

// The about screen: the credits on blue, over the whole screen.
class frmSBI final : public Form {
public:
    static constexpr const char* Name = "frmSBI";
    static const FormLayout Layout;
    static const QString Credits;

    explicit frmSBI(FormRegistry& forms);

    void Command1_Click();

    QLabel* Label1;
    QPushButton* Command1;
};

} // namespace Glimmerwick
