#pragma once

#include <QRadioButton>

namespace Glimmerwick {

// An option button: becomes the chosen one of its group when it receives the focus.
class OptionButton : public QRadioButton {
    Q_OBJECT

public:
    OptionButton(const QString& caption, QWidget* parent);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace Glimmerwick
