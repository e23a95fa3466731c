// The preference store: defaults, persistence across runs, erasing, and a store that cannot open.
#include "TestMain.h"
#include "prefs/AppSettings.h"

#include <QTemporaryDir>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_appsettings {

// Drives the process-wide AppSettings through its static calls, with reset() standing for the end
// of a run and the following init() for the next start. Each test works on its own path inside one
// shared temporary folder, so nothing it writes is loaded by another. The reset before and after
// each test keeps the static state from carrying over.
class TestAppSettings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void freshInstallationHasAutoSaveOn();
    void autoSaveOffSurvivesARestart();
    void eraseRemovesEveryKey();
    void unopenedStoreAnswersDefaultsAndRetries();
    void unreadableValueCountsAsDefault();

private:
    QTemporaryDir m_dir;
    QString m_file;
};

void TestAppSettings::init()
{
    AppSettings::reset();
    // Gives prefs-eraseRemovesEveryKey.conf for that test, for example. Only the path is made
    // here, so a test can still put a folder or a prepared file there.
    m_file = m_dir.filePath(QStringLiteral("prefs-%1.conf").arg(QTest::currentTestFunction()));
}

void TestAppSettings::cleanup()
{
    AppSettings::reset();
}

void TestAppSettings::freshInstallationHasAutoSaveOn()
{
    QVERIFY(AppSettings::init(m_file));
    QVERIFY(AppSettings::isOpen());
    QVERIFY(AppSettings::autoSaveEnabled());
}

void TestAppSettings::autoSaveOffSurvivesARestart()
{
    QVERIFY(AppSettings::init(m_file));
    AppSettings::setAutoSave(false);
    QVERIFY(!AppSettings::autoSaveEnabled());

    AppSettings::reset(); // the program ends
    QVERIFY(AppSettings::init(m_file));
    QVERIFY(!AppSettings::autoSaveEnabled());
    AppSettings::setAutoSave(true);
    AppSettings::reset();
    QVERIFY(AppSettings::init(m_file));
    QVERIFY(AppSettings::autoSaveEnabled());
}

void TestAppSettings::eraseRemovesEveryKey()
{
    QVERIFY(AppSettings::init(m_file));
    AppSettings::setAutoSave(false);
    AppSettings::eraseAll();
    QVERIFY(AppSettings::autoSaveEnabled());
    AppSettings::reset();
    QVERIFY(AppSettings::init(m_file));
    QVERIFY(AppSettings::autoSaveEnabled());
    // The getter cannot tell an erased key from one set back to the default, so the file itself is
    // searched. Having no file to open also counts as erased.
    QFile file(m_file);
    QVERIFY(!file.open(QIODevice::ReadOnly) || !file.readAll().contains("auto_save_enabled"));
}

void TestAppSettings::unopenedStoreAnswersDefaultsAndRetries()
{
    // A store whose file is a folder cannot be opened.
    QVERIFY(QDir().mkpath(m_file));
    // Has to come before the init() that logs the warning; QtTest also fails the test if the
    // warning never arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Preference store could not be opened"));
    QVERIFY(!AppSettings::init(m_file));
    QVERIFY(!AppSettings::isOpen());
    QVERIFY(AppSettings::autoSaveEnabled());
    AppSettings::setAutoSave(false); // does nothing
    QVERIFY(AppSettings::autoSaveEnabled());

    // The next request starts a new load, which now succeeds.
    QVERIFY(QDir(m_file).removeRecursively());
    QVERIFY(AppSettings::init());
    QVERIFY(AppSettings::isOpen());
    // Off differs from the default, so reading it back shows that the store now takes writes.
    AppSettings::setAutoSave(false);
    QVERIFY(!AppSettings::autoSaveEnabled());
}

void TestAppSettings::unreadableValueCountsAsDefault()
{
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[General]\nauto_save_enabled=banana\n");
    file.close();
    QVERIFY(AppSettings::init(m_file));
    QVERIFY(AppSettings::autoSaveEnabled());
}

} // namespace tst_appsettings

VELMOR_TEST_GUILESS_MAIN(tst_appsettings::TestAppSettings)
#include "tst_appsettings.moc"
