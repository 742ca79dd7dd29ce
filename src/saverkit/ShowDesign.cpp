#include "saverkit/ShowDesign.h"

namespace Glimmerwick {

FormDesign showDesign(int width, int height)
{
    FormDesign d;
    d.caption = QStringLiteral("Form1");
    d.width = width;
    d.height = height;
    d.border = BorderStyle::None;
    d.maximized = true;
    d.showInTaskbar = false;
    d.backColor = Qt::black;
    return d;
}

} // namespace Glimmerwick
