/*
 * Decides whether a context can still take a result: null cannot, a screen can only while shown,
 * and other objects can.
 */
#include "BackgroundWork.h"

#include "app/Screen.h"

bool BackgroundWork::isPresent(const QObject* context)
{
    if (!context)
        return false;
    const auto* screen = qobject_cast<const Screen*>(context);
    return !screen || screen->isShown();
}
