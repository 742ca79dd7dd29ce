#pragma once

#include "platform/Twips.h"

#include <QString>

class QWidget;

namespace Glimmerwick::Testing {

// Checks a control's place in twips and its caption. A label on one line may run past its
// box where the substitute font is wider than the original; its top-left and height hold.
void checkPlaced(const QWidget* control, const TwipsRect& rect, const QString& caption);

} // namespace Glimmerwick::Testing
