// The profile screen against the fake service: the strict load, what it shows from a full, a
// partial and a missing profile, the account information it hands on, and its way out.
#include "TestContext.h"
#include "TestMain.h"
#include "app/Clock.h"
#include "app/Routes.h"
#include "base/Palette.h"
#include "prefs/AppSettings.h"
#include "screens/account/LoginScreen.h"
#include "screens/plans/PendingPaymentsDialog.h"
#include "screens/plans/PlanSelectionScreen.h"
#include "screens/profile/AccountInfoScreen.h"
#include "screens/profile/ProfileScreen.h"
#include "screens/profile/SettingsScreen.h"

#include <QTemporaryDir>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_profilescreen {

namespace {

const QByteArray profilePath = TestContext::api("/profile");
const QByteArray pendingPath = "/api/mobile/payment/pending";
// Chosen against the sample's end date, 14 March 08:00: that is 3 days and 20 hours away, shown as
// "3 gün kaldı" because only whole days count.
const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));

// The values sit on purposeful edges: 448 of 500 notes is 89.6 %, which rounds to 90, and the
// unlimited_storage feature stands beside a numeric quota of 1024 MB that it has to override.
const QByteArray premiumProfile = R"({"success":true,"data":{
    "user":{"id":42,"username":"ayşe","email":"ayse@example.org","subscription_type":"premium",
            "subscription_end_date":"2026-03-14 08:00:00","role":"user","is_active":1,"is_premium":true},
    "plan":{"name":"Premium","type":"premium","features":["file_attachments","unlimited_storage"],
            "max_notes":500,"max_storage_mb":1024,"storage_used_mb":12.5},
    "statistics":{"total_notes":448,"active_notes":400,"pinned_notes":3,"archived_notes":40,"deleted_notes":8},
    "subscription":{"plan_name":"Premium","status":"active","start_date":"2026-02-14","end_date":"2026-03-14","price":49.9},
    "storage":{"used_mb":12.5}}})";

// Puts a profile screen on top of a login screen and returns once its first load has ended, well
// or badly, so tests can read results at once. The fixture never deletes the screen it points to;
// it reaches it only while the navigator in the context holds it.
struct Fixture {
    TestContext t;
    ProfileScreen* profile = nullptr;

    // The pending payments answer defaults to an empty list, so tests that are not about payments
    // need not mention them.
    explicit Fixture(
        const FakeAnswer& answer, const QString& username = QStringLiteral("ayse"),
        const FakeAnswer& pending = FakeAnswer::json(200, R"({"success":true,"data":{"payments":[]}})"))
    {
        Clock::setNowForTesting(now);
        // Shortens the wait for a silent service to two seconds; the "2 saniye" in the expected
        // timeout message comes from this value, so the two change together.
        t.http.setTimeLimitForTesting(2000);
        // Both answers must be in place before the screen is pushed, because pushing it is what
        // starts the load.
        t.service.on("GET", profilePath, answer);
        t.service.on("GET", pendingPath, pending);
        t.navigator.push(new LoginScreen(t.context()));
        profile = new ProfileScreen(t.context(), QStringLiteral("PHPSESSID=abc"), username);
        t.navigator.push(profile);
        // The allowance is far above the two-second limit, since a dropped connection is tried
        // again by the network layer before the load gives up.
        QTRY_VERIFY_WITH_TIMEOUT(!profile->isLoading(), 15000);
    }
    // Replaces the fixed time with a null one, so the March date does not outlast the fixture and
    // reach a later test.
    ~Fixture() { Clock::setNowForTesting({}); }

    // Flattens each row to "label=value", so one list comparison covers labels, values and their
    // order.
    QStringList statistics() const
    {
        QStringList rows;
        for (const QVariant& row : profile->statistics())
            rows.append(row.toMap().value("label").toString() + "=" + row.toMap().value("value").toString());
        return rows;
    }
    // Writes each chip as its text followed by "+" when enabled and "-" when not, for example
    // "Dosya ekleme+".
    QStringList features() const
    {
        QStringList chips;
        for (const QVariant& chip : profile->features())
            chips.append(chip.toMap().value("text").toString() +
                         (chip.toMap().value("enabled").toBool() ? "+" : "-"));
        return chips;
    }
};

} // namespace

class TestProfileScreen : public QObject {
    Q_OBJECT
private slots:
    void loadShowsTheWholeProfile();
    void loadingFlagCoversTheFirstFrame();
    void everyFailedLoadLeavesIdentityAndOptions_data();
    void everyFailedLoadLeavesIdentityAndOptions();
    void partialProfileDrawsWithDefaults_data();
    void partialProfileDrawsWithDefaults();
    void avatarLetter_data();
    void avatarLetter();
    void optionsOpenTheirScreens();
    void planCardNamesPendingPayments();
    void pendingPaymentsForTheRunningPlanAreNotNeeded();
    void cardPaymentLeadsBackToTheNewPlan();
    void pendingPaymentsLoadFailuresShowNothing_data();
    void pendingPaymentsLoadFailuresShowNothing();
    void logoutClearsTheStackAndKeepsWhatIsStored();
};

void TestProfileScreen::loadShowsTheWholeProfile()
{
    Fixture f(FakeAnswer::json(200, premiumProfile));
    // The profile is asked for first: the pending payments request carries the user's id, which is
    // known only from the profile's answer.
    const RecordedRequest sent = f.t.service.requests().first();
    QCOMPARE(sent.method, QByteArray("GET"));
    QCOMPARE(sent.target, profilePath);
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(sent.header("Cookie"), QByteArray("PHPSESSID=abc"));
    QVERIFY(sent.body.isEmpty());

    QVERIFY(f.profile->hasProfile());
    // The name from the service, with its "ş", replaces the "ayse" the screen was constructed
    // with.
    QCOMPARE(f.profile->displayName(), QStringLiteral("ayşe"));
    QCOMPARE(f.profile->email(), QStringLiteral("ayse@example.org"));
    QCOMPARE(f.statistics(), QStringList({"Toplam Notlar=448", "Aktif Notlar=400", "Sabitlenmiş=3",
                                          "Arşivlenmiş=40", "Çöp Kutusu=8"}));
    QCOMPARE(f.profile->planName(), QStringLiteral("Premium"));
    QVERIFY(!f.profile->isFreePlan());
    QCOMPARE(f.profile->badgeText(), QStringLiteral("Premium Üye"));
    QCOMPARE(f.profile->notesText(), QStringLiteral("448 / 500"));
    // 448 / 500 is 89.6 %, rounded to 90, and at that share the figure is already drawn in the
    // error colour.
    QCOMPARE(f.profile->notesPercent(), 90);
    QCOMPARE(f.profile->notesColor(), palette::error);
    // The feature decides, not the number: with unlimited_storage present the quota of 1024 MB
    // does not appear in the text.
    QVERIFY(f.profile->storageUnlimited());
    QCOMPARE(f.profile->storageText(), QStringLiteral("12.5 MB / Sınırsız"));
    // The first chip is off because the features lack unlimited_notes; a chip that is off is still
    // listed. "Etiketleme" is on although the answer's features do not name it.
    QCOMPARE(f.features(), QStringList({"Sınırsız not-", "Sınırsız MB+", "Dosya ekleme+", "Etiketleme+"}));
    QCOMPARE(f.profile->planAction(), ProfileScreen::PlanAction::PremiumBox);
    QCOMPARE(f.profile->remainingTime(), QStringLiteral("3 gün kaldı"));
    QVERIFY(f.t.messageTexts().isEmpty());
}

// Nothing between the push and the second check runs the event loop, so the flag must be set by
// the push itself. Were it set later, the first frame could draw an empty profile instead of the
// loading state.
void TestProfileScreen::loadingFlagCoversTheFirstFrame()
{
    TestContext t;
    // The 200 ms delay keeps the answer from arriving before the flag has been looked at.
    t.service.on("GET", profilePath, FakeAnswer::json(200, premiumProfile).after(200));
    auto* profile = new ProfileScreen(t.context(), QStringLiteral("c"), QStringLiteral("u"));
    QVERIFY(!profile->isLoading());
    t.navigator.push(profile);
    QVERIFY(profile->isLoading());
    QTRY_VERIFY(!profile->isLoading());
    QVERIFY(profile->hasProfile());
    QCOMPARE(t.service.requestCount("GET", profilePath), 1); // loaded once, never again
}

// The table separates two kinds of failure: an answer that came but cannot be used leaves the
// screen quiet, while no answer at all brings a message with a retry. A "*" in the expected
// message stands for text that may vary.
void TestProfileScreen::everyFailedLoadLeavesIdentityAndOptions_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message"); // empty: silent
    // The body is a complete, valid profile, so this row shows that the status code alone is
    // enough to reject it.
    QTest::newRow("401") << FakeAnswer::json(401, premiumProfile) << "";
    QTest::newRow("refused") << FakeAnswer::json(200, R"({"success":false,"message":"Oturum yok"})") << "";
    QTest::newRow("success missing") << FakeAnswer::json(200, R"({"data":{"user":{}}})") << "";
    // The text "true" is not the boolean true; the load does not convert it.
    QTest::newRow("success as text") << FakeAnswer::json(200, R"({"success":"true","data":{}})") << "";
    QTest::newRow("data missing") << FakeAnswer::json(200, R"({"success":true})") << "";
    QTest::newRow("data a list") << FakeAnswer::json(200, R"({"success":true,"data":[1]})") << "";
    QTest::newRow("html page") << FakeAnswer::text(200, "<html></html>", "text/html") << "";
    QTest::newRow("cut short") << FakeAnswer::cutShort(200, R"({"success":true,"data":{"user":)") << "";
    // The brackets balance, so this is well-formed JSON nested 200 lists deep; it must end as a
    // quiet failure like the other unusable answers.
    QTest::newRow("too deep") << FakeAnswer::json(200, QByteArray(200, '[') + QByteArray(200, ']')) << "";
    // No answer at all is told, with "Tekrar Dene": the screen alone shows nothing of it.
    QTest::newRow("dropped") << FakeAnswer::dropped() << "Profil yüklenemedi: *";
    QTest::newRow("service silent past the limit")
        << FakeAnswer::never() << "Profil yüklenemedi: Sunucu 2 saniye içinde yanıt vermedi.";
}

void TestProfileScreen::everyFailedLoadLeavesIdentityAndOptions()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    Fixture f(answer);
    // With no profile the screen falls back on what it was constructed with: the name "ayse" and
    // its first letter, plus a placeholder for the e-mail.
    QVERIFY(!f.profile->hasProfile());
    QVERIFY(!f.profile->profileData());
    QCOMPARE(f.profile->displayName(), QStringLiteral("ayse"));
    QCOMPARE(f.profile->email(), QStringLiteral("E-posta bilgisi yok"));
    QCOMPARE(f.profile->avatarLetter(), QStringLiteral("A"));
    // No failure sends the user elsewhere, not even the 401 row.
    QCOMPARE(f.t.navigator.top(), f.profile);
    // The quiet rows end here; what follows is for the rows that offer a retry.
    if (message.isEmpty()) {
        QVERIFY(f.t.messageTexts().isEmpty());
        return;
    }
    QCOMPARE(f.t.messageTexts().size(), 1);
    QVERIFY2(matchesMessage(f.t.messageTexts().first(), message), qPrintable(f.t.messageTexts().first()));
    QCOMPARE(f.t.messages.current().actionText, QStringLiteral("Tekrar Dene"));
    // The failing answer has to go first, otherwise the retry could meet it again instead of the
    // full profile.
    f.t.service.clearAnswers();
    f.t.service.on("GET", profilePath, FakeAnswer::json(200, premiumProfile));
    f.t.messages.triggerAction();
    // Read without waiting: the retry must switch to the loading state within the call, as the
    // first load does.
    QVERIFY(f.profile->isLoading());
    QTRY_VERIFY(f.profile->hasProfile());
    QVERIFY(!f.profile->isLoading());
    // A later success also clears the remembered failure, so the screen does not keep reporting
    // it.
    QVERIFY(!f.profile->loadFailure()->failed());
}

// Each row is the "data" part of a successful answer. Fields that are absent, null or of the wrong
// kind fall back one by one to defaults: a free plan, 50 notes and 50 MB.
void TestProfileScreen::partialProfileDrawsWithDefaults_data()
{
    QTest::addColumn<QByteArray>("data");
    // The order is fixed by the list the test builds from the screen; a new column must be added
    // in both places.
    QTest::addColumn<QStringList>("shown"); // name, e-mail, plan, badge, notes, storage
    QTest::addColumn<ProfileScreen::PlanAction>("action");
    QTest::newRow("empty data") << QByteArray("{}")
                                << QStringList{"ayse",   "E-posta bilgisi yok", "Ücretsiz Plan", "Ücretsiz",
                                               "0 / 50", "0.0 MB / 50 MB"}
                                << ProfileScreen::PlanAction::Upgrade;
    // Text that looks like a number is not read as one: max_notes "9" leaves the limit at 50 and
    // storage_used_mb "3" leaves the use at 0.0.
    QTest::newRow("wrong kinds") << QByteArray(
                                        R"({"user":5,"plan":{"name":7,"features":"tags","max_notes":"9",
        "storage_used_mb":"3"},"statistics":[],"subscription":"x"})")
                                 << QStringList{"ayse",   "E-posta bilgisi yok", "Ücretsiz Plan", "Ücretsiz",
                                                "0 / 50", "0.0 MB / 50 MB"}
                                 << ProfileScreen::PlanAction::Upgrade;
    QTest::newRow("nulls") << QByteArray(
                                  R"({"user":{"username":null,"email":null},"plan":null,"statistics":null})")
                           << QStringList{"ayse",   "E-posta bilgisi yok", "Ücretsiz Plan", "Ücretsiz",
                                          "0 / 50", "0.0 MB / 50 MB"}
                           << ProfileScreen::PlanAction::Upgrade;
    // The plan's name is shown as it was sent but recognised as free regardless of case. A quota
    // of 0 is a real value and stays 0, unlike the missing note limit, which becomes 50.
    QTest::newRow("free in capitals, zero quota")
        << QByteArray(
               R"({"plan":{"name":"FREE","max_storage_mb":0,"storage_used_mb":3},"statistics":{"total_notes":12}})")
        << QStringList{"ayse", "E-posta bilgisi yok", "FREE", "Ücretsiz", "12 / 50", "3.0 MB / 0 MB"}
        << ProfileScreen::PlanAction::Upgrade;
    // The badge is the plan's own name with " Üye" added, and unlimited_notes replaces the whole
    // "used / limit" text. Neither depends on a user being present.
    QTest::newRow("pro without a user")
        << QByteArray(R"({"plan":{"name":"Pro İşletme","features":["unlimited_notes"]}})")
        << QStringList{"ayse",         "E-posta bilgisi yok", "Pro İşletme", "Pro İşletme Üye",
                       "Sınırsız not", "0.0 MB / 50 MB"}
        << ProfileScreen::PlanAction::ProBox;
    // The end date comes in ISO form with "T" and "Z" here, not with a space as in the full
    // sample, and must be understood too: 1 March is past on 10 March, so the plan asks for
    // renewal.
    QTest::newRow("expired premium")
        << QByteArray(
               R"({"user":{"username":"b","subscription_end_date":"2026-03-01T00:00:00Z"},"plan":{"name":"Premium"}})")
        << QStringList{"b", "E-posta bilgisi yok", "Premium", "Premium Üye", "0 / 50", "0.0 MB / 50 MB"}
        << ProfileScreen::PlanAction::RenewPremium;
}

void TestProfileScreen::partialProfileDrawsWithDefaults()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, shown);
    QFETCH(ProfileScreen::PlanAction, action);
    // The row's text is pasted into the answer unchanged, so each row must be a complete JSON
    // value by itself.
    Fixture f(FakeAnswer::json(200, R"({"success":true,"data":)" + data + "}"));
    QVERIFY(f.profile->hasProfile());
    QCOMPARE(QStringList({f.profile->displayName(), f.profile->email(), f.profile->planName(),
                          f.profile->badgeText(), f.profile->notesText(), f.profile->storageText()}),
             shown);
    QCOMPARE(f.profile->planAction(), action);
    // The five statistics and four feature chips are there however little the service sent, so the
    // layout does not depend on the answer.
    QCOMPARE(f.profile->statistics().size(), 5);
    QCOMPARE(f.profile->features().size(), 4);
}

// The dotless "ı" has the plain "I" as its capital. The emoji takes two UTF-16 units in a QString,
// so cutting after one QChar would leave half a character; the whole code point is expected. An
// empty name gives "U".
void TestProfileScreen::avatarLetter_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("letter");
    QTest::newRow("plain") << "ayse"
                           << "A";
    QTest::newRow("empty") << ""
                           << "U";
    QTest::newRow("Turkish dotless i") << "ırmak"
                                       << "I";
    QTest::newRow("emoji") << "😀x"
                           << "😀";
}

void TestProfileScreen::avatarLetter()
{
    QFETCH(QString, username);
    QFETCH(QString, letter);
    TestContext t;
    // The screen is never pushed, so no load runs and the letter comes from the constructor's name
    // alone.
    QCOMPARE(ProfileScreen(t.context(), "c", username).avatarLetter(), letter);
}

void TestProfileScreen::optionsOpenTheirScreens()
{
    Fixture f(FakeAnswer::json(200, premiumProfile));
    f.profile->_openAccountInfo();
    auto* info = qobject_cast<AccountInfoScreen*>(f.t.navigator.top());
    QVERIFY(info);
    // "ayşe" is the loaded name; seeing it here shows that the profile was handed on, and not just
    // the name given at construction.
    QCOMPARE(info->userRows().first().toMap().value("value").toString(), QStringLiteral("ayşe"));
    QCOMPARE(info->subscriptionRows().size(), 5);
    info->_close();
    QCOMPARE(f.t.navigator.top(), f.profile);

    f.profile->_openSettings();
    auto* settings = qobject_cast<SettingsScreen*>(f.t.navigator.top());
    QVERIFY(settings);
    settings->_close();
    QCOMPARE(f.t.service.requestCount("GET", profilePath), 1); // coming back does not reload

    // The plan buttons open the plan selection for this account, with a way back.
    f.profile->_openPlanSelection();
    auto* plans = qobject_cast<PlanSelectionScreen*>(f.t.navigator.top());
    QVERIFY(plans);
    // The id comes from the loaded profile, the only place this screen gets it from; the second
    // half of the test shows what happens without it.
    QCOMPARE(plans->userId(), 42);
    QVERIFY(plans->canGoBack());

    // After a failed load the account information opens with no data.
    Fixture failed(FakeAnswer::json(500, "{}"));
    failed.profile->_openAccountInfo();
    auto* empty = qobject_cast<AccountInfoScreen*>(failed.t.navigator.top());
    QVERIFY(empty);
    QCOMPARE(empty->userRows().first().toMap().value("value").toString(), QStringLiteral("Belirtilmemiş"));
    // Without a profile the user rows remain, filled with placeholders, while the subscription
    // rows are left out altogether.
    QVERIFY(empty->subscriptionRows().isEmpty());
    empty->_close();
    // Without the user's id there is no account to choose a plan for.
    failed.profile->_openPlanSelection();
    // The call opens nothing and the profile simply stays on top.
    QCOMPARE(failed.t.navigator.top(), failed.profile);
}

// A payment is superfluous when it is still pending and names the plan already running. PAY-1 and
// PAY-3 fit; PAY-2 is for another plan and PAY-4 is already approved. So three are waiting and two
// of them are not needed.
void TestProfileScreen::pendingPaymentsForTheRunningPlanAreNotNeeded()
{
    Fixture f(FakeAnswer::json(200, premiumProfile), QStringLiteral("ayse"),
              FakeAnswer::json(200, R"({"success":true,"data":{"payments":[
        {"payment_id":"PAY-1","plan_name":"Premium","status":"pending"},
        {"payment_id":"PAY-2","plan_name":"Pro","status":"pending"},
        {"payment_id":"PAY-3","plan_name":"Premium","status":"pending"},
        {"payment_id":"PAY-4","plan_name":"Premium","status":"approved"}]}})"));
    QTRY_COMPARE(f.profile->pendingPaymentCount(), 3);
    QCOMPARE(f.profile->pendingPaymentsText(),
             QStringLiteral(
                 "3 ödemeniz onay bekliyor (2 tanesi zaten etkin olan planınız için, artık gerekmiyor)"));
    // The list the card opens names the same two.
    f.profile->_openPendingPayments();
    // value(0) yields null when no dialog is open, so a missing dialog ends in a failed check and
    // not in an out-of-range access.
    auto* pending = qobject_cast<PendingPaymentsDialog*>(f.t.navigator.dialogs().value(0));
    QVERIFY(pending);
    // The dialog lists all four payments, the approved one included, whereas the card counts just
    // the three pending ones.
    QTRY_COMPARE(pending->paymentRows().size(), 4);
    QStringList needless;
    for (const QVariant& row : pending->paymentRows())
        needless.append(row.toMap().value("needlessLine").toString());
    const QString notNeeded = QStringLiteral("Planınız zaten etkin, bu ödeme artık gerekmiyor");
    // Rows keep the order of the answer, so the remark belongs to the first and third; the others
    // carry an empty line.
    QCOMPARE(needless, QStringList({notNeeded, QString(), notNeeded, QString()}));
}

void TestProfileScreen::cardPaymentLeadsBackToTheNewPlan()
{
    Fixture f(FakeAnswer::json(200, premiumProfile));
    const qsizetype loadsBefore = f.t.service.requestCount("GET", profilePath);
    f.profile->_openPlanSelection();
    auto* plans = qobject_cast<PlanSelectionScreen*>(f.t.navigator.top());
    QVERIFY(plans);
    // The plan selection acts for this account: its payment form starts with the account's address.
    QCOMPARE(plans->accountEmail(), QStringLiteral("ayse@example.org"));
    // The result passed on closing is what makes the profile load again, since the plan may have
    // changed. Closing the account information or the settings sends no such request.
    plans->requestClose(routes::planPaid);
    QCOMPARE(f.t.navigator.top(), f.profile);
    // Compared with the count taken before, so exactly one further load is expected.
    QTRY_COMPARE(f.t.service.requestCount("GET", profilePath), loadsBefore + 1);
}

// Only entries whose status is the text "pending" count: PAY-1 and PAY-3. The approved one, the
// numeric status and the bare "x" are passed over without spoiling the rest.
void TestProfileScreen::planCardNamesPendingPayments()
{
    Fixture f(FakeAnswer::json(200, premiumProfile), QStringLiteral("ayse"),
              FakeAnswer::json(200, R"({"success":true,"data":{"payments":[
        {"payment_id":"PAY-1","status":"pending"},{"payment_id":"PAY-2","status":"approved"},
        {"payment_id":"PAY-3","status":"pending"},{"payment_id":"PAY-4","status":1},"x"]}})"));
    QTRY_COMPARE(f.profile->pendingPaymentCount(), 2);
    QCOMPARE(f.profile->pendingPaymentsText(), QStringLiteral("2 ödemeniz onay bekliyor"));
    const QList<RecordedRequest> sent = f.t.service.requests();
    // Exactly two requests, profile then payments, which is what makes the index 1 below reliable.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[1].method, QByteArray("GET"));
    // This request names the account by the id from the profile and carries no session cookie,
    // unlike the profile request before it.
    QCOMPARE(sent[1].rawQuery, QByteArray("user_id=42"));
    QCOMPARE(sent[1].header("Content-Type"), QByteArray("application/json"));
    QVERIFY(!sent[1].hasHeader("Cookie"));
    QVERIFY(f.t.messageTexts().isEmpty());

    // The card opens the pending payments; closing them, or the plan selection, counts again.
    f.t.service.clearAnswers();
    // One payment instead of two, so the count can only reach 1 if closing the dialog really asks
    // the service again.
    f.t.service.on("GET", pendingPath,
                   FakeAnswer::json(200, R"({"success":true,"data":{"payments":[{"status":"pending"}]}})"));
    f.profile->_openPendingPayments();
    auto* pending = qobject_cast<PendingPaymentsDialog*>(f.t.navigator.dialogs().value(0));
    QVERIFY(pending);
    QVERIFY(f.t.navigator.isDismissible(pending));
    QTRY_COMPARE(pending->paymentRows().size(), 1);
    f.t.navigator.dismissDialog(pending);
    QTRY_COMPARE(f.profile->pendingPaymentCount(), 1);
    QCOMPARE(f.profile->pendingPaymentsText(), QStringLiteral("1 ödemeniz onay bekliyor"));

    f.t.service.clearAnswers();
    f.t.service.on("GET", pendingPath, FakeAnswer::json(200, R"({"success":true,"data":{"payments":[]}})"));
    f.profile->_openPlanSelection();
    auto* plans = qobject_cast<PlanSelectionScreen*>(f.t.navigator.top());
    QVERIFY(plans);
    // Leaving the plan selection without paying is enough for a recount; the count falls from 1 to
    // 0.
    plans->_close();
    QTRY_COMPARE(f.profile->pendingPaymentCount(), 0);

    // Counted twice in a row: the first count's late answer does not undo the second.
    f.t.service.clearAnswers();
    // The two answers are handed out in order: the first request gets one pending payment after
    // 600 ms, the second an empty list at once, so the older answer arrives last.
    f.t.service.on("GET", pendingPath,
                   FakeAnswer::json(200, R"({"success":true,"data":{"payments":[{"status":"pending"}]}})").after(600));
    f.t.service.on("GET", pendingPath, FakeAnswer::json(200, R"({"success":true,"data":{"payments":[]}})"));
    const qsizetype countsBefore = f.t.service.requestCount("GET", pendingPath);
    f.profile->_loadPendingPayments();
    // The second count starts only after the service has received the first. Otherwise the
    // requests could arrive in the other order and take each other's answers.
    QTRY_COMPARE(f.t.service.requestCount("GET", pendingPath), countsBefore + 1);
    f.profile->_loadPendingPayments();
    QTRY_COMPARE(f.t.service.requestCount("GET", pendingPath), countsBefore + 2);
    // 900 ms outlasts the 600 ms delay, so the late answer has had time to arrive; had it been
    // accepted, the count would be 1.
    QTest::qWait(900);
    QCOMPARE(f.profile->pendingPaymentCount(), 0);
}

void TestProfileScreen::pendingPaymentsLoadFailuresShowNothing_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    // The refused answer still contains a pending payment, so a count of 0 shows that success is
    // checked before the list is read.
    QTest::newRow("refused") << FakeAnswer::json(
        200, R"({"success":false,"data":{"payments":[{"status":"pending"}]}})");
    QTest::newRow("payments not a list")
        << FakeAnswer::json(200, R"({"success":true,"data":{"payments":{}}})");
    QTest::newRow("not json") << FakeAnswer::text(500, "<html>", "text/html");
    QTest::newRow("connection dropped") << FakeAnswer::dropped();
}

void TestProfileScreen::pendingPaymentsLoadFailuresShowNothing()
{
    QFETCH(FakeAnswer, answer);
    Fixture f(FakeAnswer::json(200, premiumProfile), QStringLiteral("ayse"), answer);
    // (The network layer itself asks again on a dropped connection.)
    QTRY_VERIFY(f.t.service.requestCount("GET", pendingPath) >= 1);
    // A count of 0 is also the starting value, so the answer needs a moment to be handled before
    // the check means anything.
    QTest::qWait(100);
    QCOMPARE(f.profile->pendingPaymentCount(), 0);
    // Even a dropped connection stays quiet here, while the same failure on the profile itself
    // brings a message: the payment count is only an addition to the card.
    QVERIFY(f.t.messageTexts().isEmpty());
}

void TestProfileScreen::logoutClearsTheStackAndKeepsWhatIsStored()
{
    QTemporaryDir dir;
    AppSettings::reset();
    // The preferences go to a file in a temporary directory, so the test neither reads nor changes
    // those of the person running it. The earlier reset drops what a previous test may have
    // loaded.
    AppSettings::init(dir.filePath("prefs.conf"));
    // The value that logging out must leave alone; it is read back after the logout.
    AppSettings::setAutoSave(false);
    Fixture f(FakeAnswer::json(200, premiumProfile));
    f.profile->_openSettings();
    f.t.navigator.close(f.t.navigator.top());
    // Login and profile: closing the settings has left the stack as the fixture built it.
    QCOMPARE(f.t.navigator.depth(), 2);
    f.profile->_logout();
    // Both screens are replaced by a single login screen, so there is no way back into the profile
    // of the account just left.
    QCOMPARE(f.t.navigator.depth(), 1);
    QVERIFY(qobject_cast<LoginScreen*>(f.t.navigator.top()));
    QVERIFY(!AppSettings::autoSaveEnabled());
    // Lets go of the preferences before the temporary directory is removed at the end of the
    // function, so later tests do not keep using a file that is gone.
    AppSettings::reset();
}

} // namespace tst_profilescreen

// The test class is declared in this source file, so the generated .moc has to be included after
// it; it supplies the meta-object through which Qt Test finds the slots and pairs each with its
// _data() table.
VELMOR_TEST_MAIN(tst_profilescreen::TestProfileScreen)
#include "tst_profilescreen.moc"
