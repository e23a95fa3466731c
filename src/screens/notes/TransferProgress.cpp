/*
 * Follows one transfer through m_job: begin() puts a new job there, and later calls are matched
 * against it by pointer. Reports from a replaced job therefore change nothing shown, while
 * finish() still disposes of that job.
 */
#include "TransferProgress.h"

#include "api/HttpClient.h"
#include "model/NoteRecords.h"

#include <algorithm>

TransferProgress::TransferProgress(QObject* parent, Kind kind) : QObject(parent), m_kind(kind) {}

QString TransferProgress::text() const
{
    if (m_total <= 0)
        return notes::formatFileSize(m_received);
    return notes::formatFileSize(m_received) + QStringLiteral(" / ") + notes::formatFileSize(m_total);
}

TransferJob* TransferProgress::begin()
{
    const bool wasActive = active();
    m_job = new TransferJob(this);
    m_received = 0;
    m_total = 0;
    emit progressChanged();
    if (!wasActive)
        emit activeChanged();
    return m_job;
}

void TransferProgress::update(const TransferJob* job, qint64 received, qint64 total)
{
    // An unknown size may come as a negative total; it is compared as the 0 that gets stored.
    if (job != m_job || (received == m_received && std::max<qint64>(total, 0) == m_total))
        return;
    m_received = received;
    m_total = std::max<qint64>(total, 0);
    emit progressChanged();
}

void TransferProgress::finish(TransferJob* job)
{
    if (!job)
        return;
    job->deleteLater();
    if (job != m_job)
        return;
    m_job.clear();
    emit activeChanged();
}

void TransferProgress::cancel()
{
    TransferJob* job = m_job;
    if (!job)
        return;
    if (m_kind == Kind::Upload) {
        job->stop->stop();
    } else {
        {
            // Checking committed and setting cancelled under one lock keeps a commit made under
            // that mutex from falling in between.
            const std::lock_guard lock(job->gate->mutex);
            if (job->gate->committed)
                return;
            job->gate->cancelled = true;
        }
        HttpClient::cancelAll(job);
    }
    m_job.clear();
    job->deleteLater();
    emit activeChanged();
    emit cancelled();
}
