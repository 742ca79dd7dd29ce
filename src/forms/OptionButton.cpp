/*
 * Checks the button when focus arrives by Tab, Backtab or shortcut; focus for other reasons, such
 * as window activation, leaves the group's choice unchanged.
 */
#include "forms/OptionButton.h"

#include <QFocusEvent>

namespace Glimmerwick {

OptionButton::OptionButton(const QString& caption, QWidget* parent)
    : QRadioButton(caption, parent)
{
}

void OptionButton::focusInEvent(QFocusEvent* event)
{
    QRadioButton::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        setChecked(true);
}

} // namespace Glimmerwick
