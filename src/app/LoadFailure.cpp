#include "LoadFailure.h"

#include "MessageLine.h"

#include <QPointer>

LoadFailure::LoadFailure(MessageLine* messages, QObject* parent) : QObject(parent), m_messages(messages) {}

void LoadFailure::report(const QString& text, std::function<void()> retry, const QColor& color)
{
    m_text = text;
    m_retry = retry;
    emit changed();
    Message message;
    message.text = text;
    message.color = color;
    message.actionText = retryText();
    // The message outlives the screen: its action does nothing once the screen has gone.
    message.action = [self = QPointer(this), retry = std::move(retry)] {
        if (self)
            retry();
    };
    message.key = QStringLiteral("load-failure-%1").arg(quintptr(this), 0, 16);
    m_messages->show(std::move(message));
}

void LoadFailure::clear()
{
    if (!m_retry && m_text.isEmpty())
        return;
    m_text.clear();
    m_retry = nullptr;
    emit changed();
}

void LoadFailure::retry()
{
    // A copy: the load it starts may report or clear at once.
    if (const std::function<void()> again = m_retry)
        again();
}
