#pragma once

#include "platform/MessageBoxes.h"
#include "platform/Pause.h"
#include "platform/RuntimeError.h"
#include "platform/Twips.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QMenuBar;
class QWidget;

namespace Glimmerwick {

class FormRegistry;
class FormWindow;

enum class BorderStyle {
    None,        // borderless; a show form covering the whole screen
    FixedSingle, // a fixed single-line border with a title bar
};

// A form's design-time settings: caption, inside size in twips and window look.
struct FormDesign {
    QString caption;
    int width = 0;  // inside, twips
    int height = 0; // inside, twips
    BorderStyle border = BorderStyle::FixedSingle;
    bool controlBox = false; // control menu and close box
    bool minButton = false;
    bool movable = true;
    bool showInTaskbar = true;
    bool maximized = false;     // opens covering the whole screen
    bool centred = true;        // opens centred on the screen
    QColor backColor;           // invalid: the platform's default
};

// A show form: black, borderless, covering the whole screen, not in the taskbar, with the
// given design inside size in twips.
FormDesign showDesign(int width, int height);

// One loaded instance of a form: its window, its controls and its handlers. The registry
// makes a fresh instance at every load. Unloading destroys the window and its controls at
// once; the instance object itself lives on while one of its handlers is still running, and
// such a handler learns through isLoaded() that it must stop.
class Form : public std::enable_shared_from_this<Form> {
public:
    Form(FormRegistry& forms, const char* name, FormDesign design);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    virtual void Form_Load() {}
    virtual void Form_Unload() {}

    const QString& name() const { return m_name; }
    const FormDesign& design() const { return m_design; }
    bool isLoaded() const { return m_window != nullptr; }
    bool isVisible() const;
    FormWindow* window() const { return m_window.get(); }
    // The form's inside, where its controls sit: the window below its menu bar, if any.
    QWidget* inside() const { return m_inside; }

    // Outer size in twips at the design metrics (330 above the inside, 45 below and at
    // each side for a bordered form). A height once set reads back exactly.
    int Width() const;
    int Height() const;
    void setHeight(int twips);

    static constexpr int TitleAndTopBorder = 330;
    static constexpr int BorderWidth = 45;

    FormRegistry& forms() const { return m_forms; }

    void MsgBox(const QString& text, MsgBoxStyle style, const QString& title) const;
    void ShowCursor(bool show) const;
    // The show loops' wait; it ends early once this form is unloaded or the program ends.
    void pause(const Interval& interval) const;

    // Wires a control's event to a handler. Handlers run from the event loop, never from
    // inside the control's own event code, and only while this instance is loaded.
    template <class F, class Sender, class Signal>
    void on(const Sender* sender, Signal signal, void (F::*handler)())
    {
        F* self = static_cast<F*>(this);
        on(sender, signal, [self, handler] { (self->*handler)(); });
    }

    // The same for a component placed on the form, such as the picture browser.
    template <class Sender, class Signal>
    void on(const Sender* sender, Signal signal, std::function<void()> handler)
    {
        QObject::connect(sender, signal, contextObject(),
                         [this, alive = std::weak_ptr<void>(m_alive), handler = std::move(handler)] {
                             if (!alive.expired())
                                 run(handler);
                         },
                         Qt::QueuedConnection);
    }

    // Puts the controls into the window's focus chain in this order, first to last.
    static void orderFocusChain(const QList<QWidget*>& controls);

protected:
    // Gives the form a menu bar above its inside.
    QMenuBar* createMenuBar();

    // The focus (Tab) order, first to last; the first is where the focus goes at the first show.
    void tabOrder(const QList<QWidget*>& controls);
    // Gives the focus to the first control in tab order that can take it; an option
    // button that takes it becomes the chosen one of its group.
    void focusFirstControl();

private:
    friend class FormRegistry;

    QObject* contextObject() const;
    void run(const std::function<void()>& handler);
    void showWindow();
    void hideWindow();
    void destroyWindow();
    void applyHeight();
    void hideControlsOutside();

    FormRegistry& m_forms;
    QString m_name;
    FormDesign m_design;
    std::unique_ptr<FormWindow> m_window;
    QWidget* m_inside = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QPointer<QWidget> m_firstInTabOrder;
    QList<QPointer<QWidget>> m_clipped; // controls hidden for lying wholly outside the inside
    std::shared_ptr<void> m_alive;
    int m_heightTwips;
    bool m_shownOnce = false;
};

} // namespace Glimmerwick
