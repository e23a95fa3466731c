/*
 * Makes Return and Enter work a focused button by sending it Space instead, and offers the same
 * key press to code through press(). The filter acts only on key events that arrive at a Quick
 * window.
 */
#include "ButtonKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

void ButtonKeys::press(QQuickItem* item)
{
    // Both halves are needed: a button goes down on the press and clicks on the release.
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent space(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(item, &space);
    }
}

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the keypad carries the keypad modifier, so that one is ignored; combinations such
    // as Ctrl+Return pass through untouched.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const auto* window = qobject_cast<QQuickWindow*>(watched);
    QQuickItem* focused = window ? window->activeFocusItem() : nullptr;
    if (!focused || !focused->inherits("QQuickAbstractButton"))
        return false;
    // Press and release are translated one by one, and the repeat flag is kept so that a held key
    // still looks held.
    QKeyEvent space(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
    QCoreApplication::sendEvent(focused, &space);
    // Consumes the original key, so the window does not deliver it as well.
    return true;
}
