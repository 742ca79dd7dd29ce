/*
 * Reads wait lengths from numbers or text and waits them out while events keep being handled. The
 * deadline is fixed once at the start, so time spent in handlers counts towards the wait.
 */
#include "forms/Pause.h"

#include "forms/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cmath>

namespace Glimmerwick {

Interval::Interval(double seconds)
    : m_seconds(seconds)
{
}

Interval::Interval(const QString& text)
    : m_seconds(readNumber(text))
{
}

Interval::Interval(const char* text)
    : Interval(QString::fromUtf8(text))
{
}

double Interval::readNumber(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    QString number;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        number += text[i++];
    qsizetype digits = 0;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        number += text[i++];
        ++digits;
    }
    // A point counts only with an ASCII digit after it: "3." gives 3, ".5" gives 0.5 and " -2.5s"
    // gives -2.5.
    if (i + 1 < n && text[i] == u'.' && text[i + 1].isDigit() && text[i + 1].unicode() < 128) {
        number += text[i++];
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            number += text[i++];
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    // Qt's own number parsing ignores the user's regional settings.
    return number.toDouble();
}

void pause(const Interval& interval, const std::function<bool()>& stopEarly)
{
    const double deadline = Clock::now() + interval.seconds();
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (;;) {
        const double left = deadline - Clock::now();
        if (left <= 0.0)
            return;
        // Also asked before the first sleep, so a wait may end without handling any event.
        if (stopEarly && stopEarly())
            return;
        // Rounding up matters: 0.4 ms left becomes 1, not a zero timeout that would spin. Without
        // this timer, WaitForMoreEvents could sleep past the deadline.
        wake.start(static_cast<int>(std::ceil(left * 1000.0)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

} // namespace Glimmerwick
