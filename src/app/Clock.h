#pragma once

#include <QDateTime>

// The present moment for every rule that depends on it (ages, remaining times, demo records): the
// system clock in the local time zone, unless a test has fixed it.
class Clock {
public:
    static QDateTime now();
    // Fixes the present moment; an invalid value returns to the system clock.
    static void setNowForTesting(const QDateTime& moment);
};
