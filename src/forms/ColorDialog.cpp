#include "forms/ColorDialog.h"

#include "forms/FormRegistry.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QKeyEvent>

namespace Glimmerwick {

namespace {

// In Qt's dialog Space picks the swatch that has the focus and Enter only accepts, keeping
// the colour picked before. Enter first picks the focused swatch, then accepts.
class EnterPicksSwatch final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
                QCoreApplication::sendEvent(watched, &space);
            }
        }
        return false; // the swatches leave Enter to the dialog, which accepts
    }
};

} // namespace

void pickSwatchesWithEnter(QColorDialog& dialog)
{
    auto* filter = new EnterPicksSwatch(&dialog);
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        if (w->inherits("QWellArray"))
            w->installEventFilter(filter);
    }
}

std::optional<QColor> DesktopColorChooser::choose(const QColor& initial)
{
    QColorDialog dialog(initial);
    dialog.setWindowModality(Qt::ApplicationModal);
    pickSwatchesWithEnter(dialog);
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
