#pragma once

#include <QCoreApplication>

class QEvent;
class QObject;

namespace Glimmerwick {

// Says on standard error which exception reached where (and which receiver and event), then
// aborts. Called from inside a catch block, where the exception is the current one. An
// exception ends where the handler it unwinds began (Form::run, the registry's load); one that
// goes on through Qt's own frames (an event delivery, a signal emission, an event loop) leaves
// Qt in a state it does not support, so the program stops at once and says why.
[[noreturn]] void abortOnStrayException(const char* where, const QObject* receiver, const QEvent* event = nullptr);

// An application (QApplication, QCoreApplication) that lets no exception unwind through its
// event deliveries: every event, queued call and signal emitted while one is delivered passes
// through notify(). The tests run under it, and so does a debug build of the program.
template <class Application>
class GuardedApplication : public Application {
public:
    using Application::Application;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return Application::notify(receiver, event);
        } catch (...) {
            abortOnStrayException("Qt's delivery of an event", receiver, event);
        }
    }
};

} // namespace Glimmerwick
