#include "app/Startup.h"

#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelmorPlugin)

int main(int argc, char* argv[])
{
    if (const std::optional<int> answered = answerWithoutWindow(argc, argv))
        return *answered;
    // A widget application: the desktop's print dialog is a widget.
    QApplication application(argc, argv);
    return runVelmor(application);
}
