// The credential in the platform's protected storage (Secret Service on Linux).
#include "TestMain.h"
#include "TestContext.h"
#include "prefs/AppSettings.h"
#include "prefs/CredentialStore.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_credentialstore {

// Runs in two variants, chosen by VELMOR_TEST_NO_BUS. Without it, tokens are written to the real
// storage, read back and erased; with it, those tests skip and only the unreachable storage is
// tried. Writes finish asynchronously, so each test waits for tokenWritten before it reads or
// searches. The tests share one store and therefore erase what they put there.
class TestCredentialStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void storeReadReplaceErase();
    void tokenNeverReachesThePreferenceFile();
    void unreachableStorageIsLoggedWithoutTheToken();

private:
    CredentialStore m_store{QStringLiteral("Velmor credential tests")};
};

void TestCredentialStore::initTestCase()
{
    // Returns instead of skipping: a QSKIP in initTestCase skips the whole class, including the
    // one test this variant is run for.
    if (qEnvironmentVariableIsSet("VELMOR_TEST_NO_BUS"))
        return;
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("No session bus: run through scripts/test, which starts one with an unlocked keyring.");
    // The storage outlives the process, so a token left by an interrupted run would break the
    // first check, which expects none.
    eraseStoredToken(m_store);
}

void TestCredentialStore::storeReadReplaceErase()
{
    if (qEnvironmentVariableIsSet("VELMOR_TEST_NO_BUS"))
        QSKIP("Needs the session bus.");
    QCOMPARE(readStoredToken(m_store), std::nullopt);

    // The spy must exist before storeToken(), or a signal sent early would be missed.
    QSignalSpy written(&m_store, &CredentialStore::tokenWritten);
    m_store.storeToken(QStringLiteral("first-token"));
    QVERIFY(written.wait(10000));
    QCOMPARE(written.first().first().toBool(), true);
    QCOMPARE(readStoredToken(m_store), std::optional<QString>(QStringLiteral("first-token")));

    // Replaces the first token without erasing it; the ğ, two bytes in UTF-8, shows that text
    // beyond ASCII comes back whole.
    m_store.storeToken(QStringLiteral("second-token-ğ"));
    QVERIFY(written.wait(10000));
    QCOMPARE(readStoredToken(m_store), std::optional<QString>(QStringLiteral("second-token-ğ")));

    eraseStoredToken(m_store);
    QCOMPARE(readStoredToken(m_store), std::nullopt);
}

void TestCredentialStore::tokenNeverReachesThePreferenceFile()
{
    if (qEnvironmentVariableIsSet("VELMOR_TEST_NO_BUS"))
        QSKIP("Needs the session bus.");
    QTemporaryDir dir;
    const QString prefs = dir.filePath(QStringLiteral("prefs.conf"));
    AppSettings::reset();
    QVERIFY(AppSettings::init(prefs));
    AppSettings::setAutoSave(false);
    QSignalSpy written(&m_store, &CredentialStore::tokenWritten);
    m_store.storeToken(QStringLiteral("never-in-a-file-7f3a"));
    QVERIFY(written.wait(10000));

    QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("never-in-a-file-7f3a"));
    }
    eraseStoredToken(m_store);
    AppSettings::reset();
}

// Run as its own process with a session bus address that leads nowhere (see tests/CMakeLists.txt).
void TestCredentialStore::unreachableStorageIsLoggedWithoutTheToken()
{
    if (!qEnvironmentVariableIsSet("VELMOR_TEST_NO_BUS"))
        QSKIP("Runs in the no-bus variant of this test.");
    // Static so that the lambda can use it without a capture; only a lambda without captures
    // converts to the plain function pointer Qt takes as a handler.
    static QStringList logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { logged.append(text); });
    CredentialStore offline(QStringLiteral("Velmor offline tests"));
    QSignalSpy written(&offline, &CredentialStore::tokenWritten);
    offline.storeToken(QStringLiteral("offline-token-91c2"));
    const bool finished = written.wait(30000);
    const std::optional<QString> token = readStoredToken(offline);
    // Put back before any check, because a failing QVERIFY returns at once and would leave the
    // lambda installed.
    qInstallMessageHandler(previous);
    QVERIFY(finished);
    QCOMPARE(written.first().first().toBool(), false);
    QCOMPARE(token, std::nullopt);
    // An empty log would pass the next check without showing anything.
    QVERIFY(!logged.isEmpty());
    QVERIFY(!logged.join('\n').contains(QLatin1String("offline-token-91c2")));
}

} // namespace tst_credentialstore

VELMOR_TEST_GUILESS_MAIN(tst_credentialstore::TestCredentialStore)
#include "tst_credentialstore.moc"
