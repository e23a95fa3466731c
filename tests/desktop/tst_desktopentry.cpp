// The desktop entry, the icon and the metainfo that installing puts in place name the program as
// its window does, so that the menu starts it and the task bar shows its icon; and they are valid.
#include "BuildOutputs.h"
#include "TestMain.h"
#include "app/AppIdentity.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_desktopentry {

namespace {

const QString packaging = buildoutputs::packagingDir();

// The keys of the entry's [Desktop Entry] group.
QHash<QString, QString> readEntry(const QString& path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (inGroup && line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

// Runs a checker; its output when it refuses the file.
QString refusal(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return QStringLiteral("did not finish");
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

} // namespace

class TestDesktopEntry : public QObject {
    Q_OBJECT
private slots:
    void entryNamesTheWindowAndTheIcon();
    void iconIsDrawnInEverySize_data();
    void iconIsDrawnInEverySize();
    void filesAreValid();
};

void TestDesktopEntry::entryNamesTheWindowAndTheIcon()
{
    const QHash<QString, QString> entry =
        readEntry(packaging + QLatin1Char('/') + identity::desktopFileName + QStringLiteral(".desktop"));
    QVERIFY(!entry.isEmpty());
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Velmor"));
    QCOMPARE(entry.value(QStringLiteral("Comment")), QStringLiteral("Notlarınıza her yerden erişin"));
    QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("velmor"));
    QCOMPARE(entry.value(QStringLiteral("Icon")), identity::desktopFileName);
    QCOMPARE(entry.value(QStringLiteral("StartupWMClass")), identity::applicationName);
    QCOMPARE(entry.value(QStringLiteral("Categories")), QStringLiteral("Office;"));
}

void TestDesktopEntry::iconIsDrawnInEverySize_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::newRow(qPrintable(QString::number(size))) << size;
}

void TestDesktopEntry::iconIsDrawnInEverySize()
{
    QFETCH(int, size);
    const QImage icon(
        QStringLiteral("%1/icons/%2x%2/apps/%3.png").arg(packaging).arg(size).arg(identity::desktopFileName));
    QCOMPARE(icon.size(), QSize(size, size));
    QVERIFY(icon.hasAlphaChannel());
    // Drawn, not blank: the middle of the logo is opaque.
    QCOMPARE(icon.pixelColor(size / 2, size / 2).alpha(), 255);
}

void TestDesktopEntry::filesAreValid()
{
    const QString entry =
        packaging + QLatin1Char('/') + identity::desktopFileName + QStringLiteral(".desktop");
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    QVERIFY2(!validator.isEmpty(), "desktop-file-validate (desktop-file-utils) is in the package list");
    const QString entryRefusal = refusal(validator, {entry});
    QVERIFY2(entryRefusal.isEmpty(), qPrintable(entryRefusal));

    // Checked where the AppStream tools are present; they are not needed to build or run Velmor.
    const QString appstream = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (appstream.isEmpty())
        QSKIP("appstreamcli is not installed");
    const QString metainfo =
        packaging + QLatin1Char('/') + identity::desktopFileName + QStringLiteral(".metainfo.xml");
    const QString metainfoRefusal =
        refusal(appstream, {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
    QVERIFY2(metainfoRefusal.isEmpty(), qPrintable(metainfoRefusal));
}

} // namespace tst_desktopentry

VELMOR_TEST_GUILESS_MAIN(tst_desktopentry::TestDesktopEntry)
#include "tst_desktopentry.moc"
