#pragma once

#include <QString>
#include <functional>

namespace Glimmerwick {

// The length of a wait: a number of seconds, or a text read as a number from its start.
class Interval {
public:
    Interval(double seconds);
    Interval(const QString& text);
    Interval(const char* text);

    double seconds() const { return m_seconds; }

    // Leading blanks, an optional sign, digits, optionally "." and digits; reading stops at
    // the first character that cannot continue the number, and no number reads as 0.
    static double readNumber(const QString& text);

private:
    double m_seconds;
};

// Returns once at least `interval` seconds have passed, handling every event that arrives
// meanwhile. An interval of 0 or less returns at once without handling any event. Between
// events it sleeps in the event loop. `stopEarly`, when given, is asked after each event;
// it lets a wait end as soon as nothing is left to wait for.
void pause(const Interval& interval, const std::function<bool()>& stopEarly = {});

} // namespace Glimmerwick
