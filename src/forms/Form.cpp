#include "forms/Form.h"

#include "forms/Accessibility.h"
#include "forms/FormRegistry.h"
#include "forms/FormWindow.h"
#include "forms/GuardedApplication.h"
#include "forms/PointerSwitch.h"
#include "forms/TitleBar.h"
#include "forms/WindowHints.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>

namespace Glimmerwick {

namespace {

Qt::WindowFlags windowFlags(const FormDesign& design)
{
    if (design.border == BorderStyle::None) {
        Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
        if (!design.showInTaskbar)
            flags |= Qt::Tool;
        return flags;
    }
    // The title bar and its boxes are the form's own drawing.
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (design.controlBox)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (design.controlBox && design.minButton)
        flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

QRect screenGeometry()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

Form::Form(FormRegistry& forms, const char* name, FormDesign design, FormLayout layout)
    : m_forms(forms),
      m_name(QString::fromLatin1(name)),
      m_design(std::move(design)),
      m_window(std::make_unique<FormWindow>(m_design.movable)),
      m_heightTwips(m_design.border == BorderStyle::None ? m_design.height
                                                          : m_design.height + TitleAndTopBorder + BorderWidth)
{
    FormWindow* window = m_window.get();
    m_inside = window;
    window->setObjectName(m_name);
    window->setWindowFlags(windowFlags(m_design));
    window->setWindowTitle(m_design.caption);
    window->setBackColor(m_design.backColor);
    window->setMinimizable(m_design.controlBox && m_design.minButton);
    if (m_design.drawsTitleBar()) {
        window->setFramed(true);
        m_titleBar = new TitleBar(window, m_design.movable, {m_design.controlBox, m_design.minButton});
        m_inside = new QWidget(window);
    }
    if (m_design.maximized)
        window->setGeometry(screenGeometry());
    else if (m_titleBar)
        applyHeight();
    else
        window->setFixedSize(toPixels(m_design.width), toPixels(m_design.height));
    QObject::connect(window, &FormWindow::closeRequested, window,
                     [this] {
                         // Only a window with a close box can be closed; closing unloads it.
                         if (m_design.controlBox)
                             run([this] { m_forms.unload(m_name); });
                     },
                     Qt::QueuedConnection);
    placeControls(layout);
}

Form::~Form() = default;

bool Form::isVisible() const
{
    return m_window && m_window->isVisible();
}

int Form::Width() const
{
    if (m_design.maximized)
        return int(toTwips(screenGeometry().width()));
    return m_design.width + (m_design.border == BorderStyle::None ? 0 : 2 * BorderWidth);
}

int Form::Height() const
{
    if (m_design.maximized)
        return int(toTwips(screenGeometry().height()));
    return m_heightTwips;
}

void Form::setHeight(int twips)
{
    m_heightTwips = twips;
    applyHeight();
}

void Form::applyHeight()
{
    const int inside = m_design.border == BorderStyle::None ? m_heightTwips
                                                            : m_heightTwips - TitleAndTopBorder - BorderWidth;
    if (!m_window || m_design.maximized)
        return;
    if (m_titleBar) {
        // Drawn at the design metrics: the outer size is the form's own, and a menu bar
        // comes between the title bar and the inside.
        const int width = toPixels(m_design.width), side = toPixels(BorderWidth), top = toPixels(TitleAndTopBorder);
        const int height = std::max(0, toPixels(inside));
        const int menuHeight = m_menuBar ? m_menuBar->sizeHint().height() : 0;
        m_window->setFixedSize(width + 2 * side, top + menuHeight + height + side);
        m_titleBar->setGeometry(1, 1, width + 2 * side - 2, top - 2);
        if (m_menuBar)
            m_menuBar->setGeometry(side, top, width, menuHeight);
        m_inside->setGeometry(side, top + menuHeight, width, height);
        hideControlsOutside();
        return;
    }
    const int menuHeight = m_menuBar ? m_menuBar->sizeHint().height() : 0;
    m_window->setFixedSize(toPixels(m_design.width), std::max(0, toPixels(inside)) + menuHeight);
    if (m_menuBar) {
        m_menuBar->setGeometry(0, 0, toPixels(m_design.width), menuHeight);
        m_inside->setGeometry(0, menuHeight, toPixels(m_design.width), std::max(0, toPixels(inside)));
    }
    hideControlsOutside();
}

void Form::hideControlsOutside()
{
    // Hidden, a control the user cannot see takes no focus and is not reported as showing;
    // its values stay readable. Only the controls hidden here are shown again.
    const QRect area = m_inside->rect();
    QList<QPointer<QWidget>> outside;
    QList<QWidget*> pending{m_inside};
    while (!pending.isEmpty()) {
        QWidget* parent = pending.takeLast();
        for (QObject* child : parent->children()) {
            auto* control = qobject_cast<QWidget*>(child);
            if (!control || control->isWindow() || qobject_cast<QMenuBar*>(control))
                continue;
            const QRect placed(control->mapTo(m_inside, QPoint(0, 0)), control->size());
            const bool clipped = m_clipped.contains(control);
            if (!placed.intersects(area) && (clipped || !control->isHidden())) {
                outside.append(control);
                control->hide();
            } else if (clipped) {
                control->show();
            }
            if (qobject_cast<QGroupBox*>(control))
                pending.append(control);
        }
    }
    m_clipped = outside;
}

QMenuBar* Form::createMenuBar()
{
    m_menuBar = new QMenuBar(m_window.get());
    m_menuBar->setNativeMenuBar(false);
    m_menuBar->setAutoFillBackground(true);
    if (m_inside == m_window.get())
        m_inside = new QWidget(m_window.get());
    applyHeight();
    return m_menuBar;
}

void Form::MsgBox(const QString& text, MsgBoxStyle style, const QString& title) const
{
    m_forms.waitFor([&] { m_forms.messageBoxes().show(text, style, title); });
}

void Form::ShowCursor(bool show) const
{
    m_forms.pointer().ShowCursor(show);
}

void Form::pause(const Interval& interval) const
{
    const FormRegistry::Wait wait(m_forms);
    Glimmerwick::pause(interval, [this] { return !isLoaded() || m_forms.hasEnded(); });
    wait.check();
}

void Form::placeControls(FormLayout layout)
{
    m_controls.add(Glimmerwick::placeControls(m_inside, layout));
    if (!m_firstInTabOrder && !m_controls.tabOrder().isEmpty())
        m_firstInTabOrder = m_controls.tabOrder().first();
}

void Form::focusFirstControl()
{
    QWidget* window = m_window.get();
    // The focus chain is a ring whose start need not be the first of the tab order.
    QWidget* const start = m_firstInTabOrder ? m_firstInTabOrder.data() : window->nextInFocusChain();
    QWidget* w = start;
    do {
        if (w != window && w->isEnabled() && w->isVisibleTo(window) && (w->focusPolicy() & Qt::TabFocus)) {
            // Drawn with its focus frame from the start, so that keys are seen to go there.
            window->setAttribute(Qt::WA_KeyboardFocusChange);
            w->setFocus(Qt::TabFocusReason);
            if (auto* option = qobject_cast<QRadioButton*>(w))
                option->setChecked(true);
            return;
        }
        w = w->nextInFocusChain();
    } while (w && w != start);
}

QObject* Form::contextObject() const
{
    return m_window.get();
}

void Form::run(const std::function<void()>& handler)
{
    try {
        const FormRegistry::Frame frame(m_forms, shared_from_this());
        handler();
    } catch (const HandlerStopped&) {
        // The program ended under this handler, or a form it referred to is gone.
    } catch (const RuntimeError& error) {
        // A run-time error that no handler caught: say so, and let the program go on.
        if (!m_forms.hasEnded())
            m_forms.messageBoxes().show(error.description(), MsgBoxStyle::Critical, QStringLiteral("Error:"));
    } catch (const std::exception& error) {
        if (!m_forms.hasEnded())
            m_forms.messageBoxes().show(QString::fromLocal8Bit(error.what()), MsgBoxStyle::Critical,
                                        QStringLiteral("Error:"));
    } catch (...) {
        // Anything else would unwind on through Qt's event delivery.
        const QByteArray where = "the start of a handler of " + m_name.toUtf8();
        abortOnStrayException(where.constData(), contextObject());
    }
}

void Form::showWindow()
{
    FormWindow* window = m_window.get();
    if (m_design.maximized) {
        // Covers the screen also where no window manager honours full screen.
        window->setGeometry(screenGeometry());
        window->showFullScreen();
    } else {
        applyHeight();
        if (!m_shownOnce && m_design.centred) {
            const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                  : screenGeometry();
            const QSize outer(toPixels(Width()), toPixels(Height()));
            const QPoint topLeft = screen.center() - QPoint(outer.width() / 2, outer.height() / 2);
            window->move(topLeft);
            window->pinAt(topLeft);
        }
        window->winId(); // the window exists, with Qt's hints, before it is mapped
        askWindowManager(window, m_design);
        window->show();
    }
    window->raise();
    window->activateWindow();
    if (!m_shownOnce) {
        m_shownOnce = true;
        nameControls(window);
        focusFirstControl();
        return;
    }
    // Shown again, the form gives the focus back to the control that had it, with its frame.
    QWidget* had = window->focusWidget();
    if (had && had->isEnabled() && had->isVisibleTo(window)) {
        window->setAttribute(Qt::WA_KeyboardFocusChange);
        had->setFocus(Qt::ActiveWindowFocusReason);
    } else {
        focusFirstControl();
    }
}

void Form::hideWindow()
{
    m_window->hide();
}

void Form::destroyWindow()
{
    // Hide first so that the window system lets go of it before its widgets are freed.
    m_window->hide();
    m_inside = nullptr;
    m_menuBar = nullptr;
    m_titleBar = nullptr;
    m_controls = {};
    m_window.reset();
}

} // namespace Glimmerwick
