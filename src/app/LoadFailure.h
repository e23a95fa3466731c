#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class MessageLine;

// The latest failed load of a screen: what the user was told, and "Tekrar Dene", which runs the
// screen's current load again (the page and filters it shows now, not those of the failed one). The
// message line offers it as the message's action, and the screen's empty list can offer it as a
// button. A successful load clears it and takes its message back.
class LoadFailure : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its screen")
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString retryText READ retryText CONSTANT)
public:
    LoadFailure(MessageLine* messages, QObject* parent);

    bool failed() const { return bool(m_retry); }
    QString text() const { return m_text; }
    static QString retryText() { return QStringLiteral("Tekrar Dene"); }

    // Shows `text` in the message line with "Tekrar Dene" running `retry` (while this object
    // lives and has not been cleared), and keeps both. A failure still waiting in the line is
    // replaced, not queued again.
    void report(const QString& text, std::function<void()> retry, const QColor& color = {});
    // A load succeeded: the failure and its message go.
    void clear();
    // Repeats the latest failed load.
    Q_INVOKABLE void retry();

signals:
    void changed();

private:
    QString messageKey() const;

    MessageLine* m_messages;
    QString m_text;
    std::function<void()> m_retry;
};
