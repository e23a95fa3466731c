/*
 * A null context counts as gone; an object that is no Presence counts as present.
 */
#include "BackgroundWork.h"

#include "base/Presence.h"

bool BackgroundWork::isPresent(const QObject* context)
{
    if (!context)
        return false;
    const auto* presence = dynamic_cast<const Presence*>(context);
    return !presence || presence->isShown();
}
