/*
 * Keeps count of the changes under way, in total and by subject. A Change ends through an explicit
 * outcome or its destructor and, while the ledger still exists, reports to changeEnded. That
 * updates the counts before emitting ended and, if nothing is open, settled, which whenSettled
 * waits for.
 */
#include "ChangeLedger.h"

Change::Change(ChangeLedger* ledger, quint64 serial, QString subject)
    : m_ledger(ledger), m_serial(serial), m_subject(std::move(subject))
{
}

Change::~Change()
{
    end(Outcome::Dropped);
}

void Change::end(Outcome outcome)
{
    if (m_outcome != Outcome::UnderWay)
        return;
    // Set before the ledger is told: changeEnded reads it, and a slot that ends this change again
    // stops at the check above.
    m_outcome = outcome;
    if (m_ledger)
        m_ledger->changeEnded(*this);
}

ChangeLedger::ChangeLedger(QObject* parent) : QObject(parent) {}

ChangeToken ChangeLedger::open(const QString& subject)
{
    const quint64 serial = m_nextSerial++;
    m_open.insert(serial);
    if (!subject.isEmpty())
        ++m_underWayBySubject[subject];
    // Not make_shared: the constructor is private.
    ChangeToken change(new Change(this, serial, subject));
    emit opened(serial);
    return change;
}

int ChangeLedger::underWay(const QString& subject) const
{
    return m_underWayBySubject.value(subject);
}

void ChangeLedger::changeEnded(const Change& change)
{
    m_open.remove(change.serial());
    if (!change.subject().isEmpty()) {
        auto it = m_underWayBySubject.find(change.subject());
        // Two changes of one subject count 2, then 1, then 0, when the entry goes.
        if (it != m_underWayBySubject.end() && --it.value() == 0)
            m_underWayBySubject.erase(it);
    }
    if (change.outcome() == Change::Outcome::Failed)
        ++m_failedCount;
    emit ended(change.serial(), change.outcome());
    // Checked after ended is emitted, so a directly connected slot that opens another change holds
    // settled back.
    if (m_open.isEmpty())
        emit settled();
}

void ChangeLedger::whenSettled(QObject* context, std::function<void()> then)
{
    if (m_open.isEmpty()) {
        then();
        return;
    }
    // The connection fires once, so a waiter that finds changes open registers again through
    // whenSettled.
    connect(
        this, &ChangeLedger::settled, context,
        [this, guard = QPointer<QObject>(context), then = std::move(then)] {
            if (!guard)
                return;
            // Another waiter may have started a change of its own as this one settled.
            if (!m_open.isEmpty())
                whenSettled(guard, then);
            else
                then();
        },
        Qt::SingleShotConnection);
}
