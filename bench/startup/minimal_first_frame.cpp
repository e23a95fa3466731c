// The yardstick: a minimal Qt Quick Controls window in the Material style, built the same way.
#include "FirstFrameProbe.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(MinimalWindowPlugin)

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/MinimalWindow/Minimal.qml")));
    if (engine.rootObjects().isEmpty())
        return 2;
    reportFirstFrame(qobject_cast<QQuickWindow*>(engine.rootObjects().first()), "minimal");
    return application.exec();
}
