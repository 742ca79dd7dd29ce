/*
 * Builds child controls with an object name and a place in twips, and lets Enter and Space work a
 * pick list. Each make function passes its new control through one helper that names and places
 * it, then sets what is special to its kind. A pick list also gets an event filter that opens the
 * popup or picks the popup's current entry.
 */
#include "platform/Controls.h"

#include "platform/OptionButton.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace Glimmerwick {

namespace {

template <class Control>
Control* named(Control* control, const char* name, const TwipsRect& rect)
{
    control->setObjectName(QString::fromLatin1(name));
    place(control, rect);
    return control;
}

// Qt sets the keypad modifier for the keypad's Enter, so it is masked out; with Shift, Ctrl or Alt
// held the key is left to the control.
bool isEnterOrSpace(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
}

// The list itself only opens on Space, and its open popup only takes Enter.
class PickKeys final : public QObject {
public:
    // The list is the filter's parent and so deletes it.
    explicit PickKeys(QComboBox* list) : QObject(list), m_list(list)
    {
        list->installEventFilter(this);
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
        // Space becomes a Return press, which picks the current entry. That Return passes through
        // this filter again, and as it is not Space it goes on to the view.
        if (watched == m_list->view() && static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Space) {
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

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, const TwipsRect& rect)
{
    auto* label = named(new QLabel(caption, parent), name, rect);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const TwipsRect& rect)
{
    auto* button = named(new QPushButton(caption, parent), name, rect);
    // The focused button is the default one while it has the focus: Enter presses it.
    button->setAutoDefault(true);
    return button;
}

OptionButton* makeOption(QWidget* parent, const char* name, const QString& caption, const TwipsRect& rect)
{
    return named(new OptionButton(caption, parent), name, rect);
}

QLineEdit* makeTextBox(QWidget* parent, const char* name, const TwipsRect& rect)
{
    return named(new QLineEdit(parent), name, rect);
}

QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption, const TwipsRect& rect)
{
    return named(new QGroupBox(caption, parent), name, rect);
}

QComboBox* makePickList(QWidget* parent, const char* name, const QStringList& items, const TwipsRect& rect)
{
    auto* list = named(new QComboBox(parent), name, rect);
    list->setEditable(false);
    list->addItems(items);
    // Qt makes the first item added to an empty list the current one; -1 goes back to no choice.
    list->setCurrentIndex(-1);
    pickWithKeys(list);
    return list;
}

// Takes a quarter point off the font until the caption fits between the label's left edge and the
// parent's right edge, or the size is down to 6 points. The label needs a parent, and it does not
// become narrower than it was. A font sized in pixels reports a point size of -1 and so is not
// shrunk.
void keepOnOneLine(QLabel* label)
{
    label->setWordWrap(false);
    const int room = label->parentWidget()->width() - label->x();
    QFont fitted = label->font();
    while (label->sizeHint().width() > room && fitted.pointSizeF() > 6.0) {
        fitted.setPointSizeF(fitted.pointSizeF() - 0.25);
        label->setFont(fitted);
    }
    label->resize(std::max(label->width(), std::min(room, label->sizeHint().width())), label->height());
}

// An editable list gets no filter: there a Space is text to type.
void pickWithKeys(QComboBox* list)
{
    if (!list->isEditable())
        new PickKeys(list);
}

} // namespace Glimmerwick
