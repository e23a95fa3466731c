#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "api/HttpClient.h"

#include <memory>
#include <mutex>

// Between the interface thread and the worker that writes a downloaded file: a cancel either comes
// before the file is committed, and then nothing is left under its name, or finds it written and is
// too late.
struct WriteGate {
    std::mutex mutex;
    bool cancelled = false;
    bool committed = false;

    bool isCancelled()
    {
        const std::lock_guard lock(mutex);
        return cancelled;
    }
};

// One transfer followed by a TransferProgress. For a download, the context of its request, so that
// dropping it drops the transfer, and the gate its file is written through. For an upload, the stop
// its requests carry: the upload outlives its screen, but not a cancel.
class TransferJob : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const std::shared_ptr<WriteGate> gate = std::make_shared<WriteGate>();
    const std::shared_ptr<HttpStop> stop = std::make_shared<HttpStop>();
};

// The latest download (or upload) a screen started: bytes moved of the total while it runs, and a
// cancel. Older transfers still running go on untracked.
class TransferProgress : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its screen")
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(double received READ received NOTIFY progressChanged)
    Q_PROPERTY(double total READ total NOTIFY progressChanged)
    Q_PROPERTY(QString text READ text NOTIFY progressChanged)
    Q_PROPERTY(bool cancellable READ cancellable CONSTANT)
    Q_PROPERTY(bool isUpload READ isUpload CONSTANT)
public:
    enum class Kind { Download, Upload };
    explicit TransferProgress(QObject* parent = nullptr, Kind kind = Kind::Download);

    bool active() const { return !m_job.isNull(); }
    bool cancellable() const { return true; }
    bool isUpload() const { return m_kind == Kind::Upload; }
    double received() const { return double(m_received); }
    // 0 while the size is not known.
    double total() const { return double(m_total); }
    // "1.0 MB / 4.0 MB", or only the bytes received while the size is not known.
    QString text() const;

    // Starts following a new transfer; the job lives until finish() or cancel().
    TransferJob* begin();
    void update(const TransferJob* job, qint64 received, qint64 total);
    void update(qint64 received, qint64 total) { update(m_job, received, total); }
    // The transfer has ended, well or not.
    void finish(TransferJob* job);
    void finish() { finish(m_job); }
    // The stop of the transfer followed now (null when none is).
    std::shared_ptr<HttpStop> currentStop() const { return m_job ? m_job->stop : nullptr; }
    // Stops the transfer. A download leaves nothing under the file's name, unless its file is
    // already written; an upload stops before its next file, and the file being sent is not
    // recorded unless the service had it whole.
    Q_INVOKABLE void cancel();

signals:
    void activeChanged();
    void progressChanged();
    // A cancel took effect: a download ends without a message.
    void cancelled();

private:
    const Kind m_kind;
    QPointer<TransferJob> m_job;
    qint64 m_received = 0;
    qint64 m_total = 0;
};
