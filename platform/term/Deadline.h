// A point in time on the monotonic clock, for waits that must end when it
// comes however often a signal interrupts them: each wait asks how long is
// left instead of starting its full time again.  Async-signal-safe.
#pragma once

#include <time.h>

struct Deadline {
    timespec at;
};

inline Deadline DeadlineIn(long milliseconds)
{
    Deadline d;
    clock_gettime(CLOCK_MONOTONIC, &d.at);
    d.at.tv_sec += milliseconds / 1000;
    d.at.tv_nsec += (milliseconds % 1000) * 1000000L;
    if (d.at.tv_nsec >= 1000000000L) {
        d.at.tv_sec++;
        d.at.tv_nsec -= 1000000000L;
    }
    return d;
}

// Milliseconds left, rounded up; 0 once the deadline has passed.
inline int MillisecondsLeft(const Deadline& d)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long ns = (static_cast<long long>(d.at.tv_sec) - now.tv_sec) * 1000000000LL + (d.at.tv_nsec - now.tv_nsec);
    if (ns <= 0)
        return 0;
    long long ms = (ns + 999999) / 1000000;
    return ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ms);
}
