#pragma once

#include <QString>

class QWidget;

namespace Glimmerwick {

// The three message-box styles the program uses; the values are the classic style numbers.
enum class MsgBoxStyle {
    Plain = 0,
    Critical = 16,
    Exclamation = 48,
};

// Shows a modal message box with one OK button and returns when the user has pressed it.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void show(const QString& text, MsgBoxStyle style, const QString& title) = 0;
};

// Real, application-modal message boxes.
class DesktopMessageBoxes final : public MessageBoxes {
public:
    void show(const QString& text, MsgBoxStyle style, const QString& title) override;
};

} // namespace Glimmerwick
