#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class MessageLine;

// The state of a screen's latest load when it failed: what the user was told, and whether
// "Tekrar Dene" is offered. "Tekrar Dene" runs the screen's load as it stands now (the page and
// filters it shows now, not those of the failed one). The message line tells it, its action going
// through this state; an empty list shows it in place as well (LoadFailedState). A successful load
// clears it, and its message goes with it.
class LoadFailure : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its screen")
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool retryOffered READ retryOffered NOTIFY changed)
    Q_PROPERTY(QString retryText READ retryText CONSTANT)
public:
    // `load` is the screen's own load, run by "Tekrar Dene"; without one no retry is offered.
    LoadFailure(MessageLine* messages, std::function<void()> load, QObject* parent);

    bool failed() const { return m_failed; }
    QString text() const { return m_text; }
    bool retryOffered() const { return m_failed && bool(m_load); }
    static QString retryText() { return QStringLiteral("Tekrar Dene"); }

    // The load failed: keeps `text` and shows it in the message line. A failure still waiting in
    // the line is replaced, not queued again.
    void report(const QString& text, const QColor& color = {});
    // A load succeeded: the failure and its message go.
    void clear();
    // Runs the screen's load again, while a failure stands.
    Q_INVOKABLE void retry();

signals:
    void changed();

private:
    QString messageKey() const;

    MessageLine* m_messages;
    const std::function<void()> m_load;
    bool m_failed = false;
    QString m_text;
};
