#pragma once

#include "platform/Twips.h"

#include <QString>

class QWidget;

namespace Glimmerwick::Testing {

// Checks a control's place in twips and its caption. A label on one line may run past its
// box, since the installed faces run wider than the ones the forms name; its top-left and
// height hold.
void checkPlaced(const QWidget* control, const TwipsRect& rect, const QString& caption);

} // namespace Glimmerwick::Testing
