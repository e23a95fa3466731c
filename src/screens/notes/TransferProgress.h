#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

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
// dropping it drops the transfer, and the gate its file is written through.
class TransferJob : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const std::shared_ptr<WriteGate> gate = std::make_shared<WriteGate>();
};

// The latest download (or upload) a screen started: bytes moved of the total while it runs, and,
// for a download, a cancel. Older transfers still running go on untracked.
class TransferProgress : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its screen")
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(double received READ received NOTIFY progressChanged)
    Q_PROPERTY(double total READ total NOTIFY progressChanged)
    Q_PROPERTY(QString text READ text NOTIFY progressChanged)
    Q_PROPERTY(bool cancellable READ cancellable CONSTANT)
public:
    // An upload cannot be cancelled: once started, its files reach the note.
    enum class Kind { Download, Upload };
    explicit TransferProgress(QObject* parent = nullptr, Kind kind = Kind::Download);

    bool active() const { return !m_job.isNull(); }
    bool cancellable() const { return m_kind == Kind::Download; }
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
    // Stops the transfer, or the writing of its file; nothing is left under the file's name. A
    // download whose file is already written is not undone.
    Q_INVOKABLE void cancel();

signals:
    void activeChanged();
    void progressChanged();
    // A cancel took effect: the download ends without a message.
    void cancelled();

private:
    const Kind m_kind;
    QPointer<TransferJob> m_job;
    qint64 m_received = 0;
    qint64 m_total = 0;
};
