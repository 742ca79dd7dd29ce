/*
 * An event filter on a combo box and its popup's view gives Return, keypad Enter and Space one
 * meaning: show the popup while it is closed, take the highlighted item while it is open.
 */
#include "browsing/PickKeys.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>

namespace Glimmerwick {

namespace {

bool isEnterOrSpace(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Keypad Enter carries the keypad modifier, which is therefore ignored; with Ctrl, Shift or
    // Alt the key passes through untouched.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
}

// The list itself only opens on Space, and its open popup only takes Enter.
class PickKeys final : public QObject {
public:
    explicit PickKeys(QComboBox* list) : QObject(list), m_list(list)
    {
        list->installEventFilter(this);
        // Only the view in place now is watched, so a view of the caller's own has to be set
        // before pickWithKeys.
        list->view()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isEnterOrSpace(event))
            return false;
        if (watched == m_list && !m_list->view()->isVisible()) {
            m_list->showPopup();
            return true;
        }
        if (watched == m_list->view() && static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Space) {
            // The Return sent here passes through this filter again, but is not Space and so goes
            // on to the view: no endless round.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(m_list->view(), &enter);
            return true;
        }
        return false;
    }

private:
    QComboBox* m_list;
};

} // namespace

void pickWithKeys(QComboBox* list)
{
    // In an editable box these keys belong to the text. The filter is the box's child and is
    // deleted with it.
    if (!list->isEditable())
        new PickKeys(list);
}

} // namespace Glimmerwick
