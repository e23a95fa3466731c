#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class ChangeLedger;

// One change the user asked for (a save, an upload, a creation, a request that changes something),
// from the moment it is asked for until its outcome is known. It ends exactly once: by whoever
// learns its outcome, or, when the last holder lets it go unended (a reply dropped with its screen,
// a queued save that never went out), as dropped. Nothing outside it can make it skip its end.
class Change {
public:
    enum class Outcome { UnderWay, Stored, Failed, Dropped };

    ~Change();
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

    // The first of these decides the outcome; later calls change nothing.
    void stored() { end(Outcome::Stored); }
    void failed() { end(Outcome::Failed); }
    void dropped() { end(Outcome::Dropped); }

    Outcome outcome() const { return m_outcome; }
    bool isUnderWay() const { return m_outcome == Outcome::UnderWay; }
    // What the change is about (a note's address), empty when nobody asks.
    const QString& subject() const { return m_subject; }
    quint64 serial() const { return m_serial; }

private:
    friend class ChangeLedger;
    Change(ChangeLedger* ledger, quint64 serial, QString subject);
    void end(Outcome outcome);

    QPointer<ChangeLedger> m_ledger;
    const quint64 m_serial;
    const QString m_subject;
    Outcome m_outcome = Outcome::UnderWay;
};

using ChangeToken = std::shared_ptr<Change>;

// The one account of the changes under way in the program: every changing request, queued save,
// upload and creation is opened here and ends here. Closing the window and the editor's save line
// ask it, and nothing else, what is still on its way and what failed.
class ChangeLedger : public QObject {
    Q_OBJECT
public:
    explicit ChangeLedger(QObject* parent = nullptr);

    ChangeToken open(const QString& subject = {});

    int underWay() const { return int(m_open.size()); }
    // Changes of this subject under way.
    int underWay(const QString& subject) const;
    // The serials of the changes under way.
    const QSet<quint64>& openSerials() const { return m_open; }
    // How many changes have failed so far.
    int failedCount() const { return m_failedCount; }

    // Runs `then` once nothing is under way (at once when nothing is), unless `context` has gone.
    void whenSettled(QObject* context, std::function<void()> then);

signals:
    void opened(quint64 serial);
    void ended(quint64 serial, Change::Outcome outcome);
    // Nothing is under way any more.
    void settled();

private:
    friend class Change;
    void changeEnded(const Change& change);

    quint64 m_nextSerial = 1;
    QSet<quint64> m_open;
    int m_failedCount = 0;
    QHash<QString, int> m_underWayBySubject;
};
