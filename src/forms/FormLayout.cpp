/*
 * Turns a table of control rows into live widgets and keeps them findable by name. placeControls
 * fixes the creation order, makeControl picks the widget for each row, and each result goes into a
 * PlacedControls, which later rows search for their container. Creation order therefore decides
 * two things at once: the focus chain, and whether a container exists when its contents need it.
 */
#include "forms/FormLayout.h"

#include "browsing/DirListBox.h"
#include "browsing/DriveListBox.h"
#include "browsing/FileListBox.h"
#include "forms/CaptionLabel.h"
#include "forms/Controls.h"
#include "forms/OptionButton.h"
#include "forms/StretchImage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstring>

namespace Glimmerwick {

namespace {

QWidget* makeNamed(QWidget* control, const char* name, const TwipsRect& rect)
{
    // Parentage was settled when the caller constructed the control; only the name and the place
    // are still to be set.
    control->setObjectName(QString::fromLatin1(name));
    place(control, rect);
    return control;
}

QWidget* makeControl(QWidget* parent, const ControlRow& row)
{
    const QString caption = QString::fromUtf8(row.caption);
    switch (row.kind) {
    case ControlKind::Label:
        return makeLabel(parent, row.name, caption, row.rect);
    case ControlKind::Button:
        return makeButton(parent, row.name, caption, row.rect);
    case ControlKind::Option:
        return makeOption(parent, row.name, caption, row.rect);
    case ControlKind::TextBox:
        return makeTextBox(parent, row.name, row.rect);
    case ControlKind::Frame:
        return makeFrame(parent, row.name, caption, row.rect);
    case ControlKind::PickList:
        return makePickList(parent, row.name, {}, row.rect);
    case ControlKind::Caption:
        return makeNamed(new CaptionLabel(caption, parent), row.name, row.rect);
    case ControlKind::Panel:
        return makeNamed(new QWidget(parent), row.name, row.rect);
    case ControlKind::DriveList:
        return makeNamed(new DriveListBox(parent), row.name, row.rect);
    case ControlKind::DirList:
        return makeNamed(new DirListBox(parent), row.name, row.rect);
    case ControlKind::FileList:
        return makeNamed(new FileListBox(parent, caption), row.name, row.rect);
    case ControlKind::Image:
        return makeNamed(new StretchImage(parent), row.name, row.rect);
    }
    // Reached only by a value outside the enumeration, since each named kind returns above.
    throw std::logic_error("unknown control kind");
}

} // namespace

// Compares the text, not the pointers, and the first match wins if a name occurs twice. The list
// holds the rows' own name pointers, so those strings must outlive this object.
QWidget* PlacedControls::find(const char* name) const
{
    for (const auto& [controlName, control] : m_controls) {
        if (std::strcmp(controlName, name) == 0)
            return control;
    }
    return nullptr;
}

// The added tab order goes after the existing one as a block; tab indexes are not compared across
// the two layouts.
void PlacedControls::add(const PlacedControls& more)
{
    m_controls << more.m_controls;
    m_tabOrder << more.m_tabOrder;
}

PlacedControls placeControls(QWidget* form, FormLayout layout)
{
    QList<const ControlRow*> order;
    for (const ControlRow& row : layout) {
        if (row.tabIndex == ControlRow::NoTab)
            order << &row;
    }
    QList<const ControlRow*> tabbed;
    for (const ControlRow& row : layout) {
        if (row.tabIndex != ControlRow::NoTab)
            tabbed << &row;
    }
    // Rows with equal indexes keep their layout order. Rows with indexes 2, none, 0 are made as
    // none, 0, 2.
    std::stable_sort(tabbed.begin(), tabbed.end(),
                     [](const ControlRow* a, const ControlRow* b) { return a->tabIndex < b->tabIndex; });
    order << tabbed;

    PlacedControls placed;
    for (const ControlRow* row : order) {
        // The lookup sees only controls already made, so a control without a tab index cannot sit
        // in a container that has one, even if the container's row comes first.
        QWidget* parent = row->container ? placed.find(row->container) : form;
        if (!parent)
            throw std::logic_error(std::string("a container is made after its control ") + row->name);
        QWidget* control = makeControl(parent, *row);
        placed.m_controls.append({row->name, control});
        if (row->tabIndex != ControlRow::NoTab)
            placed.m_tabOrder << control;
    }
    return placed;
}

} // namespace Glimmerwick
