/*
 * Supplies the window settings of a full-screen show and finds the pixel size of a named control.
 */
#include "saverkit/ShowDesign.h"

#include <cstring>
#include <stdexcept>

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

QSize drawnSize(FormLayout layout, const char* control)
{
    // Names are compared with case, and the first match wins; a name in no row throws.
    for (const ControlRow& row : layout) {
        if (std::strcmp(row.name, control) == 0)
            return row.rect.toPixels().size();
    }
    throw std::logic_error(std::string("no control named ") + control);
}

} // namespace Glimmerwick
