/*
 * Shows a message through a QMessageBox that blocks its caller but not event handling.
 */
#include "forms/MessageBoxes.h"

#include <QMessageBox>

namespace Glimmerwick {

namespace {

QMessageBox::Icon iconFor(MsgBoxStyle style)
{
    switch (style) {
    case MsgBoxStyle::Critical:
        return QMessageBox::Critical;
    case MsgBoxStyle::Exclamation:
        return QMessageBox::Warning;
    case MsgBoxStyle::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void DesktopMessageBoxes::show(const QString& text, MsgBoxStyle style, const QString& title)
{
    QMessageBox box(iconFor(style), title, text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    // Keeps Qt from reading markup in the text, so "<b>" appears as typed.
    box.setTextFormat(Qt::PlainText);
    // Runs a nested event loop, so other handlers can run before this returns.
    box.exec();
}

} // namespace Glimmerwick
