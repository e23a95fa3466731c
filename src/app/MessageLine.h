#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

struct Message {
    QString text;
    int durationMs = 4000;
    // Invalid: the toolkit's default background.
    QColor color;
    QString actionText;
    std::function<void()> action;
    bool floating = false;
    // A Material icon name drawn before the text; empty for none.
    QString icon;
    // Not empty: the message takes the place of one with the same key, queued or showing, so that a
    // failure repeated before its message has gone is told once.
    QString key;
    // Shown before the latest navigation's own turn: it ends when its screen goes.
    bool settled = false;
};

class Navigator;

// The window's transient message line: one message at a time, the others queued in order.
// It belongs to the window, but a message ends with the screen it was shown over: when another
// screen takes the window, only the messages asked for in that same turn (the outcome that led
// there, such as "Ödeme başarılı!") stay.
class MessageLine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool showing READ showing NOTIFY currentChanged)
    Q_PROPERTY(QString text READ text NOTIFY currentChanged)
    Q_PROPERTY(QColor color READ color NOTIFY currentChanged)
    Q_PROPERTY(bool hasColor READ hasColor NOTIFY currentChanged)
    Q_PROPERTY(QString actionText READ actionText NOTIFY currentChanged)
    Q_PROPERTY(bool floating READ floating NOTIFY currentChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY currentChanged)
public:
    static constexpr int defaultDurationMs = 4000;
    // How many of the latest messages the history keeps: a window open all day must not grow.
    static constexpr qsizetype historyLimit = 100;

    explicit MessageLine(QObject* parent = nullptr);

    void show(Message message);
    Q_INVOKABLE void show(const QString& text, const QColor& color = {}, int durationMs = defaultDurationMs);

    // Ends the messages of the screens of `navigator` whenever its top screen changes.
    void followScreensOf(const Navigator& navigator);
    // Ends the showing and queued messages asked for before the current turn of the event loop.
    void endSettledMessages();

    Q_INVOKABLE void triggerAction();
    // Ends the message on screen now and moves on to the next one.
    Q_INVOKABLE void dismiss();
    // Takes back the message of this key, queued or showing: what it said no longer holds.
    void withdraw(const QString& key);

    bool showing() const { return m_showing; }
    QString text() const { return m_current.text; }
    QColor color() const { return m_current.color; }
    bool hasColor() const { return m_current.color.isValid(); }
    QString actionText() const { return m_current.actionText; }
    bool floating() const { return m_current.floating; }
    QString icon() const { return m_current.icon; }

    const Message& current() const { return m_current; }
    const QList<Message>& queued() const { return m_queue; }
    // The latest messages asked for (at most `historyLimit`), oldest first (what a test reads).
    const QList<Message>& requested() const { return m_requested; }
    QStringList requestedTexts() const;

signals:
    void currentChanged();

private:
    void showNext();
    void settleLater();

    Message m_current;
    bool m_showing = false;
    QList<Message> m_queue;
    QList<Message> m_requested;
    QTimer m_timer;
    // Fires once the event loop runs again: what was asked for until then is settled.
    QTimer m_turnEnd;
};
