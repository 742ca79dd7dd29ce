#include "shell/frmSBI.h"

#include "platform/FormRegistry.h"

#include <QLabel>
#include <QPushButton>

namespace Glimmerwick {

namespace {

FormDesign makeDesign()
{
    FormDesign d;
    d.caption = QStringLiteral("Select A Preconstructed Screen Saver...");
    d.width = 11685;
    d.height = 9000;
    d.border = BorderStyle::None;
    d.maximized = true;
    d.showInTaskbar = false;
    d.backColor = QColor(0, 0, 255);
    return d;
}

} // namespace

const QString frmSBI::Credits = QStringLiteral(
    "Glimmerwick was written, and its interface designed, by me, Marlo.\n\n"
    "If you have any comments or questions, please mail me at marlo@example.com.\n\n"
    "This project took me a few days to make.  I hope you enjoy it!");

frmSBI::frmSBI(FormRegistry& forms)
    : Form(forms, Name, makeDesign())
{
    Label1 = new QLabel(Credits, inside());
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(12);
    font.setBold(true);
    Label1->setFont(font);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(Label1, {3360, 3000, 5295, 3615});

    Command1 = new QPushButton(QStringLiteral("Exit"), inside());
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(true); // Enter presses it while it has the focus
    place(Command1, {5400, 6960, 1215, 495});

    on(Command1, &QPushButton::clicked, &frmSBI::Command1_Click);
}

void frmSBI::Command1_Click()
{
    forms().unload(Name);
    forms().show(QStringLiteral("frmMain"));
}

} // namespace Glimmerwick
