// Closing the window while changes are on their way: the window stays until they are saved, says
// that it is saving, and asks only when a change failed or did not end in time. Changes that
// nothing would save (the editor with auto-save off) are asked about first.
#include "QmlProbe.h"
#include "TestContext.h"
#include "TestMain.h"
#include "WindowFixture.h"
#include "app/ConfirmDialog.h"
#include "app/Routes.h"
#include "prefs/AppSettings.h"
#include "screens/notes/NoteDetailScreen.h"

#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_closing {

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
    // The body of the last save (other requests, such as the categories, may arrive after it).
    QByteArray lastSaveBody() const
    {
        const QList<RecordedRequest> all = service.requests();
        const auto last = std::find_if(all.rbegin(), all.rend(),
                                       [](const RecordedRequest& r) { return r.method == "PUT"; });
        return last == all.rend() ? QByteArray() : last->body;
    }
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
    void keysWhileWaitingGoNowhere();
    void failedOrEndlessSaveAsksBeforeQuitting_data();
    void failedOrEndlessSaveAsksBeforeQuitting();
    void unsavedEditorAsksBeforeClosing_data();
    void unsavedEditorAsksBeforeClosing();

private:
    QTemporaryDir m_settings;
};

void TestClosing::nothingPendingClosesAtOnce()
{
    WindowFixture w;
    QVERIFY(QTest::qWaitForWindowExposed(w.app.window()));
    w.app.window()->close();
    QTRY_VERIFY(!w.app.window()->isVisible());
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
    qmlprobe::screenshot(w.window(), QStringLiteral("closing-saving"));
    QTRY_COMPARE(w.requestsTo("PUT", "/notes/7"), 1);
    QVERIFY(w.lastSaveBody().contains("Kapanmadan hemen önce yazılan metin"));
    QTRY_VERIFY(!w.window()->isVisible());
    QVERIFY(!w.app.closeGuard().waiting());
    QCOMPARE(w.requestsTo("PUT", "/notes/7"), 1);
}

void TestClosing::keysWhileWaitingGoNowhere()
{
    Editor w(FakeAnswer::json(200, R"({"success":true})").after(1500));
    QVERIFY(QTest::qWaitForWindowExposed(w.window()));
    QVERIFY(w.activate());
    w.close();
    QTRY_VERIFY(w.app.closeGuard().waiting());
    // Typing, leaving keys and shortcuts: the overlay takes them all, the editor gets none.
    for (const QChar c : QStringLiteral("kayıp"))
        QTest::sendKeyEvent(QTest::Click, w.window(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(w.window(), Qt::Key_Escape);
    QTest::keyClick(w.window(), Qt::Key_Left, Qt::AltModifier);
    QTest::keyClick(w.window(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w.screen->bodyText(), QStringLiteral("Kapanmadan hemen önce yazılan metin"));
    QCOMPARE(w.app.navigator().top(), w.screen.data());
    QVERIFY(w.app.navigator().dialogs().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!w.window()->isVisible(), 10000);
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
    qmlprobe::screenshot(w.window(), QStringLiteral("closing-failed"));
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

void TestClosing::unsavedEditorAsksBeforeClosing_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    // 2 saves, 1 leaves without saving, 0 stays.
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("putsSent");
    QTest::addColumn<bool>("closed");
    const FakeAnswer saved = FakeAnswer::json(200, R"({"success":true})").after(200);
    QTest::newRow("save, then close") << saved << 2 << 1 << true;
    QTest::newRow("save refused: asks to quit anyway")
        << FakeAnswer::json(200, R"({"success":false,"message":"Kota doldu"})") << 2 << 1 << false;
    QTest::newRow("close without saving") << saved << 1 << 0 << true;
    QTest::newRow("stay") << saved << 0 << 0 << false;
}

void TestClosing::unsavedEditorAsksBeforeClosing()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(int, choice);
    QFETCH(int, putsSent);
    QFETCH(bool, closed);
    AppSettings::setAutoSave(false);
    Editor w(answer);
    QVERIFY(QTest::qWaitForWindowExposed(w.window()));
    w.close();
    QTRY_VERIFY(w.question());
    QCOMPARE(w.question()->title(), QStringLiteral("Kaydedilmemiş değişiklikler"));
    QVERIFY(w.window()->isVisible());
    QCOMPARE(w.requestsTo("PUT", "/notes/7"), 0);
    qmlprobe::screenshot(w.window(), QStringLiteral("closing-unsaved-question"));

    if (choice == 1)
        w.question()->choose(ConfirmDialog::Choice::Other);
    else
        w.question()->requestClose(choice == 2);
    if (closed) {
        QTRY_VERIFY(!w.window()->isVisible());
    } else if (putsSent > 0) {
        // The save was refused: the window says so instead of dropping the text.
        QTRY_VERIFY(w.question() && w.question()->title() == QStringLiteral("Değişiklikler kaydedilemedi"));
        QVERIFY(w.window()->isVisible());
    } else {
        QTRY_VERIFY(!w.question());
        QVERIFY(w.window()->isVisible());
        QCOMPARE(w.screen->bodyText(), QStringLiteral("Kapanmadan hemen önce yazılan metin"));
    }
    QCOMPARE(w.requestsTo("PUT", "/notes/7"), putsSent);
    if (putsSent > 0)
        QVERIFY(w.lastSaveBody().startsWith(
            R"({"title":"Başlık","content":"Kapanmadan hemen önce yazılan metin","category_id":null)"));
}

} // namespace tst_closing

VELMOR_TEST_MAIN(tst_closing::TestClosing)

#include "tst_closing.moc"
