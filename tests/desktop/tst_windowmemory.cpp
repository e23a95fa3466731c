// The window's size, position and maximised state go into the preference file when it closes and
// come back at the next start, moved onto the screens that exist.
#include "QmlProbe.h"
#include "TestMain.h"
#include "WindowFixture.h"
#include "app/WindowMemory.h"
#include "prefs/AppSettings.h"

#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_windowmemory {

// Placement is tested as plain arithmetic through placeOnScreens. The other tests open a real
// window, close it and open a second one after restart(), with the settings file as the only link
// between the two runs.
class TestWindowMemory : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qmlprobe::setUp(); }
    // The store is let go before its file is removed and opened again afterwards, so each test and
    // each data row begins with nothing stored.
    void init()
    {
        AppSettings::reset();
        QVERIFY(m_folder.isValid());
        QFile::remove(file());
        QVERIFY(AppSettings::init(file()));
    }
    void cleanup() { AppSettings::reset(); }

    void placedOnTheScreens_data();
    void placedOnTheScreens();
    void sizeAndPositionComeBackAtTheNextStart();
    void maximisedComesBackWithItsOwnSize();
    void nothingStoredKeepsTheDefaultSize();
    void unreadableStateIsIgnored();

private:
    QString file() const { return m_folder.filePath(QStringLiteral("settings.ini")); }
    // Closes the window as the user would and waits until it has gone.
    static void closeWindow(QQuickWindow* window)
    {
        // A timeout in the check below marks the test as failed but returns only from this helper,
        // so the calling test still runs on.
        window->close();
        QTRY_VERIFY(!window->isVisible());
    }
    // A new run of the program: the store read again from its file.
    void restart()
    {
        // Unlike init(), this leaves the file in place, so what the last run stored is what the
        // next one reads.
        AppSettings::reset();
        QVERIFY(AppSettings::init(file()));
    }

    // One folder for the whole run. It is deleted with its contents when the test object goes.
    QTemporaryDir m_folder;
};

void TestWindowMemory::placedOnTheScreens_data()
{
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("placed");

    const QList<QRect> one{QRect(0, 0, 1920, 1080)};
    // Two screens side by side: the second covers x from 1920 to 3200 and is 56 pixels lower in
    // height than the first.
    const QList<QRect> two{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    QTest::newRow("within the screen") << QRect(100, 80, 1100, 760) << one << QRect(100, 80, 1100, 760);
    // The window would end at 1500 + 1100 = 2600, so it moves left to 1920 - 1100 = 820 and keeps
    // its size.
    QTest::newRow("partly past the right edge")
        << QRect(1500, 80, 1100, 760) << one << QRect(820, 80, 1100, 760);
    QTest::newRow("above the top") << QRect(100, -50, 1100, 760) << one << QRect(100, 0, 1100, 760);
    QTest::newRow("larger than the screen") << QRect(0, 0, 2500, 1400) << one << QRect(0, 0, 1920, 1080);
    // The size grows to the minimum of 540×560 while the corner stays where it was.
    QTest::newRow("smaller than the minimum") << QRect(10, 10, 200, 100) << one << QRect(10, 10, 540, 560);
    // Nothing of the window lies on the remaining screen, so it is centred: (1920 - 1000) / 2 =
    // 460 and (1080 - 700) / 2 = 190.
    QTest::newRow("on a screen that has gone: centred on the first")
        << QRect(2000, 100, 1000, 700) << one << QRect(460, 190, 1000, 700);
    QTest::newRow("on the second screen")
        << QRect(2000, 100, 1000, 700) << two << QRect(2000, 100, 1000, 700);
    // Of the 1000 pixels of width, 120 lie on the first screen and 880 on the second, so the
    // second wins and x moves up to its left edge at 1920.
    QTest::newRow("mostly on the second screen")
        << QRect(1800, 100, 1000, 700) << two << QRect(1920, 100, 1000, 700);
    // The size is cut to the screen's 1280×1024 first, and then only the screen's own corner
    // leaves room for it.
    QTest::newRow("second screen smaller than the window")
        << QRect(2000, 0, 1600, 1200) << two << QRect(1920, 0, 1280, 1024);
    // Without a screen to measure against, the saved rectangle comes back as it was.
    QTest::newRow("no screens known") << QRect(10, 10, 800, 600) << QList<QRect>{} << QRect(10, 10, 800, 600);
}

void TestWindowMemory::placedOnTheScreens()
{
    QFETCH(QRect, saved);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, placed);
    QCOMPARE(WindowMemory::placeOnScreens(saved, screens, QSize(540, 560)), placed);
}

void TestWindowMemory::sizeAndPositionComeBackAtTheNextStart()
{
    // Larger than the 540×560 minimum used above and different from the default 1100×760, so
    // finding it again cannot be chance.
    const QRect chosen(30, 20, 620, 570);
    {
        // The block ends the first run: the app is destroyed before the file is read and the next
        // one starts.
        WindowFixture w;
        QQuickWindow* window = w.app.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->setGeometry(chosen);
        // The window system may apply a geometry later than it is set, so the window is closed
        // only once it has arrived.
        QTRY_COMPARE(window->geometry(), chosen);
        closeWindow(window);
    }
    // Through the file itself.
    QSettings stored(file(), QSettings::IniFormat);
    QCOMPARE(stored.value(AppSettings::windowGeometryKey).toRect(), chosen);
    QCOMPARE(stored.value(AppSettings::windowMaximizedKey).toBool(), false);

    restart();
    WindowFixture again;
    QVERIFY(QTest::qWaitForWindowExposed(again.app.window()));
    QCOMPARE(again.app.window()->geometry(), chosen);
    QCOMPARE(again.app.window()->windowStates() & Qt::WindowMaximized, Qt::WindowStates());
}

void TestWindowMemory::maximisedComesBackWithItsOwnSize()
{
    const QRect normal(30, 20, 620, 570);
    {
        WindowFixture w;
        QQuickWindow* window = w.app.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->setGeometry(normal);
        QTRY_COMPARE(window->geometry(), normal);
        // The memory must have noted the normal geometry before the window is maximised, because
        // afterwards the window no longer shows it.
        QTRY_COMPARE(w.app.windowMemory().current().geometry, normal);
        window->showMaximized();
        QTRY_VERIFY(window->windowStates() & Qt::WindowMaximized);
        // The size to go back to is the one before maximising, not the screen's.
        QTRY_VERIFY2(w.app.windowMemory().current() == (AppSettings::WindowState{normal, true}),
                     qPrintable(QStringLiteral("stored %1,%2 %3×%4, maximised %5")
                                    .arg(w.app.windowMemory().current().geometry.x())
                                    .arg(w.app.windowMemory().current().geometry.y())
                                    .arg(w.app.windowMemory().current().geometry.width())
                                    .arg(w.app.windowMemory().current().geometry.height())
                                    .arg(w.app.windowMemory().current().maximized)));
        closeWindow(window);
    }
    QCOMPARE(AppSettings::windowState(), (AppSettings::WindowState{normal, true}));

    restart();
    WindowFixture again;
    QQuickWindow* window = again.app.window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(window->windowStates() & Qt::WindowMaximized);
    // The size to go back to stays the one it had, for the next close to store again.
    QCOMPARE(again.app.windowMemory().current(), (AppSettings::WindowState{normal, true}));
}

void TestWindowMemory::nothingStoredKeepsTheDefaultSize()
{
    WindowFixture w;
    QVERIFY(QTest::qWaitForWindowExposed(w.app.window()));
    QCOMPARE(w.app.window()->size(), QSize(1100, 760));
    // Opening the window stores nothing by itself, so the state is still absent while it is shown.
    QVERIFY(!AppSettings::windowState());
}

void TestWindowMemory::unreadableStateIsIgnored()
{
    {
        // QSettings writes its changes out at the latest when it is destroyed, so the block closes
        // before restart() reads the file.
        QSettings stored(file(), QSettings::IniFormat);
        // Plain words stand where a rectangle and a bool are expected. The state as a whole must
        // then count as absent, and the window takes its default size.
        stored.setValue(AppSettings::windowGeometryKey, QStringLiteral("kırık"));
        stored.setValue(AppSettings::windowMaximizedKey, QStringLiteral("evet"));
    }
    restart();
    QVERIFY(!AppSettings::windowState());
    WindowFixture w;
    QVERIFY(QTest::qWaitForWindowExposed(w.app.window()));
    QCOMPARE(w.app.window()->size(), QSize(1100, 760));
}

} // namespace tst_windowmemory

VELMOR_TEST_MAIN(tst_windowmemory::TestWindowMemory)
#include "tst_windowmemory.moc"
