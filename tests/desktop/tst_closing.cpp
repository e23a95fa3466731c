// Closing the window while changes are on their way: the window stays until they are saved, says
// that it is saving, and asks only when a change failed or did not end in time.
#include "TestMain.h"
#include "TestContext.h"
#include "WindowFixture.h"
#include "app/ConfirmDialog.h"
#include "app/Routes.h"
#include "prefs/AppSettings.h"
#include "screens/notes/NoteDetailScreen.h"

#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray notePath = TestContext::api("/notes/7");

struct Editor : WindowFixture {
    QPointer<NoteDetailScreen> screen;

    explicit Editor(const FakeAnswer& saveAnswer)
        : WindowFixture([saveAnswer](FakeService& service) { service.on("PUT", notePath, saveAnswer); })
    {
        RouteArgs args;
        args.sessionCookie = QStringLiteral("PHPSESSID=abc");
        args.note = std::make_shared<Json>(Json::parse(R"({"id":7,"title":"Başlık","content":"Gövde"})"));
        screen = qobject_cast<NoteDetailScreen*>(routes::create(routes::noteDetail, app.context(), args));
        app.navigator().clearAndShow(screen);
        screen->_startEditing();
        // Typed half a second before the window is closed: the auto-save is due, not sent.
        screen->setBodyText(QStringLiteral("Kapanmadan hemen önce yazılan metin"));
    }

    QQuickWindow* window() { return app.window(); }
    // The window's close button.
    void close() { window()->close(); }
    ConfirmDialog* question()
    {
        const QList<Screen*> dialogs = app.navigator().dialogs();
        return dialogs.isEmpty() ? nullptr : qobject_cast<ConfirmDialog*>(dialogs.last());
    }
};

} // namespace

class TestClosing : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_settings.isValid());
        QVERIFY(AppSettings::init(m_settings.filePath(QStringLiteral("settings.ini"))));
        AppSettings::setAutoSave(true);
    }

    void nothingPendingClosesAtOnce();
    void dueAutoSaveIsSentAndWaitedFor();
    void failedOrEndlessSaveAsksBeforeQuitting_data();
    void failedOrEndlessSaveAsksBeforeQuitting();

private:
    QTemporaryDir m_settings;
};

void TestClosing::nothingPendingClosesAtOnce()
{
    WindowFixture w;
    QVERIFY(QTest::qWaitForWindowExposed(w.app.window()));
    w.app.window()->close();
    QVERIFY(!w.app.window()->isVisible());
    QCOMPARE(w.service.requestCount(), 0);
}

void TestClosing::dueAutoSaveIsSentAndWaitedFor()
{
    Editor w(FakeAnswer::json(200, R"({"success":true})").after(400));
    QVERIFY(QTest::qWaitForWindowExposed(w.window()));
    w.close();
    // The window stays and says that it is saving until the service has the text.
    QVERIFY(w.window()->isVisible());
    QVERIFY(w.app.closeGuard().waiting());
    QTRY_COMPARE(w.requestsTo("PUT", "/notes/7"), 1);
    QVERIFY(w.service.lastRequest().body.contains("Kapanmadan hemen önce yazılan metin"));
    QTRY_VERIFY(!w.window()->isVisible());
    QVERIFY(!w.app.closeGuard().waiting());
    QCOMPARE(w.requestsTo("PUT", "/notes/7"), 1);
}

void TestClosing::failedOrEndlessSaveAsksBeforeQuitting_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<bool>("quitAnyway");
    QTest::newRow("refused, quit anyway") << FakeAnswer::json(500, "{}") << true;
    QTest::newRow("dropped, stay") << FakeAnswer::dropped() << false;
    QTest::newRow("frozen service, quit anyway") << FakeAnswer::never() << true;
}

void TestClosing::failedOrEndlessSaveAsksBeforeQuitting()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(bool, quitAnyway);
    Editor w(answer);
    w.app.closeGuard().setWaitLimitForTesting(500);
    QVERIFY(QTest::qWaitForWindowExposed(w.window()));
    w.close();
    QTRY_VERIFY(w.question());
    QCOMPARE(w.question()->title(), QStringLiteral("Değişiklikler kaydedilemedi"));
    QVERIFY(!w.app.closeGuard().waiting());
    QVERIFY(w.window()->isVisible());
    QCOMPARE(w.requestsTo("PUT", "/notes/7"), 1);

    w.question()->requestClose(quitAnyway);
    if (quitAnyway) {
        QTRY_VERIFY(!w.window()->isVisible());
        return;
    }
    // Staying keeps the editor and its text; a later close tries to save it again.
    QTRY_VERIFY(!w.question());
    QVERIFY(w.window()->isVisible());
    QCOMPARE(w.screen->bodyText(), QStringLiteral("Kapanmadan hemen önce yazılan metin"));
    w.close();
    QTRY_VERIFY(w.question());
    QCOMPARE(w.requestsTo("PUT", "/notes/7"), 2);
}

VELMOR_TEST_MAIN(TestClosing)

#include "tst_closing.moc"
