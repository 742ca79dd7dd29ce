/*
 * Replaces message boxes and the colour dialog with ones that answer at once, recording each box,
 * and builds a registry of the program's forms on top of them.
 */
#include "support/TestServices.h"

#include "app/Fonts.h"
#include "shell/frmMain.h"
#include "shell/Program.h"

#include <QCoreApplication>

namespace Glimmerwick::Testing {

void AnsweringMessageBoxes::show(const QString& text, MsgBoxStyle style, const QString& title)
{
    const ShownBox box{text, style, title, m_pointer ? m_pointer->pointerShown() : true};
    shown.append(box);
    if (whileShown)
        whileShown(box);
}

std::optional<QColor> PickingColorChooser::choose(const QColor&)
{
    ++opened;
    if (whileOpen)
        whileOpen();
    if (answers.isEmpty())
        return std::nullopt;
    return answers.takeFirst();
}

TestProgram::TestProgram(bool start)
    : m_forms(std::make_unique<FormRegistry>(Services{boxes, pointer, colors}))
{
    installFonts();
    registerForms(*m_forms);
    if (start)
        m_forms->start<frmMain>();
}

TestProgram::~TestProgram()
{
    // The forms go while the services handed to their registry still exist, and settle() then
    // delivers what their closing queued.
    m_forms.reset();
    settle();
}

void TestProgram::settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace Glimmerwick::Testing
