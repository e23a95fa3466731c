/*
 * Starts the service executable, learns its address from its console and controls it with signals.
 * start() fills m_origin, from which port() is derived, so they are empty and 0 until it first
 * succeeds. Console output gathers in m_output from start(), stop() and output(). m_frozen ties
 * freeze(), thaw() and stop() together: a frozen process has to be continued before it can end on
 * request.
 */
#include "ServiceProcess.h"

#include "BuildOutputs.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <signal.h>
#include <sys/types.h>

// m_ownDir is declared before m_dataDir, so its path already exists when it is used here.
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
    // With port 0 the system picks a free one, which is read back from the console below.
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

namespace {

// Whether every thread of the process has stopped: a thread busy with a request when the stop was
// sent finishes its turn first, and would answer a request sent meanwhile.
bool allThreadsStopped(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty())
        return true; // no /proc: nothing to wait for
    for (const QString& thread : threads) {
        QFile stat(tasks.filePath(thread + QStringLiteral("/stat")));
        // A thread that ended since the listing has no file left to open.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (name) S ...": the state follows the name's closing parenthesis.
        const qsizetype close = line.lastIndexOf(')');
        // In "12 (a b) S 1" the parenthesis is at index 7 and the state at 9. T means stopped by a
        // signal, t stopped by a tracer.
        const char state = close >= 0 && close + 2 < line.size() ? line.at(close + 2) : '?';
        if (state != 'T' && state != 't')
            return false;
    }
    return true;
}

} // namespace

bool ServiceProcess::freeze()
{
    // The state is checked first because processId() is 0 without a process, and kill(0, ...)
    // would signal the test's own process group.
    if (m_process.state() != QProcess::Running || ::kill(pid_t(m_process.processId()), SIGSTOP) != 0)
        return false;
    // Set before the wait, so stop() continues the process however the wait ends.
    m_frozen = true;
    QElapsedTimer waited;
    waited.start();
    while (!allThreadsStopped(m_process.processId()) && waited.elapsed() < 5000)
        QThread::msleep(2);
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
    // A separate process on the same data folder; values given to setSetting() don't reach it.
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
    // Without mails the file name is empty, open() fails and the result is empty.
    QFile file(mails.isEmpty() ? QString() : outbox.filePath(mails.first()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression code(QStringLiteral("kodunuz: (\\d{6})"));
    return code.match(QString::fromUtf8(file.readAll())).captured(1);
}
