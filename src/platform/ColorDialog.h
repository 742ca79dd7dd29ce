#pragma once

#include <QColor>
#include <optional>

class QColorDialog;

namespace Glimmerwick {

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

// A colour dialog component: ShowColor opens the chooser modally, Color is the colour last
// chosen in this instance, black until the first choice and unchanged by a cancel.
class ColorDialog {
public:
    explicit ColorDialog(ColorChooser& chooser);

    void ShowColor();
    QColor Color() const { return m_color; }

private:
    ColorChooser& m_chooser;
    QColor m_color = Qt::black;
};

} // namespace Glimmerwick
