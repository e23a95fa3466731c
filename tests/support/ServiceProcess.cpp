#include "ServiceProcess.h"

#include "BuildOutputs.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <signal.h>
#include <sys/types.h>

ServiceProcess::ServiceProcess(bool seedDemo, const QString& dataDir)
    : m_dataDir(dataDir.isEmpty() ? m_ownDir.path() : dataDir), m_seed(seedDemo)
{
}

ServiceProcess::~ServiceProcess()
{
    stop();
}

QString ServiceProcess::executable()
{
    return buildoutputs::serviceExecutable();
}

bool ServiceProcess::start()
{
    QStringList arguments{QStringLiteral("--data"), m_dataDir, QStringLiteral("--port"), QStringLiteral("0")};
    if (m_seed)
        arguments << QStringLiteral("--seed-demo");
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setProcessEnvironment(m_environment);
    m_process.start(executable(), arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    const QRegularExpression listening(QStringLiteral("Listening on (https://127\\.0\\.0\\.1:\\d+)"));
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        m_process.waitForReadyRead(200);
        m_output += m_process.readAll();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(m_output));
        if (match.hasMatch()) {
            m_origin = match.captured(1);
            return true;
        }
        if (m_process.state() == QProcess::NotRunning)
            return false;
    }
    return false;
}

void ServiceProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // A stopped process would hold the termination signal until it runs again.
    thaw();
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    m_output += m_process.readAll();
}

bool ServiceProcess::freeze()
{
    if (m_process.state() != QProcess::Running || ::kill(pid_t(m_process.processId()), SIGSTOP) != 0)
        return false;
    m_frozen = true;
    return true;
}

bool ServiceProcess::thaw()
{
    if (!m_frozen)
        return true;
    if (::kill(pid_t(m_process.processId()), SIGCONT) != 0)
        return false;
    m_frozen = false;
    return true;
}

quint16 ServiceProcess::port() const
{
    return static_cast<quint16>(m_origin.section(QLatin1Char(':'), -1).toUInt());
}

QByteArray ServiceProcess::output()
{
    m_output += m_process.readAll();
    return m_output;
}

int ServiceProcess::runCommand(const QStringList& arguments, QByteArray* output) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(executable(), QStringList{QStringLiteral("--data"), m_dataDir} + arguments);
    process.waitForFinished(30000);
    if (output)
        *output = process.readAll();
    return process.exitCode();
}

QString ServiceProcess::newestVerificationCode() const
{
    const QDir outbox(m_dataDir + QStringLiteral("/outbox"));
    const QStringList mails = outbox.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Time);
    QFile file(mails.isEmpty() ? QString() : outbox.filePath(mails.first()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression code(QStringLiteral("kodunuz: (\\d{6})"));
    return code.match(QString::fromUtf8(file.readAll())).captured(1);
}
