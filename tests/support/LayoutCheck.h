#pragma once

#include "forms/FormLayout.h"
#include "forms/Twips.h"

#include <QString>

class QWidget;

namespace Glimmerwick {
class Form;
}

namespace Glimmerwick::Testing {

// Checks a control's place in twips and its caption. A label on one line may run past its
// box, since the installed faces run wider than the ones the forms name; its top-left and
// height hold.
void checkPlaced(const QWidget* control, const TwipsRect& rect, const QString& caption);

// One test row per control of a layout, named after the control; column "row" is its index.
void addLayoutRows(FormLayout layout);

// Checks the form's control of a layout row: of the class its kind makes, in its container,
// at its place, with its caption (a file list: its pattern).
void checkRow(const Form& form, const ControlRow& row);

// Checks that the window's focus chain takes the layout's controls in the order of their tab
// indexes, and that every named control on the form is one of the layout's.
void checkTabOrderAndCompleteness(const Form& form, FormLayout layout);

} // namespace Glimmerwick::Testing
