#pragma once

class QString;
class QWidget;

namespace Glimmerwick {

// A caption as a screen reader says it: without the "&" that marks an access key; "&&"
// stands for one "&".
QString withoutAccessKey(const QString& caption);

// Gives every control of a form's window, and every menu, an accessible name: buttons,
// option buttons, frames, labels and menus by their captions; text boxes, pick lists, the
// drive, folder and file lists and captionless labels by the label beside them (the nearest
// to the left on the same row, else the nearest above, with no other control between), and
// failing that the lists and pictures by what they hold. A name the form gave itself is kept.
// Names follow the captions as they are at the call.
void nameControls(QWidget* window);

} // namespace Glimmerwick
