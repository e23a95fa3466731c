#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QQuickItem;
class QQuickWindow;

// Looks into a window shown by a test: the warnings printed meanwhile and the items that show a text.
namespace qmlprobe {

// The windows' style (Material) and collect() as the message handler: the start of a QML test.
void setUp();
// Fails the current test when a warning was printed since the last clear.
void verifyNoWarnings();

// Every warning (and worse) printed since the last clear, once collect() is the message handler.
QStringList& warnings();
void collect(QtMsgType type, const QMessageLogContext& context, const QString& text);

// Visible items showing `text`, through the visual tree (list delegates have no QObject parent).
QList<QQuickItem*> itemsWithText(QQuickWindow* window, const QString& text);

// The first visible item of this object name at or below `root`, through the visual tree.
QQuickItem* itemNamed(QQuickItem* root, const QString& objectName);

// Visible buttons whose text, or (for an icon button) tooltip, reads `label`.
QList<QQuickItem*> buttons(QQuickWindow* window, const QString& label);

// Saves the window as NAME.png into the folder VELMOR_SCREENSHOT_DIR names; nothing without it.
void screenshot(QQuickWindow* window, const QString& name);

} // namespace qmlprobe
