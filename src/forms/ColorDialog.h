#pragma once

#include <QColor>
#include <optional>

class QColorDialog;

namespace Glimmerwick {

class FormRegistry;

// Lets Enter on a swatch of Qt's colour dialog pick that swatch before the dialog accepts.
void pickSwatchesWithEnter(QColorDialog& dialog);

// Asks the user for a colour; nullopt when the user cancels.
class ColorChooser {
public:
    virtual ~ColorChooser() = default;
    virtual std::optional<QColor> choose(const QColor& initial) = 0;
};

// The desktop's colour dialog, modal.
class DesktopColorChooser final : public ColorChooser {
public:
    std::optional<QColor> choose(const QColor& initial) override;
};

// A colour dialog component: ShowColor opens the registry's chooser modally, Color is the
// colour last chosen in this instance, black until the first choice and unchanged by a cancel.
// ShowColor waits as a message box does: a handler whose form goes meanwhile ends there.
class ColorDialog {
public:
    explicit ColorDialog(FormRegistry& forms);

    void ShowColor();
    QColor Color() const { return m_color; }

private:
    FormRegistry& m_forms;
    QColor m_color = Qt::black;
};

} // namespace Glimmerwick
