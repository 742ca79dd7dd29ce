#include "platform/ColorDialog.h"

#include <QColorDialog>

namespace Glimmerwick {

std::optional<QColor> DesktopColorChooser::choose(const QColor& initial)
{
    QColorDialog dialog(initial);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

ColorDialog::ColorDialog(ColorChooser& chooser)
    : m_chooser(chooser)
{
}

void ColorDialog::ShowColor()
{
    if (const std::optional<QColor> chosen = m_chooser.choose(m_color))
        m_color = *chosen;
}

} // namespace Glimmerwick
