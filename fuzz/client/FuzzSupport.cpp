#include "FuzzSupport.h"

#include "app/Clock.h"

#include <QCoreApplication>

// Models, screens and converters expect an application object; one lives for the whole run, with
// the program's clock fixed.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    Clock::setNowForTesting(fuzz::fixedNow());
    return 0;
}
