/*
 * Makes a screen by looking its name up in the route table and calling the factory found there.
 */
#include "Routes.h"

#include "Screen.h"

Screen* routes::create(const QString& name, const AppContext& context, const RouteArgs& args)
{
    const auto entry = table().constFind(name);
    // qFatal ends the program, so the end iterator is never dereferenced below.
    if (entry == table().constEnd())
        qFatal("No screen is registered under the route \"%s\"", qPrintable(name));
    return (*entry)(context, args);
}
