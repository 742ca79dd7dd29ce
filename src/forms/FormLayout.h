#pragma once

#include "forms/Twips.h"

#include <QList>
#include <QWidget>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

namespace Glimmerwick {

// What a layout row makes.
enum class ControlKind {
    Label,     // QLabel, top-left aligned, wrapping its words
    Caption,   // CaptionLabel
    Button,    // QPushButton
    Option,    // OptionButton
    TextBox,   // QLineEdit
    Frame,     // QGroupBox with its caption
    Panel,     // a plain QWidget
    PickList,  // QComboBox that only offers its items
    DriveList, // DriveListBox
    DirList,   // DirListBox
    FileList,  // FileListBox
    Image,     // StretchImage
};

// One control of a form's design: its name, kind, caption (a file list's pattern), place and
// size in twips from the inside of its container, and its place in the tab order.
struct ControlRow {
    static constexpr int NoTab = -1;

    const char* name;
    ControlKind kind;
    const char* caption;
    TwipsRect rect;
    int tabIndex = NoTab;
    const char* container = nullptr; // the frame or panel of the same table it sits in; null: the form
};

// A form's controls, one row each.
using FormLayout = std::span<const ControlRow>;

// The controls one layout made, by name.
class PlacedControls {
public:
    QWidget* find(const char* name) const;
    // The control of that name, which must be of that class.
    template <class Control>
    Control* get(const char* name) const
    {
        auto* control = qobject_cast<Control*>(find(name));
        if (!control)
            throw std::logic_error(std::string("no control of that kind named ") + name);
        return control;
    }
    // The controls with a tab index, in tab order.
    const QList<QWidget*>& tabOrder() const { return m_tabOrder; }
    void add(const PlacedControls& more);

private:
    friend PlacedControls placeControls(QWidget* form, FormLayout layout);
    QList<std::pair<const char*, QWidget*>> m_controls;
    QList<QWidget*> m_tabOrder;
};

// Makes every control of the layout inside `form`. Those outside the tab order come first, in
// the layout's order, then the others by tab index: a window's focus chain is the order its
// controls were made in, which is how the tab order is set.
PlacedControls placeControls(QWidget* form, FormLayout layout);

} // namespace Glimmerwick
