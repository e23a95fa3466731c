#include "app/Startup.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelmorPlugin)

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    return runVelmor(application);
}
