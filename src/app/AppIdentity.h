#pragma once

#include <QString>

// How the desktop knows the program. The build writes the same names into the desktop entry and
// the icon's file name, so the menu entry, the task bar and the window belong together.
namespace identity {

// The application's name; on X11 it is the window's class, which the desktop entry's
// StartupWMClass names.
inline const QString applicationName = QStringLiteral("Velmor");
// The program's file name, as its help, manual page and desktop entry name it.
inline const QString executableName = QStringLiteral("velmor");
// The desktop entry's name without ".desktop", which is also the icon's name and the Wayland app id.
inline const QString desktopFileName = QStringLiteral(VELMOR_APP_ID);
inline const QString version = QStringLiteral(VELMOR_VERSION);

} // namespace identity
