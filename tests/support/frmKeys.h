#pragma once

#include "forms/Form.h"

#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace Glimmerwick {
class FileListBox;
}

namespace Glimmerwick::Testing {

// A small form with one control of each kind that takes keys, in a tab order that differs
// from the order of its layout.
class frmKeys final : public Form {
public:
    static constexpr const char* Name = "frmKeys";
    static constexpr ControlRow Layout[] = {
        {"Combo1", ControlKind::PickList, "", {120, 120, 1500, 315}, 3},
        {"File1", ControlKind::FileList, "*.bmp*", {120, 600, 2000, 1500}, 1},
        {"Text1", ControlKind::TextBox, "", {2400, 120, 1500, 285}, 2},
        {"Command2", ControlKind::Button, "Cancel", {2400, 1200, 1200, 375}, 4},
        {"Command1", ControlKind::Button, "&OK", {2400, 1700, 1200, 375}, 0},
    };

    explicit frmKeys(FormRegistry& forms);

    void Command1_Click();
    void File1_DblClick() { Command1_Click(); }

    QComboBox* Combo1;
    FileListBox* File1;
    QLineEdit* Text1;
    QPushButton* Command2;
    QPushButton* Command1;
    QStringList okFileNames; // FileName at each run of OK

private:
    static FormDesign design();
};

} // namespace Glimmerwick::Testing
