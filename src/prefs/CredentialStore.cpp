/*
 * Writes, reads and deletes one token under a fixed key, each through its own asynchronous
 * QtKeychain job. A call returns once its job is started; the outcome comes later through the
 * job's finished signal, as tokenWritten, tokenErased or the callback given to readToken. Code
 * that needs the result has to wait for that, since nothing here orders calls that overlap.
 */
#include "CredentialStore.h"

#include "base/Logging.h"

#include <QDebug>
#include <QPointer>

#include <qt6keychain/keychain.h>

namespace {
// The job deletes itself after it has finished, so callers neither keep nor free it.
template <typename JobType> JobType* makeJob(const QString& service)
{
    auto* job = new JobType(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(QLatin1String(CredentialStore::tokenKey));
    return job;
}
} // namespace

CredentialStore::CredentialStore(QString serviceName, QObject* parent)
    : QObject(parent), m_service(std::move(serviceName))
{
}

void CredentialStore::storeToken(const QString& token)
{
    auto* job = makeJob<QKeychain::WritePasswordJob>(m_service);
    job->setTextData(token);
    connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job* finished) {
        const bool ok = finished->error() == QKeychain::NoError;
        if (!ok)
            qCWarning(lcPrefs).noquote() << "Credential could not be stored:" << finished->errorString();
        emit tokenWritten(ok);
    });
    job->start();
}

void CredentialStore::readToken(QObject* context, std::function<void(std::optional<QString>)> done)
{
    auto* job = makeJob<QKeychain::ReadPasswordJob>(m_service);
    // Tied to context: if that object is destroyed first, done is not called.
    connect(job, &QKeychain::Job::finished, context, [done = std::move(done)](QKeychain::Job* finished) {
        auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
        if (read->error() == QKeychain::NoError) {
            done(read->textData());
            return;
        }
        // A missing entry is normal before the first store, so it is not logged.
        if (read->error() != QKeychain::EntryNotFound)
            qCWarning(lcPrefs).noquote() << "Credential could not be read:" << read->errorString();
        done(std::nullopt);
    });
    job->start();
}

void CredentialStore::eraseToken()
{
    auto* job = makeJob<QKeychain::DeletePasswordJob>(m_service);
    connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job* finished) {
        // Deleting an entry that does not exist counts as success, as the token is gone either
        // way.
        const bool ok = finished->error() == QKeychain::NoError || finished->error() == QKeychain::EntryNotFound;
        if (!ok)
            qCWarning(lcPrefs).noquote() << "Credential could not be erased:" << finished->errorString();
        emit tokenErased(ok);
    });
    job->start();
}
