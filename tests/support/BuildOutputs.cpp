/*
 * Turns path macros that the build defines as string literals into QStrings for the tests.
 */
#include "BuildOutputs.h"

QString buildoutputs::clientExecutable()
{
    return QStringLiteral(VELMOR_EXECUTABLE);
}

QString buildoutputs::serviceExecutable()
{
    return QStringLiteral(VELMOR_SERVICE_EXECUTABLE);
}

QString buildoutputs::packagingDir()
{
    return QStringLiteral(VELMOR_PACKAGING_DIR);
}
