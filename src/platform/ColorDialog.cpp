/*
 * Runs Qt's colour dialog application-modally, inside the form registry's waitFor. The colour last
 * accepted is the one the next dialog starts from, and a nullopt from the chooser leaves it as it
 * was.
 */
#include "platform/ColorDialog.h"

#include "platform/FormRegistry.h"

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

ColorDialog::ColorDialog(FormRegistry& forms)
    : m_forms(forms)
{
}

void ColorDialog::ShowColor()
{
    m_forms.waitFor([this] {
        if (const std::optional<QColor> chosen = m_forms.colorChooser().choose(m_color))
            m_color = *chosen;
    });
}

} // namespace Glimmerwick
