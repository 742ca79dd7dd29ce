#pragma once

#include "forms/ColorDialog.h"
#include "forms/FormRegistry.h"
#include "forms/MessageBoxes.h"
#include "forms/PointerSwitch.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace Glimmerwick::Testing {

// One message box as the program showed it.
struct ShownBox {
    QString text;
    MsgBoxStyle style;
    QString title;
    bool pointerShown; // whether the pointer was drawn while the box was up
};

// Message boxes that answer themselves: each is recorded and closed at once with OK.
class AnsweringMessageBoxes final : public MessageBoxes {
public:
    explicit AnsweringMessageBoxes(const PointerSwitch* pointer = nullptr) : m_pointer(pointer) {}
    void show(const QString& text, MsgBoxStyle style, const QString& title) override;

    QList<ShownBox> shown;
    // Runs while a box is up, before it is answered.
    std::function<void(const ShownBox&)> whileShown;

private:
    const PointerSwitch* m_pointer;
};

// A colour dialog that picks the colours queued for it, or cancels when none is queued.
class PickingColorChooser final : public ColorChooser {
public:
    std::optional<QColor> choose(const QColor& initial) override;

    QList<std::optional<QColor>> answers;
    int opened = 0;
    // Runs while the dialog is open, before it answers.
    std::function<void()> whileOpen;
};

// A registry of all thirteen forms wired to the seams above, with frmMain started.
class TestProgram {
public:
    explicit TestProgram(bool start = true);
    ~TestProgram();

    FormRegistry& forms() { return *m_forms; }
    PointerSwitch pointer;
    AnsweringMessageBoxes boxes{&pointer};
    PickingColorChooser colors;

    // Delivers queued handler calls, as the event loop would after a click.
    static void settle();

private:
    std::unique_ptr<FormRegistry> m_forms;
};

} // namespace Glimmerwick::Testing
