/*
 * Builds a small form for keyboard tests: a click on Command1 or a double click in File1 appends
 * the file list's current FileName to okFileNames, where a test can read which file was taken.
 */
#include "support/frmKeys.h"

#include "browsing/FileListBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace Glimmerwick::Testing {

frmKeys::frmKeys(FormRegistry& forms)
    : Form(forms, Name, design(), Layout),
      Combo1(control<QComboBox>("Combo1")),
      File1(control<FileListBox>("File1")),
      Text1(control<QLineEdit>("Text1")),
      Command2(control<QPushButton>("Command2")),
      Command1(control<QPushButton>("Command1"))
{
    Combo1->addItems({QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    // Adding entries to an empty combo box selects the first; this starts it with none.
    Combo1->setCurrentIndex(-1);

    on(Command1, &QPushButton::clicked, &frmKeys::Command1_Click);
    on(File1, &FileListBox::DblClick, &frmKeys::File1_DblClick);
}

void frmKeys::Command1_Click()
{
    okFileNames.append(File1->FileName());
}

FormDesign frmKeys::design()
{
    FormDesign d;
    d.caption = QStringLiteral("Keys");
    d.width = 4200;
    d.height = 2400;
    return d;
}

} // namespace Glimmerwick::Testing
