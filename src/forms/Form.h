#pragma once

#include "files/RuntimeError.h"
#include "forms/FormLayout.h"
#include "forms/HandlerStopped.h"
#include "forms/MessageBoxes.h"
#include "forms/Pause.h"
#include "forms/Twips.h"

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

    // A bordered form draws its own title bar (TitleBar).
    bool drawsTitleBar() const { return border == BorderStyle::FixedSingle; }
};

// One loaded instance of a form: its window, its controls and its handlers. The registry
// makes a fresh instance at every load. Unloading destroys the window and its controls at
// once; the instance object itself lives on while one of its handlers is still running.
// A handler whose form is unloaded while it waits (MsgBox, pause, the colour dialog, a
// reference whose Load ran) ends there: the wait throws HandlerStopped, caught where the
// handler began.
class Form : public std::enable_shared_from_this<Form> {
public:
    // Makes the window and the controls of the layout; the first in tab order is where the
    // focus goes at the first show.
    Form(FormRegistry& forms, const char* name, FormDesign design, FormLayout layout = {});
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

    // A control of the form's layout by name; it must be of that class.
    template <class Control>
    Control* control(const char* name) const
    {
        return m_controls.get<Control>(name);
    }

    void MsgBox(const QString& text, MsgBoxStyle style, const QString& title) const;
    void ShowCursor(bool show) const;
    // The show loops' wait; it ends early once this form is unloaded or the program ends.
    void pause(const Interval& interval) const;

    // Runs one of this form's handlers at once, as the event loop runs a wired one.
    template <class F>
    void runHandler(void (F::*handler)())
    {
        F* self = static_cast<F*>(this);
        run([self, handler] { (self->*handler)(); });
    }

    // Wires a control's event to a handler. Handlers run from the event loop, never from
    // inside the control's own event code, and only while this instance is loaded: the
    // connection goes with the window.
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
        QObject::connect(sender, signal, contextObject(), [this, handler = std::move(handler)] { run(handler); },
                         Qt::QueuedConnection);
    }

protected:
    // Gives the form a menu bar above its inside.
    QMenuBar* createMenuBar();

    // Makes controls from a layout, for a form that puts them below its menu bar.
    void placeControls(FormLayout layout);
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
    QWidget* m_titleBar = nullptr;
    PlacedControls m_controls;
    QPointer<QWidget> m_firstInTabOrder;
    QList<QPointer<QWidget>> m_clipped; // controls hidden for lying wholly outside the inside
    int m_heightTwips;
    bool m_shownOnce = false;
};

} // namespace Glimmerwick
