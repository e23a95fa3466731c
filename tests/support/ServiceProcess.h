#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The real stand-in service (velmor-service) in a child process, on a free loopback port, with its
// own data folder. Stops it when destroyed.
class ServiceProcess {
public:
    explicit ServiceProcess(bool seedDemo = true, const QString& dataDir = {});
    ~ServiceProcess();

    // A setting (environment variable) for the next start.
    void setSetting(const QString& name, const QString& value) { m_environment.insert(name, value); }
    bool start();
    void stop();
    QString origin() const { return m_origin; }
    quint16 port() const;
    QString dataDir() const { return m_dataDir; }
    QString caFile() const { return m_dataDir + "/ca.pem"; }
    // Everything the service wrote to its console so far.
    QByteArray output();
    // Runs the executable once with other arguments (the payment subcommands); the exit code.
    int runCommand(const QStringList& arguments, QByteArray* output = nullptr) const;
    // The six-digit code of the newest verification mail in the outbox; empty when there is none.
    QString newestVerificationCode() const;

    qint64 processId() const { return m_process.processId(); }

    // Stops the service where it stands (SIGSTOP): the system still takes connections on its port,
    // and nothing answers them. False when it is not running.
    bool freeze();
    // Lets a frozen service go on (SIGCONT); it then answers what reached it meanwhile.
    bool thaw();

    static QString executable();

private:
    QTemporaryDir m_ownDir;
    QString m_dataDir;
    bool m_seed;
    QProcess m_process;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    QString m_origin;
    QByteArray m_output;
    bool m_frozen = false;
};
