// Starts Velmor exactly as its main() does and quits at the first drawn frame of the login screen.
#include "FirstFrameProbe.h"
#include "app/MyApp.h"
#include "app/Startup.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelmorPlugin)

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    const std::unique_ptr<MyApp> app = launchVelmor(application);
    if (!app)
        return 2;
    reportFirstFrame(app->window(), "velmor");
    return application.exec();
}
