/*
 * Tells the present time from one process-wide override, else the system clock.
 */
#include "Clock.h"

namespace {
QDateTime g_fixedNow;
} // namespace

QDateTime Clock::now()
{
    return g_fixedNow.isValid() ? g_fixedNow : QDateTime::currentDateTime();
}

void Clock::setNowForTesting(const QDateTime& moment)
{
    g_fixedNow = moment;
}
