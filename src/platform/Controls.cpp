#include "platform/Controls.h"

#include "platform/OptionButton.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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
    button->setAutoDefault(false);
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
    list->setCurrentIndex(-1);
    return list;
}

} // namespace Glimmerwick
