/*
 * Shows messages one after another: show() queues a message, showNext() moves the first one into
 * m_current and starts its timer, and the timeout or a dismissal brings the next. A second,
 * zero-length timer marks messages as settled once the event loop runs again. Navigation signals
 * then end the settled ones and spare those requested in the same turn.
 */
#include "MessageLine.h"

#include "Navigator.h"

MessageLine::MessageLine(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &MessageLine::dismiss);
    m_turnEnd.setSingleShot(true);
    m_turnEnd.setInterval(0);
    connect(&m_turnEnd, &QTimer::timeout, this, [this] {
        m_current.settled = true;
        for (Message& message : m_queue)
            message.settled = true;
    });
}

void MessageLine::followScreensOf(const Navigator& navigator)
{
    // These three signals each pass a screen and so share a pointer type; the other two carry no
    // argument and are connected on their own.
    for (auto change : {&Navigator::screenPushed, &Navigator::screenReplaced, &Navigator::stackReset})
        connect(&navigator, change, this, &MessageLine::endSettledMessages);
    connect(&navigator, &Navigator::screenPopped, this, &MessageLine::endSettledMessages);
    connect(&navigator, &Navigator::stackRebuilt, this, &MessageLine::endSettledMessages);
}

void MessageLine::endSettledMessages()
{
    // The queue is cleaned first, because dismiss() would otherwise bring up a settled message
    // from it.
    m_queue.removeIf([](const Message& queued) { return queued.settled; });
    if (m_showing && m_current.settled)
        dismiss();
}

void MessageLine::show(Message message)
{
    if (m_requested.size() == historyLimit)
        m_requested.removeFirst();
    m_requested.append(message);
    if (!message.key.isEmpty()) {
        m_queue.removeIf([&](const Message& queued) { return queued.key == message.key; });
        if (m_showing && m_current.key == message.key) {
            // Put at the head of the queue, the new message is the one dismiss() shows next, in
            // place of its predecessor.
            m_queue.prepend(std::move(message));
            settleLater();
            dismiss();
            return;
        }
    }
    m_queue.append(std::move(message));
    settleLater();
    if (!m_showing)
        showNext();
}

void MessageLine::settleLater()
{
    // One running timer covers all messages of the turn, so they settle together.
    if (!m_turnEnd.isActive())
        m_turnEnd.start();
}

void MessageLine::show(const QString& text, const QColor& color, int durationMs)
{
    Message message;
    message.text = text;
    message.color = color;
    message.durationMs = durationMs;
    show(std::move(message));
}

void MessageLine::showNext()
{
    if (m_queue.isEmpty()) {
        m_showing = false;
        m_current = {};
        emit currentChanged();
        return;
    }
    m_current = m_queue.takeFirst();
    m_showing = true;
    m_timer.start(m_current.durationMs);
    emit currentChanged();
}

void MessageLine::triggerAction()
{
    if (!m_showing)
        return;
    // Copied first, as dismiss() overwrites m_current. Running it afterwards means a message the
    // action shows isn't the one dismissed.
    std::function<void()> action = m_current.action;
    dismiss();
    if (action)
        action();
}

void MessageLine::dismiss()
{
    m_timer.stop();
    if (m_showing)
        showNext();
}

void MessageLine::withdraw(const QString& key)
{
    // Messages without a key all hold an empty one, so an empty key would withdraw every one of
    // them.
    if (key.isEmpty())
        return;
    m_queue.removeIf([&](const Message& queued) { return queued.key == key; });
    if (m_showing && m_current.key == key)
        dismiss();
}

QStringList MessageLine::requestedTexts() const
{
    QStringList texts;
    for (const Message& message : m_requested)
        texts.append(message.text);
    return texts;
}
