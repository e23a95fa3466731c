// The programs whose tests draw the window link the program's QML module; it is registered once here.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelmorPlugin)
