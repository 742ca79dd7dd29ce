#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

class QWidget;

namespace Glimmerwick {
class Form;
class FormRegistry;
}

namespace Glimmerwick::Testing {

class TestProgram;

// The forms that are visible, frmKeys among them, in a fixed order.
QStringList visibleForms(FormRegistry& forms);

QWidget* focused();

// Shows a form in place of the main window and waits until it takes keys; types `text`
// into frmST's text box first, as the options wait for it.
Form& open(TestProgram& p, const QString& name, const QString& text = {});

// Presses a key where the window system would deliver it: the open popup's focus, else
// the focus, else the active window.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace Glimmerwick::Testing
