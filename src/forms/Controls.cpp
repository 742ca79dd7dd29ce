/*
 * Builds a form's standard controls as children of the given parent, which owns them. Each maker
 * passes its new widget through one helper that names and places it, then sets what that kind
 * needs beyond this. A finished label can afterwards be refitted to a single line.
 */
#include "forms/Controls.h"

#include "browsing/PickKeys.h"
#include "forms/OptionButton.h"

#include <QComboBox>
#include <QGroupBox>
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
    // Adding items to an empty combo box makes the first one current, so the choice is cleared
    // afterwards.
    list->setCurrentIndex(-1);
    pickWithKeys(list);
    return list;
}

void keepOnOneLine(QLabel* label)
{
    label->setWordWrap(false);
    // Measured to the parent's right edge, so the label must already be placed: at x 40 in a
    // parent 300 wide, 260 pixels.
    const int room = label->parentWidget()->width() - label->x();
    QFont fitted = label->font();
    // Shrinks by quarter points while above 6; a font sized in pixels reports -1 and stays as it
    // is.
    while (label->sizeHint().width() > room && fitted.pointSizeF() > 6.0) {
        fitted.setPointSizeF(fitted.pointSizeF() - 0.25);
        label->setFont(fitted);
    }
    // Never narrows the label: 100 wide with a hint of 180 and room for 260, it becomes 180.
    label->resize(std::max(label->width(), std::min(room, label->sizeHint().width())), label->height());
}

} // namespace Glimmerwick
