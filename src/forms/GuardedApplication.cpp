/*
 * Builds the last message before the program aborts, from the exception being handled and the
 * event under delivery. The helpers read the current exception from the runtime instead of taking
 * it as an argument, so they work only while a catch block is active.
 */
#include "forms/GuardedApplication.h"

#include <QByteArray>
#include <QEvent>
#include <QMetaEnum>
#include <QObject>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <typeinfo>

namespace Glimmerwick {

namespace {

QByteArray currentExceptionType()
{
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type)
        return "no exception";
    // __cxa_demangle allocates its result with malloc, hence free as the deleter; if it fails, the
    // raw type name is used.
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                       &std::free);
    return status == 0 && name ? QByteArray(name.get()) : QByteArray(type->name());
}

QByteArray currentExceptionText()
{
    // Rethrowing gives a catch (...) caller access to what(). With no current exception, this
    // throw would end in std::terminate.
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "not a std::exception";
    }
}

QByteArray describe(const QObject* receiver, const QEvent* event)
{
    QByteArray text;
    if (receiver) {
        text += " (receiver ";
        text += receiver->metaObject()->className();
        if (!receiver->objectName().isEmpty())
            text += " \"" + receiver->objectName().toUtf8() + '"';
    }
    if (event) {
        // A queued call or a queued signal's slot arrives as a MetaCall event.
        const char* key = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
        text += receiver ? ", event " : " (event ";
        text += key ? QByteArray(key) : QByteArray::number(int(event->type()));
    }
    // Closes the bracket opened by whichever part came first, as in " (receiver QLabel, event
    // MetaCall)"; with neither part the text stays empty.
    return text.isEmpty() ? text : text + ')';
}

} // namespace

void abortOnStrayException(const char* where, const QObject* receiver, const QEvent* event)
{
    std::fprintf(stderr,
                 "glimmerwick: an exception reached %s%s: %s (%s). An exception must end where its "
                 "handler began; aborting.\n",
                 where, describe(receiver, event).constData(), currentExceptionType().constData(),
                 currentExceptionText().constData());
    std::fflush(stderr);
    std::abort();
}

} // namespace Glimmerwick
