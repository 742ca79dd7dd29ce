/*
 * Applies a twips rectangle to a widget as whole-pixel geometry.
 */
#include "forms/Twips.h"

#include <QWidget>

namespace Glimmerwick {

void place(QWidget* control, const TwipsRect& rect)
{
    control->setGeometry(rect.toPixels());
}

} // namespace Glimmerwick
