#include "LoadFailure.h"

#include "MessageLine.h"

#include <QPointer>

LoadFailure::LoadFailure(MessageLine* messages, std::function<void()> load, QObject* parent)
    : QObject(parent), m_messages(messages), m_load(std::move(load))
{
}

void LoadFailure::report(const QString& text, const QColor& color)
{
    m_failed = true;
    m_text = text;
    emit changed();
    Message message;
    message.text = text;
    message.color = color;
    if (m_load) {
        message.actionText = retryText();
        // The message outlives the screen: its action asks this state, so it does nothing once the
        // screen has gone or the failure has cleared.
        message.action = [self = QPointer(this)] {
            if (self)
                self->retry();
        };
    }
    message.key = messageKey();
    m_messages->show(std::move(message));
}

QString LoadFailure::messageKey() const
{
    return QStringLiteral("load-failure-%1").arg(quintptr(this), 0, 16);
}

void LoadFailure::clear()
{
    if (!m_failed)
        return;
    m_failed = false;
    m_text.clear();
    m_messages->withdraw(messageKey());
    emit changed();
}

void LoadFailure::retry()
{
    if (retryOffered())
        m_load();
}
