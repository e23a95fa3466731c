// The notification list against the fake service: the load and its failures, the unread rule,
// read marks, the test notification, the age texts and the notes home's bell.
#include "TestContext.h"
#include "TestMain.h"
#include "app/Clock.h"
#include "base/Palette.h"
#include "model/NotificationRecords.h"
#include "screens/account/LoginScreen.h"
#include "screens/notes/HomeScreen.h"
#include "screens/notifications/NotificationListScreen.h"

#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_notificationlist {

namespace {

// Both the list screen and the home's bell count ask for this path. Answers set on it therefore
// reach whichever of the two sends the next GET.
const QByteArray listPath = TestContext::api("/notifications");
// 10 March 2026, 12:00 local time.
const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));

// Wraps the rows in a successful answer whose unread_count is 1 whatever the rows hold. The
// screen's own count can then be told apart from it: a list of three unread rows goes from 3 to 2
// after one mark, whatever the envelope says.
QByteArray listAnswer(const QByteArray& items)
{
    return R"({"success":true,"data":{"notifications":)" + items + R"(,"unread_count":1}})";
}

// One row for each form is_read can take: false, 0, missing, true and the text "false". The dates
// vary as well: minutes ago, hours ago, the day before, none, and a word that is no date. Exactly
// one row, id 7, is unread, so marking it brings the count from 1 to 0.
const QByteArray fiveKinds = R"([
    {"id":7,"title":"Okunmamış","message":"m1","type":"system","created_at":"2026-03-10 11:30:00","is_read":false},
    {"id":8,"title":"Sıfır","message":"m2","type":"feature","created_at":"2026-03-10 09:00:00","is_read":0},
    {"id":9,"title":"Eksik","type":"welcome","created_at":"2026-03-09 10:00:00"},
    {"id":10,"title":"Okundu","type":"test","is_read":true},
    {"id":11,"title":"Metin","type":"Welcome","created_at":"bugün","is_read":"false"}])";

// Holds one list screen on its own fake service, with the clock fixed and the first load already
// finished when the constructor returns. A test can thus check the outcome of that load straight
// away, whether it succeeded or failed.
struct Fixture {
    TestContext t;
    // Handed to the navigator and not deleted here. A test that closes the list must not use this
    // pointer afterwards; marksReachTheServiceAfterTheListCloses looks only at the service and the
    // messages from then on.
    NotificationListScreen* screen = nullptr;

    // Inside the constructor listAnswer is the parameter, the whole answer, and hides the function
    // of the same name. The clock, the time limit and the answer are set before the screen is
    // made, so its first load meets all three.
    explicit Fixture(const FakeAnswer& listAnswer)
    {
        Clock::setNowForTesting(now);
        // Two seconds, which the rows for a silent service expect to read as "2 saniye" in the
        // message. A change here has to be made in those rows too.
        t.http.setTimeLimitForTesting(2000);
        t.service.on("GET", listPath, listAnswer);
        screen = new NotificationListScreen(t.context(), QStringLiteral("PHPSESSID=abc"));
        t.navigator.push(screen);
        settle();
    }
    // The clock is set through a static call and would keep the fixed time for the tests that
    // follow, so it is given an empty time at the end.
    ~Fixture() { Clock::setNowForTesting({}); }

    // Waits for a load to end, not to begin: if the flag is not up yet it returns at once. After
    // an action that starts its load later, wait for isLoading() first, as
    // testNotificationReloadsBeforeItsMessage does. The 15 seconds leave room for the two-second
    // limit to run out.
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 15000); }

    QVariant value(int row, int role) const
    {
        return screen->notifications()->data(screen->notifications()->index(row), role);
    }
    // Reads one role from top to bottom, so a single comparison checks the values, their order and
    // the row count. The unread flag becomes "unread" or "read"; other roles are turned into text,
    // where a missing message gives "".
    QStringList column(int role) const
    {
        QStringList values;
        for (int row = 0; row < screen->notifications()->rowCount(); ++row)
            values.append(role == NotificationListModel::UnreadRole
                              ? (value(row, role).toBool() ? "unread" : "read")
                              : value(row, role).toString());
        return values;
    }
    // Compares the whole path, so a search for the list's path does not pick up
    // "/notifications/7/read". The requests keep the order in which the service recorded them.
    QList<RecordedRequest> requestsTo(const QByteArray& method, const QByteArray& path) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest& r : t.service.requests()) {
            if (r.method == method && r.path == path)
                found.append(r);
        }
        return found;
    }
};

// The session travels in the cookie given to the screen's constructor, with no Authorization
// header. The JSON content type is expected even though the GET, PUT and POST requests checked
// here have no body.
void verifySessionRequest(const RecordedRequest& request)
{
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(request.header("Cookie"), QByteArray("PHPSESSID=abc"));
    QVERIFY(!request.hasHeader("Authorization"));
    QVERIFY(request.body.isEmpty());
}

} // namespace

// Qt Test pairs each slot with the "_data" slot of the same name and runs it once per row. Tests
// that need a screen build their own context, so no answers, requests or messages pass from one
// row or test to the next.
class TestNotificationList : public QObject {
    Q_OBJECT
private slots:
    void loadShowsTheRowsWithTheUnreadRule();
    void everyFailedLoadKeepsTheListAndOffersARetry_data();
    void everyFailedLoadKeepsTheListAndOffersARetry();
    void successWithoutAListIsEmpty();
    void tapMarksOneReadAtOnceAndKeepsIt();
    void marksReachTheServiceAfterTheListCloses();
    void markAllKeepsTheMarksWhateverTheAnswer_data();
    void markAllKeepsTheMarksWhateverTheAnswer();
    void testNotificationReloadsBeforeItsMessage();
    void olderReloadAnsweringLateIsDropped();
    void failedTestNotificationAddsNothing_data();
    void failedTestNotificationAddsNothing();
    void ageTexts_data();
    void ageTexts();
    void iconsByType_data();
    void iconsByType();
    void homeBellOpensTheListAndReloadsTheCountOnClose_data();
    void homeBellOpensTheListAndReloadsTheCountOnClose();
};

void TestNotificationList::loadShowsTheRowsWithTheUnreadRule()
{
    Fixture f(FakeAnswer::json(200, listAnswer(fiveKinds)));
    // A single GET shows that opening the screen loads once.
    const QList<RecordedRequest> loads = f.requestsTo("GET", listPath);
    QCOMPARE(loads.size(), 1);
    verifySessionRequest(loads.first());

    QCOMPARE(f.column(NotificationListModel::TitleRole),
             QStringList({"Okunmamış", "Sıfır", "Eksik", "Okundu", "Metin"}));
    QCOMPARE(f.column(NotificationListModel::MessageRole), QStringList({"m1", "m2", "", "", ""}));
    // Only the boolean false is unread: 0, a missing value, true and the text "false" are read.
    QCOMPARE(f.column(NotificationListModel::UnreadRole),
             QStringList({"unread", "read", "read", "read", "read"}));
    QCOMPARE(f.screen->unreadCount(), 1);
    // Measured from noon on 10 March: 11:30 is 30 minutes back, 09:00 is three hours, and 10:00 on
    // 9 March is 26 hours, which gives "Dün". The fourth row has no date and the fifth has
    // "bugün", which cannot be read as one.
    QCOMPARE(f.column(NotificationListModel::AgeRole),
             QStringList({"30 dakika önce", "3 saat önce", "Dün", "Bilinmiyor", "Bilinmiyor"}));
    QVERIFY(f.t.messageTexts().isEmpty());
}

// The expected message may be a pattern: "*" stands for wording the test does not fix. With an
// HTTP error the status is shown and the body's own message is not ("Oturum yok" does not appear);
// with status 200 and success false, the service's message is used.
void TestNotificationList::everyFailedLoadKeepsTheListAndOffersARetry_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message");
    const QString unreadable = QStringLiteral("Bildirimler yüklenemedi: sunucunun yanıtı okunamadı");
    QTest::newRow("401") << FakeAnswer::json(401, R"({"success":false,"message":"Oturum yok"})")
                         << "Bildirimler yüklenemedi: HTTP Hatası: 401";
    QTest::newRow("500 html") << FakeAnswer::text(500, "<html>hata</html>", "text/html")
                              << "Bildirimler yüklenemedi: HTTP Hatası: 500";
    QTest::newRow("unreadable body") << FakeAnswer::json(200, R"({"success":tr)") << unreadable;
    QTest::newRow("html page with 200") << FakeAnswer::text(200, "<html></html>", "text/html") << unreadable;
    QTest::newRow("refused") << FakeAnswer::json(200, R"({"success":false,"message":"Hata"})")
                             << "Bildirimler yüklenemedi: Hata";
    QTest::newRow("refused, no message")
        << FakeAnswer::json(200, R"({"success":false})") << "Bildirimler yüklenemedi";
    // From here on the body is valid JSON of the wrong shape. Success has to be a boolean, so
    // neither its absence nor the text "true" passes, even with a well-formed empty list beside
    // it.
    QTest::newRow("success missing") << FakeAnswer::json(200, R"({"data":{"notifications":[]}})")
                                     << unreadable;
    QTest::newRow("success as text") << FakeAnswer::json(200,
                                                         R"({"success":"true","data":{"notifications":[]}})")
                                     << unreadable;
    QTest::newRow("data missing") << FakeAnswer::json(200, R"({"success":true})") << unreadable;
    QTest::newRow("data a list") << FakeAnswer::json(200, R"({"success":true,"data":[]})") << unreadable;
    // A list of the wrong type is a failure, while a list that is absent altogether counts as
    // empty; see successWithoutAListIsEmpty.
    QTest::newRow("notifications a map")
        << FakeAnswer::json(200, R"({"success":true,"data":{"notifications":{}}})") << unreadable;
    // One bad item fails the whole load: the valid first record is not shown alone.
    QTest::newRow("an item not a map")
        << FakeAnswer::json(200, listAnswer(R"([{"id":1,"type":"x"},5])")) << unreadable;
    QTest::newRow("body a list") << FakeAnswer::json(200, "[1,2]") << unreadable;
    QTest::newRow("connection dropped") << FakeAnswer::dropped() << "Bildirimler yüklenemedi: *";
    QTest::newRow("service silent past the limit")
        << FakeAnswer::never() << "Bildirimler yüklenemedi: Sunucu 2 saniye içinde yanıt vermedi.";
}

// Takes each failure through three stages: as the first load, then a retry that succeeds, then the
// same failure again over a filled list.
void TestNotificationList::everyFailedLoadKeepsTheListAndOffersARetry()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    // The message on show and the failure kept by the screen must have the same text, so both are
    // checked each time.
    const auto verifyFailure = [&](const Fixture& f) {
        QVERIFY(f.screen->loadFailure()->failed());
        const Message& shown = f.t.messages.current();
        QVERIFY2(matchesMessage(shown.text, message), qPrintable(shown.text));
        QCOMPARE(shown.actionText, QStringLiteral("Tekrar Dene"));
        QCOMPARE(f.screen->loadFailure()->text(), shown.text);
    };

    // Nothing loaded yet: nothing is shown in the list's place but the failure.
    Fixture f(answer);
    QCOMPARE(f.screen->notifications()->rowCount(), 0);
    QCOMPARE(f.screen->unreadCount(), 0);
    verifyFailure(f);

    // "Tekrar Dene" loads again.
    f.t.service.clearAnswers();
    // The failing answer has been removed just before, so the retry can only meet this one.
    f.t.service.on("GET", listPath, FakeAnswer::json(200, listAnswer(fiveKinds)));
    f.t.messages.triggerAction();
    // The retry raises the flag within the call. Without that, settle() would return before the
    // load had begun.
    QVERIFY(f.screen->isLoading());
    f.settle();
    QCOMPARE(f.screen->notifications()->rowCount(), 5);
    QVERIFY(!f.screen->loadFailure()->failed());

    // A failed reload keeps the list as it was, read marks included.
    f.screen->_markAsReadAt(0);
    f.t.service.clearAnswers();
    f.t.service.on("GET", listPath, answer);
    f.screen->_loadNotifications();
    f.settle();
    QCOMPARE(f.screen->notifications()->rowCount(), 5);
    // The loaded list had one unread row and its mark made that 0. A count of 1 here would mean
    // the failed reload had put the old state back.
    QCOMPARE(f.screen->unreadCount(), 0);
    verifyFailure(f);
}

// The answer claims three unread but has no list. The screen counts its own rows, so it shows 0,
// and a missing list is no failure: no message and no retry.
void TestNotificationList::successWithoutAListIsEmpty()
{
    Fixture f(FakeAnswer::json(200, R"({"success":true,"data":{"unread_count":3}})"));
    QCOMPARE(f.screen->notifications()->rowCount(), 0);
    QCOMPARE(f.screen->unreadCount(), 0);
    QVERIFY(!f.screen->loadFailure()->failed());
    QVERIFY(f.t.messageTexts().isEmpty());
}

void TestNotificationList::tapMarksOneReadAtOnceAndKeepsIt()
{
    // Two records share id 7 on purpose, to show which of them a mark by id changes. The PUT for
    // id 7 fails and the one for id 12 succeeds.
    Fixture f(FakeAnswer::json(200, listAnswer(R"([
        {"id":7,"title":"a","type":"system","is_read":false},
        {"id":7,"title":"b","type":"system","is_read":false},
        {"id":12,"title":"c","type":"system","is_read":false}])")));
    f.t.service.on("PUT", TestContext::api("/notifications/7/read"),
                   FakeAnswer::json(500, R"({"success":false})"));
    f.t.service.on("PUT", TestContext::api("/notifications/12/read"),
                   FakeAnswer::json(200, R"({"success":true})"));

    f.screen->_markAsReadAt(1); // the second row carries id 7: the first record with that id is marked
    // Checked without waiting, so the mark has to show before the service can answer. The request
    // itself is waited for below.
    QCOMPARE(f.column(NotificationListModel::UnreadRole), QStringList({"read", "unread", "unread"}));
    QCOMPARE(f.screen->unreadCount(), 2);
    QTRY_COMPARE(f.requestsTo("PUT", TestContext::api("/notifications/7/read")).size(), 1);
    verifySessionRequest(f.requestsTo("PUT", TestContext::api("/notifications/7/read")).first());

    // A failed mark is not undone; a read row sends its mark again.
    f.screen->_markAsRead(7);
    QTRY_COMPARE(f.requestsTo("PUT", TestContext::api("/notifications/7/read")).size(), 2);
    // The second mark for id 7 again finds the first record, which is already read, so the
    // duplicate in the middle row stays unread.
    QCOMPARE(f.column(NotificationListModel::UnreadRole), QStringList({"read", "unread", "unread"}));

    f.screen->_markAsRead(99); // no such record: nothing changes locally, the request still goes
    QTRY_COMPARE(f.requestsTo("PUT", TestContext::api("/notifications/99/read")).size(), 1);
    f.screen->_markAsReadAt(2);
    QTRY_COMPARE(f.requestsTo("PUT", TestContext::api("/notifications/12/read")).size(), 1);
    // The one still counted is that duplicate; the third row, id 12, has just been marked, taking
    // the count from 2 to 1.
    QCOMPARE(f.screen->unreadCount(), 1);
    f.screen->_markAsReadAt(17); // past the end
    QVERIFY(f.t.messageTexts().isEmpty());
}

// The list closes in the same breath as the marks are made, before their answers can be handled.
// Both requests must still arrive.
void TestNotificationList::marksReachTheServiceAfterTheListCloses()
{
    Fixture f(FakeAnswer::json(200, listAnswer(fiveKinds)));
    f.t.service.on("PUT", TestContext::api("/notifications/read-all"),
                   FakeAnswer::json(200, R"({"success":true})"));
    f.screen->_markAsReadAt(0);
    f.screen->_markAllAsRead();
    f.screen->_close();
    QTRY_COMPARE(f.requestsTo("PUT", TestContext::api("/notifications/7/read")).size(), 1);
    QTRY_COMPARE(f.requestsTo("PUT", TestContext::api("/notifications/read-all")).size(), 1);
    // That no message comes cannot be waited for as an event, so the test gives the answers a
    // fixed time to arrive before it looks.
    QTest::qWait(200);
    QVERIFY(f.t.messageTexts().isEmpty()); // the closed list's answer shows nothing
}

// An empty list of messages means that the failure is passed over in silence: only success is
// announced.
void TestNotificationList::markAllKeepsTheMarksWhateverTheAnswer_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("200") << FakeAnswer::json(200, R"({"success":true})")
                         << QStringList{"Tüm bildirimler okundu olarak işaretlendi"};
    QTest::newRow("500") << FakeAnswer::json(500, R"({"success":false})") << QStringList{};
    QTest::newRow("dropped") << FakeAnswer::dropped() << QStringList{};
}

void TestNotificationList::markAllKeepsTheMarksWhateverTheAnswer()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QStringList, messages);
    Fixture f(FakeAnswer::json(200, listAnswer(fiveKinds)));
    f.t.service.on("PUT", TestContext::api("/notifications/read-all"), answer);
    f.screen->_markAllAsRead();
    QCOMPARE(f.screen->unreadCount(), 0);
    // Five copies of "read", one for each row of fiveKinds.
    QCOMPARE(f.column(NotificationListModel::UnreadRole), QStringList(5, "read"));
    const auto markAll = TestContext::api("/notifications/read-all");
    if (QTest::currentDataTag() == QByteArray("dropped")) {
        // Qt's transport sends an idempotent request again when a reused connection closes
        // without an answer: once or more, each one the same.
        QTRY_VERIFY(!f.requestsTo("PUT", markAll).isEmpty());
        QTest::qWait(200);
        for (const auto& request : f.requestsTo("PUT", markAll))
            verifySessionRequest(request);
    } else {
        QTRY_COMPARE(f.requestsTo("PUT", markAll).size(), 1);
        verifySessionRequest(f.requestsTo("PUT", markAll).first());
    }
    if (!messages.isEmpty()) {
        QTRY_COMPARE(f.t.messageTexts(), messages);
        QCOMPARE(f.t.messages.requested().first().color, palette::success);
    } else {
        QTest::qWait(200);
        QVERIFY(f.t.messageTexts().isEmpty());
    }
    // Checked again now that the answer has had time to arrive: a failed request must not bring
    // the unread mark back.
    QCOMPARE(f.screen->unreadCount(), 0);
}

void TestNotificationList::testNotificationReloadsBeforeItsMessage()
{
    Fixture f(FakeAnswer::json(200, listAnswer("[]")));
    // Drops the empty list served to the first load, so that the reload can only get the new
    // notification.
    f.t.service.clearAnswers();
    f.t.service.on("POST", TestContext::api("/notifications/test"),
                   FakeAnswer::json(200, R"({"success":true,"message":"ok"})"));
    // The delay of 300 ms holds the reload open long enough for the test to see the busy flag up
    // and the message still absent. An immediate answer could finish between two looks at the
    // flag.
    f.t.service.on(
        "GET", listPath,
        FakeAnswer::json(200,
                         listAnswer(R"([{"id":40,"title":"Test bildirimi","type":"test","is_read":false}])"))
            .after(300));
    f.screen->_sendTestNotification();
    QVERIFY(!f.screen->isLoading()); // the test request itself leaves the busy flag alone
    QTRY_VERIFY(f.screen->isLoading());
    QVERIFY(f.t.messageTexts().isEmpty()); // the message waits for the reload
    f.settle();
    QCOMPARE(f.column(NotificationListModel::TitleRole), QStringList{"Test bildirimi"});
    QTRY_COMPARE(f.t.messageTexts(), QStringList{"Test bildirimi oluşturuldu!"});
    const Message& shown = f.t.messages.requested().first();
    QCOMPARE(shown.color, palette::success);
    QCOMPARE(shown.durationMs, 3000);
    QVERIFY(shown.floating);
    QCOMPARE(shown.icon, QStringLiteral("notifications_active"));
    verifySessionRequest(f.requestsTo("POST", TestContext::api("/notifications/test")).first());
}

// Two test notifications pressed in a row: each reload asks for the list, and the older reload's
// late answer (without the second notification) does not replace the newer list; each press still
// gets its message.
void TestNotificationList::olderReloadAnsweringLateIsDropped()
{
    // The answers are given out in the order they are added: the first reload gets the slow one of
    // 900 ms, the second gets the immediate one, so the newer list arrives first.
    Fixture f(FakeAnswer::json(200, listAnswer("[]")));
    f.t.service.clearAnswers();
    f.t.service.on("POST", TestContext::api("/notifications/test"),
                   FakeAnswer::json(200, R"({"success":true,"message":"ok"})"));
    f.t.service.on(
        "GET", listPath,
        FakeAnswer::json(200, listAnswer(R"([{"id":40,"title":"Birinci","type":"test"}])")).after(900));
    f.t.service.on("GET", listPath,
                   FakeAnswer::json(200, listAnswer(R"([{"id":41,"title":"İkinci","type":"test"},
                                                        {"id":40,"title":"Birinci","type":"test"}])")));
    // Keeps the titles shown each time loading ends. The single entry expected below means that
    // the flag fell once, with the newer list already in place.
    QList<QStringList> shownWhenLoadingEnded;
    connect(f.screen, &NotificationListScreen::isLoadingChanged, this, [&] {
        if (!f.screen->isLoading())
            shownWhenLoadingEnded.append(f.column(NotificationListModel::TitleRole));
    });
    f.screen->_sendTestNotification();
    // The first reload must have reached the service before the second press, or the slow answer
    // would not be certain to go to the older one.
    QTRY_COMPARE(f.requestsTo("GET", listPath).size(), 1);
    f.screen->_sendTestNotification();
    QTRY_COMPARE(f.t.messageTexts().size(), 2);
    QCOMPARE(f.t.messageTexts(), (QStringList{"Test bildirimi oluşturuldu!", "Test bildirimi oluşturuldu!"}));
    QCOMPARE(shownWhenLoadingEnded, (QList<QStringList>{{"İkinci", "Birinci"}}));
    QCOMPARE(f.column(NotificationListModel::TitleRole), (QStringList{"İkinci", "Birinci"}));
    QVERIFY(!f.screen->loadFailure()->failed());
}

// The description is only the part after "API: " in the message. The first row's body says success
// true under status 500, so the status alone must be enough to fail it.
void TestNotificationList::failedTestNotificationAddsNothing_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("description");
    QTest::newRow("500") << FakeAnswer::json(500, R"({"success":true})") << "Exception: HTTP Error: 500";
    QTest::newRow("refused") << FakeAnswer::json(200, R"({"success":false,"message":"Kota doldu"})")
                             << "Exception: API Error: Kota doldu";
    QTest::newRow("success missing") << FakeAnswer::json(200, R"({"message":"x"})") << "Exception: *";
    QTest::newRow("unreadable") << FakeAnswer::text(200, "<html>", "text/html") << "Exception: *";
    // A transport failure is told in the client's own Turkish words.
    QTest::newRow("dropped") << FakeAnswer::dropped() << "Sunucu*";
    QTest::newRow("service silent past the limit")
        << FakeAnswer::never() << "Sunucu 2 saniye içinde yanıt vermedi.";
}

void TestNotificationList::failedTestNotificationAddsNothing()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, description);
    Fixture f(
        FakeAnswer::json(200, listAnswer(R"([{"id":3,"title":"Eski","type":"system","is_read":true}])")));
    f.t.service.on("POST", TestContext::api("/notifications/test"), answer);
    // Pressed twice to show that a failure does not block the next try and that each press gets
    // its own message. The wait of 10 seconds is well above the two-second limit, which the silent
    // service uses up on each press.
    for (int press = 1; press <= 2; ++press) {
        f.screen->_sendTestNotification();
        QTRY_COMPARE_WITH_TIMEOUT(f.t.messages.requested().size(), press, 10000);
    }
    QCOMPARE(f.column(NotificationListModel::TitleRole), QStringList{"Eski"});
    QCOMPARE(f.screen->unreadCount(), 0);
    for (const Message& shown : f.t.messages.requested()) {
        QVERIFY2(matchesMessage(shown.text, "Test bildirimi oluşturulamadı - API: " + description),
                 qPrintable(shown.text));
        QVERIFY(!shown.text.contains(QLatin1String("Local")));
        QCOMPARE(shown.color, palette::warning);
        QCOMPARE(shown.durationMs, 4000);
        QCOMPARE(shown.icon, QStringLiteral("warning"));
        QVERIFY(shown.floating);
    }
    // The one GET is the fixture's first load.
    QCOMPARE(f.requestsTo("GET", listPath).size(), 1); // no reload after a failure
}

// Ages below 48 hours go by the time elapsed, not by the calendar, and are rounded down. From two
// days on, the date is shown as day/month/year.
void TestNotificationList::ageTexts_data()
{
    QTest::addColumn<QString>("createdAt"); // "-" for a missing value
    QTest::addColumn<QString>("expected");
    // Writes a local time with no zone. A negative argument gives a time ahead: ago(-600) is
    // 12:10.
    const auto ago = [](qint64 seconds) { return now.addSecs(-seconds).toString(Qt::ISODate); };
    QTest::newRow("missing") << "-"
                             << "Bilinmiyor";
    QTest::newRow("unreadable") << "dün"
                                << "Bilinmiyor";
    // A day that does not exist is treated as unreadable and is not carried over into March.
    QTest::newRow("impossible date") << "2026-02-30 10:00:00"
                                     << "Bilinmiyor";
    QTest::newRow("now") << ago(0) << "0 dakika önce";
    QTest::newRow("59 seconds") << ago(59) << "0 dakika önce";
    // 3599 seconds, one short of an hour, still gives 59 minutes.
    QTest::newRow("59 minutes") << ago(59 * 60 + 59) << "59 dakika önce";
    QTest::newRow("60 minutes") << ago(3600) << "1 saat önce";
    QTest::newRow("23 hours 59 minutes") << ago(24 * 3600 - 60) << "23 saat önce";
    QTest::newRow("24 hours") << ago(24 * 3600) << "Dün";
    // 47 hours before noon on 10 March is 13:00 on 8 March, two calendar days back, and still
    // "Dün". One hour more gives the date, 8/3/2026.
    QTest::newRow("47 hours") << ago(47 * 3600) << "Dün";
    QTest::newRow("48 hours") << ago(48 * 3600) << "8/3/2026";
    QTest::newRow("long ago, no leading zeros") << "2024-03-05 09:00:00"
                                                << "5/3/2024";
    QTest::newRow("date only") << "2025-12-01"
                               << "1/12/2025";
    QTest::newRow("ahead of the clock") << ago(-600) << "0 dakika önce";
    // The text is in UTC and says so, so it must be converted before it is compared. Read as local
    // time, it would be off by the machine's distance from UTC.
    QTest::newRow("with a zone") << now.toUTC().addSecs(-7200).toString(Qt::ISODate) << "2 saat önce";
}

// "-" stands for no value at all, which a text column cannot hold. The time is passed in as an
// argument, so this test needs neither the fixture nor the fixed clock.
void TestNotificationList::ageTexts()
{
    QFETCH(QString, createdAt);
    QFETCH(QString, expected);
    QCOMPARE(
        notifications::formatDate(createdAt == "-" ? std::nullopt : std::optional<QString>(createdAt), now),
        expected);
}

// The type is compared exactly, so "Welcome" with a capital gets the same general icon and colour
// as an unknown or empty type.
void TestNotificationList::iconsByType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QColor>("color");
    QTest::newRow("welcome") << "welcome"
                             << "celebration" << QColor(0xFB, 0xBF, 0x24);
    QTest::newRow("feature") << "feature"
                             << "new_releases" << QColor(0x8B, 0x5C, 0xF6);
    QTest::newRow("system") << "system"
                            << "info" << QColor(0x06, 0xB6, 0xD4);
    QTest::newRow("test") << "test"
                          << "notifications_active" << QColor(0x10, 0xB9, 0x81);
    QTest::newRow("case-sensitive") << "Welcome"
                                    << "notifications" << QColor(0x66, 0x7E, 0xEA);
    QTest::newRow("other") << "payment"
                           << "notifications" << QColor(0x66, 0x7E, 0xEA);
    QTest::newRow("empty") << ""
                           << "notifications" << QColor(0x66, 0x7E, 0xEA);
}

void TestNotificationList::iconsByType()
{
    QFETCH(QString, type);
    QFETCH(QString, icon);
    QFETCH(QColor, color);
    QCOMPARE(notifications::notificationIcon(type).icon, icon);
    QCOMPARE(notifications::notificationIcon(type).color, color);
}

void TestNotificationList::homeBellOpensTheListAndReloadsTheCountOnClose_data()
{
    // Marking all read, then closing before the mark has been answered.
    QTest::addColumn<bool>("markAllFirst");
    QTest::newRow("closed at once") << false;
    QTest::newRow("closed while a mark is on its way") << true;
}

// The home takes its count from the answer's unread_count, not from the rows, which are empty
// throughout. The test follows that count from 3, through the opening and closing of the list, to
// 0.
void TestNotificationList::homeBellOpensTheListAndReloadsTheCountOnClose()
{
    QFETCH(bool, markAllFirst);
    TestContext t;
    t.service.on("GET", TestContext::api("/notes"),
                 FakeAnswer::json(200, R"({"success":true,"data":{"notes":[]}})"));
    t.service.on("GET", listPath,
                 FakeAnswer::json(200, R"({"success":true,"data":{"unread_count":3,"notifications":[]}})"));
    t.navigator.push(new LoginScreen(t.context()));
    auto* home = new HomeScreen(t.context(), QStringLiteral("PHPSESSID=abc"), QStringLiteral("ayse"));
    // One minute, longer than the test should take, so the welcome does not come up in the middle
    // of it.
    home->setWelcomeDelayForTesting(60000);
    t.navigator.replace(t.navigator.top(), home);
    QTRY_COMPARE(home->unreadCount(), 3);

    // Added once the home has its 3, so the list's own load already gets the 0. The home must go
    // on showing 3 all the same.
    t.service.on("GET", listPath,
                 FakeAnswer::json(200, R"({"success":true,"data":{"unread_count":0,"notifications":[]}})"));
    home->_openNotifications();
    auto* list = qobject_cast<NotificationListScreen*>(t.navigator.top());
    QVERIFY(list);
    QTRY_VERIFY(!list->isLoading());
    QCOMPARE(home->unreadCount(), 3); // not before the list closes
    // For each GET that arrives, the number of changes still under way at that moment.
    QList<int> changesAtCount;
    if (markAllFirst) {
        // The answer takes 500 ms, so the mark is still under way when the list closes.
        t.service.on("PUT", TestContext::api("/notifications/read-all"),
                     FakeAnswer::json(200, R"({"success":true})").after(500));
        list->_markAllAsRead();
        // The request must have arrived before the answers are cleared, or it would find no answer
        // of its own.
        QTRY_COMPARE(t.service.requestCount("PUT", TestContext::api("/notifications/read-all")), 1);
        // Asked for before the mark is stored, the count still holds the three.
        t.service.clearAnswers();
        t.service.on(
            "GET", listPath,
            FakeAnswer::json(200, R"({"success":true,"data":{"unread_count":3,"notifications":[]}})"));
        t.service.on(
            "GET", listPath,
            FakeAnswer::json(200, R"({"success":true,"data":{"unread_count":0,"notifications":[]}})"));
    }
    // Connected after the list's load has ended, so only the GETs sent from the closing onwards
    // are noted. With a mark on its way the first is noted as 1 and answered with 3, the second as
    // 0 and answered with 0.
    connect(&t.service, &FakeService::requestReceived, this, [&] {
        if (t.service.lastRequest().method == "GET")
            changesAtCount.append(t.http.ledger().underWay());
    });
    list->_close();
    QCOMPARE(t.navigator.top(), home);
    QTRY_COMPARE(home->unreadCount(), 0);
    // Leaves time for a surplus request, which would add an entry to changesAtCount, or for a late
    // answer that would change the count.
    QTest::qWait(100);
    QCOMPARE(home->unreadCount(), 0);
    // Once the marks have been answered, the count is asked for (again, when they were on their
    // way as the list closed).
    QCOMPARE(changesAtCount, markAllFirst ? (QList<int>{1, 0}) : (QList<int>{0}));
}

} // namespace tst_notificationlist

// The test class is declared in this .cpp with Q_OBJECT, so the generated moc code has to be
// included here; without it the class would not link.
VELMOR_TEST_MAIN(tst_notificationlist::TestNotificationList)
#include "tst_notificationlist.moc"
