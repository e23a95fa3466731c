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
    // The message outlives the screen: its action does nothing once the screen has gone, and runs
    // the load of the moment, not a copy of the failed one.
    message.action = [self = QPointer(this)] {
        if (self)
            self->retry();
    };
    message.key = messageKey();
    m_messages->show(std::move(message));
}

QString LoadFailure::messageKey() const
{
    return QStringLiteral("load-failure-%1").arg(quintptr(this), 0, 16);
}

void LoadFailure::clear()
{
    if (!m_retry && m_text.isEmpty())
        return;
    m_text.clear();
    m_retry = nullptr;
    m_messages->withdraw(messageKey());
    emit changed();
}

void LoadFailure::retry()
{
    // A copy: the load it starts may report or clear at once.
    if (const std::function<void()> again = m_retry)
        again();
}
