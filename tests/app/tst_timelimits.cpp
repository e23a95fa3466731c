// Every screen against a frozen service (it takes the request and never answers): when the
// client's time limit ends, the operation ends in the screen's own failure path, its busy state is
// cleared and the user is told in Turkish. The limit is shortened for the test.
#include "TestMain.h"
#include "Opener.h"
#include "TestContext.h"
#include "screens/account/EmailVerificationScreen.h"
#include "screens/account/ForgotPasswordScreen.h"
#include "screens/account/LoginScreen.h"
#include "screens/account/RegisterScreen.h"
#include "screens/archive/ArchiveScreen.h"
#include "screens/archive/TrashScreen.h"
#include "screens/notes/HomeScreen.h"
#include "screens/notifications/NotificationListScreen.h"
#include "screens/plans/PaymentFormDialog.h"
#include "screens/plans/PendingPaymentsDialog.h"
#include "screens/plans/PlanSelectionScreen.h"
#include "screens/profile/ProfileScreen.h"
#include "screens/profile/SettingsScreen.h"

#include <QSignalSpy>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_timelimits {

namespace {

// The two texts below spell this limit out as "1 saniye" and "1 saniyedir", so a change here has
// to be made in them too.
constexpr int limitMs = 1000;
// Expected where the time limit ends a request that got no answer at all.
const QString noAnswer = QStringLiteral("Sunucu 1 saniye içinde yanıt vermedi.");
// Expected for attachment downloads, which are ended for making no progress and not for a missing
// answer.
const QString stalled = QStringLiteral("Aktarım 1 saniyedir ilerlemediği için durduruldu.");
const QString cookie = QStringLiteral("PHPSESSID=abc");

// One operation of one screen against the frozen service.
struct FrozenCase {
    using Open = std::function<Screen*(TestContext&)>;
    using Start = std::function<void(Screen*)>;
    using Probe = std::function<bool(Screen*, TestContext&)>;
    using Told = std::function<QString(Screen*, TestContext&)>;

    // Declaring the constructor below removes the implicit default one, which Qt's metatype code
    // uses to make an empty value for the column.
    FrozenCase() = default;
    // The two defaults let a row end after its start function. An omitted or {} function is an
    // empty std::function, which the test recognizes by its being false. In the initializers the
    // name inside std::move is the parameter, not the member it shadows.
    FrozenCase(QByteArray method, QByteArray path, Open open, Start start, Probe busy = {}, Told told = {})
        : method(std::move(method)), path(std::move(path)), open(std::move(open)), start(std::move(start)),
          busy(std::move(busy)), told(std::move(told))
    {
    }

    // The method and path that never get an answer.
    QByteArray method;
    // Compared for equality with the recorded request's path, so a row has to give it in full.
    QByteArray path;
    // Shows the screen (or dialog) over the test's stack; its other requests are answered.
    Open open;
    // Starts the operation; none when opening the screen starts it.
    Start start;
    // True while the screen shows the operation running (a spinner, a disabled button, a progress
    // dialog); none for an operation that shows nothing while it runs.
    Probe busy;
    // What the user is told in the end; the newest message line by default.
    Told told;
};

// Gives null when the screen is of another class, and the callers use the result unchecked, so a
// row's functions must name the class its open function creates, or a base of it.
template <typename T> T* as(Screen* screen)
{
    return qobject_cast<T*>(screen);
}

// Returns what it was given, typed as the base class, so that an opener can push its screen and
// return it in one expression.
Screen* shown(TestContext& t, Screen* screen)
{
    t.navigator.push(screen);
    return screen;
}

// A dialog needs a screen beneath it, so an Opener is pushed first and then handed over as the top
// of the stack.
Screen* shownDialog(TestContext& t, Screen* dialog)
{
    t.navigator.push(new Opener);
    t.navigator.showDialog(dialog, true, t.navigator.top());
    return dialog;
}

// Used by the rows that act on a note or an attachment, not by the page load. The answer is set
// before the screen is shown, because showing it loads the notes.
Screen* openHome(TestContext& t)
{
    t.service.on("GET", TestContext::api("/notes"),
                 FakeAnswer::json(200, R"({"success":true,"data":{"notes":[]}})"));
    auto* home = new HomeScreen(t.context(), cookie, QStringLiteral("ayse"));
    home->setWelcomeDelayForTesting(600000);
    return shown(t, home);
}

// One opener for both lists: the flag picks the path and the class together, so that the answer
// set here is the one the screen's first load asks for.
Screen* openShelf(TestContext& t, bool archive)
{
    t.service.on("GET", TestContext::api(archive ? "/notes/archive" : "/notes/trash"),
                 FakeAnswer::json(200, R"({"success":true,"data":{"notes":[]}})"));
    if (archive)
        return shown(t, new ArchiveScreen(t.context(), cookie, QStringLiteral("ayse")));
    return shown(t, new TrashScreen(t.context(), cookie, QStringLiteral("ayse")));
}

Screen* openPayment(TestContext& t)
{
    // The callbacks hold a reference to the context, which the test function keeps alive for the
    // whole row.
    return shownDialog(t, new PaymentFormDialog(
                              t.context(), {3, 7, Json{{"id", 3}, {"name", "Premium"}, {"price", 49.9}}},
                              [](Screen*) {},
                              [&t](Screen*, const QString& text) {
                                  // The dialog leaves the telling to its caller. Routing it to the
                                  // message line with this prefix lets the default way of reading
                                  // the result find it, so the card row expects the prefix, then
                                  // "Ağ hatası: ", then the reason.
                                  t.messages.show(QStringLiteral("Ödeme başarısız: ") + text);
                              },
                              [](Screen*, const QString&) {}));
}

// The text of the dialog on top (the payment screens' error dialog).
QString topDialogText(Screen*, TestContext& t)
{
    // The last dialog in the list is taken as the top one. With no dialog, or one without a text
    // property, the result is empty, which the test reads as "nothing told yet" and keeps waiting.
    const QList<Screen*> dialogs = t.navigator.dialogs();
    return dialogs.isEmpty() ? QString() : dialogs.last()->property("text").toString();
}

// Shared by the pin, archive and share rows. Its id gives the 7 in their paths, so the two must
// change together.
const NoteRecord note = std::make_shared<Json>(Json{{"id", 7}});

} // namespace

} // namespace tst_timelimits

// Needed for FrozenCase to be a table column; as a template specialization it has to stand at
// global scope.
Q_DECLARE_METATYPE(tst_timelimits::FrozenCase)

namespace tst_timelimits {

class TestTimeLimits : public QObject {
    Q_OBJECT
private slots:
    void everyScreenEndsItsWaitInTurkish_data();
    void everyScreenEndsItsWaitInTurkish();
};

// Each row pairs a FrozenCase with the exact text the user must be told. The rows are built before
// any context exists, which is why their functions take the context as a parameter instead of
// capturing one.
void TestTimeLimits::everyScreenEndsItsWaitInTurkish_data()
{
    QTest::addColumn<FrozenCase>("frozen");
    QTest::addColumn<QString>("expected");
    // Adds the API prefix. The rows whose path does not lie under it write the path out
    // themselves.
    const auto api = [](const char* path) { return TestContext::api(path); };

    // Account access.
    const auto login = [](TestContext& t) {
        // Shared by the sign-in and the reactivation rows, which differ only in the operation they
        // start. The fields are filled before the screen is shown.
        auto* screen = new LoginScreen(t.context());
        screen->setUsername(QStringLiteral("demo"));
        screen->setPassword(QStringLiteral("gizli"));
        return shown(t, screen);
    };
    const auto loginBusy = [](Screen* s, TestContext&) { return as<LoginScreen>(s)->isLoading(); };
    // Sign-in words a time-out as an unreachable server and does not pass on the client's text, so
    // this row doesn't use noAnswer. The plain literal becomes a QString because the column is
    // one.
    QTest::newRow("login: sign in") << FrozenCase{"POST", api("/auth/login"), login,
                                                  [](Screen* s) { as<LoginScreen>(s)->_login(); }, loginBusy}
                                    << "Bağlantı hatası: Web sunucusuna erişilemiyor";
    QTest::newRow("login: reactivate")
        << FrozenCase{"POST", api("/mobile/reactivate-account"), login,
                      [](Screen* s) { as<LoginScreen>(s)->_reactivateAccount(); }, loginBusy}
        << "Ağ hatası: " + noAnswer;
    // Another screen with a time-out wording of its own, so noAnswer is not expected here either.
    QTest::newRow("registration") << FrozenCase{"POST", api("/auth/register"),
                                                [](TestContext& t) {
                                                    auto* screen = new RegisterScreen(t.context());
                                                    // All four fields are filled and the two passwords
                                                    // are equal, so that the form's own checks don't
                                                    // stop the request from being sent.
                                                    screen->setUsername(QStringLiteral("yeni"));
                                                    screen->setEmail(QStringLiteral("yeni@example.org"));
                                                    screen->setPassword(QStringLiteral("Parola1!"));
                                                    screen->setPasswordAgain(QStringLiteral("Parola1!"));
                                                    return shown(t, screen);
                                                },
                                                [](Screen* s) { as<RegisterScreen>(s)->_register(); },
                                                [](Screen* s, TestContext&) {
                                                    return as<RegisterScreen>(s)->isLoading();
                                                }}
                                  << "Ağ hatası: Exception: İstek zaman aşımına uğradı";
    const auto verification = [](TestContext& t) {
        // Both verification rows open this screen; the code is filled in for either, though only
        // verifying is about it.
        auto* screen = new EmailVerificationScreen(t.context(), 42, QStringLiteral("yeni@example.org"));
        screen->setCode(QStringLiteral("123456"));
        return shown(t, screen);
    };
    const auto verificationBusy = [](Screen* s, TestContext&) {
        return as<EmailVerificationScreen>(s)->isLoading();
    };
    QTest::newRow("e-mail verification: verify")
        << FrozenCase{"POST", api("/auth/verify-email"), verification,
                      [](Screen* s) { as<EmailVerificationScreen>(s)->_verifyEmail(); }, verificationBusy}
        << "Ağ hatası: " + noAnswer;
    QTest::newRow("e-mail verification: resend")
        << FrozenCase{"POST", api("/auth/resend-verification"), verification,
                      [](Screen* s) { as<EmailVerificationScreen>(s)->_resendCode(); }, verificationBusy}
        << "Ağ hatası: " + noAnswer;
    QTest::newRow("password reset")
        << FrozenCase{"POST", api("/auth/forgot-password"),
                      [](TestContext& t) {
                          auto* screen = new ForgotPasswordScreen(t.context());
                          screen->setEmail(QStringLiteral("demo@example.org"));
                          return shown(t, screen);
                      },
                      [](Screen* s) { as<ForgotPasswordScreen>(s)->_resetPassword(); },
                      [](Screen* s, TestContext&) { return as<ForgotPasswordScreen>(s)->isLoading(); }}
        << "Ağ hatası: " + noAnswer;

    // The notes home and its card actions.
    QTest::newRow("home: page load") << FrozenCase{"GET", api("/notes"),
                                                   [](TestContext& t) {
                                                       // Does not go through openHome, since here the load
                                                       // of /notes is itself what freezes. The screen's
                                                       // first load ends before that, and the row then asks
                                                       // for page 2.
                                                       auto* home = new HomeScreen(t.context(), cookie,
                                                                                   QStringLiteral("ayse"));
                                                       home->setWelcomeDelayForTesting(600000);
                                                       return shown(t, home);
                                                   },
                                                   [](Screen* s) { as<HomeScreen>(s)->_loadNotes(2); },
                                                   [](Screen* s, TestContext&) {
                                                       return as<HomeScreen>(s)->isLoading();
                                                   }}
                                     << "Notlar yüklenemedi: " + noAnswer;
    // This row and the next two give no busy probe, so only the request and the final message are
    // checked.
    QTest::newRow("home: pin") << FrozenCase{"PUT", api("/notes/7/pin"), openHome,
                                             [](Screen* s) { as<HomeScreen>(s)->_togglePin(note); }}
                               << "Hata: " + noAnswer;
    QTest::newRow("home: archive") << FrozenCase{"PUT", api("/notes/7/archive"), openHome,
                                                 [](Screen* s) { as<HomeScreen>(s)->_archiveNote(note); }}
                                   << "Hata: " + noAnswer;
    QTest::newRow("home: share") << FrozenCase{"POST", api("/notes/7/share"), openHome,
                                               [](Screen* s) { as<HomeScreen>(s)->_shareNote(note); }}
                                 << "Hata: " + noAnswer;
    // The URL is built on the server origin, so the request goes to the fake service as the plain
    // path /files/1, without the API prefix.
    QTest::newRow("home: attachment download")
        << FrozenCase{"GET", "/files/1", openHome,
                      [](Screen* s) {
                          as<HomeScreen>(s)->_openAttachment(ApiConfig::serverOrigin() + "/files/1",
                                                             QStringLiteral("a.txt"));
                      },
                      [](Screen* s, TestContext&) { return as<HomeScreen>(s)->download()->active(); }}
        << "Download error: " + stalled;

    // Archive and trash.
    const auto archive = [](TestContext& t) { return openShelf(t, true); };
    // Like archive above, it fits the two-argument openShelf to the one-argument Open type.
    const auto trash = [](TestContext& t) { return openShelf(t, false); };
    // Casting to the common base ShelfScreen lets one probe serve both the archive and the trash.
    const auto shelfBusy = [](Screen* s, TestContext&) { return as<ShelfScreen>(s)->isLoading(); };
    QTest::newRow("archive: page load")
        << FrozenCase{"GET", api("/notes/archive"),
                      [](TestContext& t) { return shown(t, new ArchiveScreen(t.context(), cookie, "ayse")); },
                      [](Screen* s) { as<ShelfScreen>(s)->loadPage(2); }, shelfBusy}
        << "Arşiv yüklenemedi: " + noAnswer;
    // Setting the text is what starts the search. The probe is asked right after this call
    // returns, so the screen has to count as loading from then on, even if its request leaves
    // later.
    QTest::newRow("archive: search") << FrozenCase{"GET", api("/notes/search"), archive,
                                                   [](Screen* s) { as<ShelfScreen>(s)->setSearchText("a"); },
                                                   shelfBusy}
                                     << "Arama yapılamadı: " + noAnswer;
    // The rows that act on a note pass the number 7, and their paths contain the same 7; the
    // request would not be recognized if they differed.
    QTest::newRow("archive: unarchive")
        << FrozenCase{"PUT", api("/notes/7/unarchive"), archive,
                      [](Screen* s) { as<ArchiveScreen>(s)->_unarchiveNote(7); }}
        << "Not arşivden çıkarılamadı: " + noAnswer;
    QTest::newRow("archive: to the trash")
        << FrozenCase{"DELETE", api("/notes/7"), archive,
                      [](Screen* s) { as<ArchiveScreen>(s)->_deleteNote(7); }}
        << "Not çöp kutusuna taşınamadı: " + noAnswer;
    // Here the failure is told as a notice that reminders are still to come, without any mention
    // of the time limit.
    QTest::newRow("archive: reminder") << FrozenCase{"POST", api("/notes/7/reminder"), archive,
                                                     [](Screen* s) { as<ArchiveScreen>(s)->_setReminder(7); }}
                                       << "Hatırlatıcı özelliği yakında eklenecek!";
    QTest::newRow("archive: attachment download")
        << FrozenCase{"GET", "/files/1", archive,
                      [](Screen* s) {
                          as<ArchiveScreen>(s)->_openAttachment(ApiConfig::serverOrigin() + "/files/1",
                                                                QStringLiteral("a.txt"));
                      },
                      [](Screen* s, TestContext&) { return as<ShelfScreen>(s)->download()->active(); }}
        << "Download error: " + stalled;
    // The screen is opened with no answer set for its first load; the frozen request is the one
    // for page 3, sent by the start function.
    QTest::newRow("trash: page load")
        << FrozenCase{"GET", api("/notes/trash"),
                      [](TestContext& t) { return shown(t, new TrashScreen(t.context(), cookie, "ayse")); },
                      [](Screen* s) { as<ShelfScreen>(s)->loadPage(3); }, shelfBusy}
        << "Çöp kutusu yüklenemedi: " + noAnswer;
    QTest::newRow("trash: restore") << FrozenCase{"POST", api("/notes/7/restore"), trash,
                                                  [](Screen* s) { as<TrashScreen>(s)->_restoreNote(7); }}
                                    << "Not geri yüklenemedi: " + noAnswer;
    QTest::newRow("trash: delete for good")
        << FrozenCase{"DELETE", api("/notes/7/permanent"), trash,
                      [](Screen* s) { as<TrashScreen>(s)->_permanentDelete(7); }}
        << "Not kalıcı olarak silinemedi: " + noAnswer;

    // Notifications, profile, settings.
    const auto notificationList = [](TestContext& t) {
        // Used by both notification rows. The screen's own load has ended before either operation
        // starts, so the test notification is not mixed up with it.
        return shown(t, new NotificationListScreen(t.context(), cookie));
    };
    QTest::newRow("notifications: load")
        << FrozenCase{"GET", api("/notifications"), notificationList,
                      [](Screen* s) { as<NotificationListScreen>(s)->_loadNotifications(); },
                      [](Screen* s, TestContext&) { return as<NotificationListScreen>(s)->isLoading(); }}
        << "Bildirimler yüklenemedi: " + noAnswer;
    QTest::newRow("notifications: test notification")
        << FrozenCase{"POST", api("/notifications/test"), notificationList,
                      [](Screen* s) { as<NotificationListScreen>(s)->_sendTestNotification(); }}
        << "Test bildirimi oluşturulamadı - API: " + noAnswer;
    QTest::newRow("profile: load")
        << FrozenCase{"GET", api("/profile"),
                      [](TestContext& t) { return shown(t, new ProfileScreen(t.context(), cookie, "ayse")); },
                      [](Screen* s) { as<ProfileScreen>(s)->_loadProfile(); },
                      [](Screen* s, TestContext&) { return as<ProfileScreen>(s)->isLoading(); }}
        << "Profil yüklenemedi: " + noAnswer;
    QTest::newRow("settings: deactivation")
        << FrozenCase{"POST", "/api/mobile/deactivate-account.php",
                      [](TestContext& t) {
                          // The deactivation needs a stored token, so one is written before the
                          // screen opens. The spy is made first, to catch a write that is
                          // signalled at once, and the wait of up to ten seconds goes on whatever
                          // its outcome.
                          QSignalSpy written(&t.credentials, &CredentialStore::tokenWritten);
                          t.credentials.storeToken(QStringLiteral("tok-frozen"));
                          written.wait(10000);
                          return shown(t, new SettingsScreen(t.context()));
                      },
                      [](Screen* s) { as<SettingsScreen>(s)->_deactivateAccount("gizli", QString()); },
                      // The progress dialog that nothing but the answer closes.
                      [](Screen*, TestContext& t) { return !t.navigator.dialogs().isEmpty(); }}
        << "Ağ hatası: " + noAnswer;

    // Plans and payments.
    const auto plans = [](TestContext& t) {
        // Serves both plan rows; they start different operations and watch different flags,
        // isLoading for the list and isProcessing for the free plan.
        return shown(t, new PlanSelectionScreen(t.context(), 7, "ayse", false));
    };
    QTest::newRow("plans: load") << FrozenCase{"GET", api("/plans"), plans,
                                               [](Screen* s) { as<PlanSelectionScreen>(s)->_loadPlans(); },
                                               [](Screen* s, TestContext&) {
                                                   return as<PlanSelectionScreen>(s)->isLoading();
                                               }}
                                 << "Ağ hatası: " + noAnswer;
    QTest::newRow("plans: free plan")
        << FrozenCase{"POST", api("/auth/choose-plan"), plans,
                      [](Screen* s) { as<PlanSelectionScreen>(s)->_activateFreePlan(1); },
                      [](Screen* s, TestContext&) { return as<PlanSelectionScreen>(s)->isProcessing(); }}
        << "Ağ hatası: " + noAnswer;
    // Both payments are sent by the same dialog to the same path, so one probe covers them and the
    // rows differ in where the failure is told.
    const auto paying = [](Screen* s, TestContext&) { return as<PaymentFormDialog>(s)->isProcessing(); };
    QTest::newRow("payment: card") << FrozenCase{"POST", api("/payment/create"), openPayment,
                                                 [](Screen* s) {
                                                     // The card payment takes its customer data from
                                                     // these fields, so they are filled just before the
                                                     // start; the bank transfer row does without them.
                                                     auto* form = as<PaymentFormDialog>(s);
                                                     form->setFields("Ayşe", "ayse@example.org",
                                                                     "5551234567");
                                                     form->_createPaytrPayment();
                                                 },
                                                 paying}
                                   << "Ödeme başarısız: Ağ hatası: " + noAnswer;
    // This failure opens an error dialog. Until then the payment dialog itself is on top, and
    // topDialogText has to find no text in it for the wait to go on.
    QTest::newRow("payment: bank transfer")
        << FrozenCase{"POST",      api("/payment/create"),
                      openPayment, [](Screen* s) { as<PaymentFormDialog>(s)->_createIbanPayment(); },
                      paying,      topDialogText}
        << "Ağ hatası: " + noAnswer;
    // There is no start function because opening the dialog asks for the bank details. The test
    // therefore freezes the path before it opens the dialog.
    QTest::newRow("payment: bank details")
        << FrozenCase{"POST",
                      "/admin/api.php",
                      openPayment,
                      {},
                      {},
                      [](Screen* s, TestContext&) {
                          const QString line = as<PaymentFormDialog>(s)->ibanLine();
                          // The line has a text from the beginning, a loading placeholder. Turning
                          // that into an empty string keeps the test waiting until the line shows
                          // the outcome.
                          return line.endsWith(u"yükleniyor...") ? QString() : line;
                      }}
        << "IBAN: IBAN mevcut değil";
    // Opening this dialog starts the load as well, so the path is frozen first. The failure is
    // shown inside the dialog, and told reads it from there and not from the message line.
    QTest::newRow("pending payments: load")
        << FrozenCase{
               "GET",
               "/api/mobile/payment/pending",
               [](TestContext& t) { return shownDialog(t, new PendingPaymentsDialog(t.context(), 7)); },
               {},
               [](Screen* s, TestContext&) { return as<PendingPaymentsDialog>(s)->isLoading(); },
               [](Screen* s, TestContext&) { return as<PendingPaymentsDialog>(s)->loadError(); }}
        << "Ödemeler yüklenemedi: " + noAnswer;
    QTest::newRow("pending payments: status")
        << FrozenCase{"GET",
                      "/api/mobile/payment/status/P1",
                      [](TestContext& t) {
                          // The dialog loads its list on opening, and that load has to succeed
                          // first, so that the only failure left to tell is the status request's.
                          t.service.on("GET", "/api/mobile/payment/pending",
                                       FakeAnswer::json(200, R"({"success":true,"data":{"payments":[]}})"));
                          // The id P1 passed to the status check below becomes the last part of
                          // the frozen path.
                          return shownDialog(t, new PendingPaymentsDialog(t.context(), 7));
                      },
                      [](Screen* s) { as<PendingPaymentsDialog>(s)->_checkPaymentStatus("P1"); },
                      {},
                      topDialogText}
        << "Ağ hatası: " + noAnswer;
}

// Runs one row in two phases: the screen is opened and, if an operation follows, allowed to
// settle; then the row's request is frozen and the test follows it from busy, through the
// request's arrival and the message, to no longer busy.
void TestTimeLimits::everyScreenEndsItsWaitInTurkish()
{
    QFETCH(FrozenCase, frozen);
    QFETCH(QString, expected);
    TestContext t;
    // Set before any screen is opened, so that no request of the row runs under the normal, longer
    // limit.
    t.http.setTimeLimitForTesting(limitMs);
    const auto frozenRequests = [&] {
        // The list is held in a local variable so that begin and end belong to the same list.
        const QList<RecordedRequest> all = t.service.requests();
        return std::count_if(all.begin(), all.end(), [&](const RecordedRequest& r) {
            return r.method == frozen.method && r.path == frozen.path;
        });
    };
    Screen* screen = nullptr;
    // Stays 0 for a row that starts by opening, since there any message already counts as the
    // outcome.
    qsizetype toldBefore = 0;
    // Without a start function the opening sends the request, so the path must be frozen before
    // the screen exists.
    if (!frozen.start) {
        t.service.on(frozen.method, frozen.path, FakeAnswer::never());
        screen = frozen.open(t);
    } else {
        // What the screen asks for when it opens is answered before the service freezes.
        screen = frozen.open(t);
        // Gives the opening requests time on screens without an isLoading property, which the
        // check below cannot wait for.
        QTest::qWait(300);
        // A slow build (the sanitizers') takes longer over them: the screen's own load ends first.
        if (screen->property("isLoading").isValid())
            QTRY_VERIFY_WITH_TIMEOUT(!screen->property("isLoading").toBool(), 15000);
        t.messages.dismiss();
        // Messages from the opening must not pass for the outcome. If opening the screen requested
        // one message, toldBefore is 1, and told stays empty until the list has grown to 2.
        toldBefore = t.messages.requested().size();
        // Clearing comes before freezing, as the other order would remove the frozen answer along
        // with the rest.
        t.service.clearAnswers();
        t.service.on(frozen.method, frozen.path, FakeAnswer::never());
        frozen.start(screen);
    }
    // Asked before control returns to the event loop, so the screen has to turn busy inside the
    // start call itself, or inside the opening for a row without one.
    if (frozen.busy)
        QVERIFY(frozen.busy(screen, t));
    QTRY_VERIFY(frozenRequests() > 0); // it reached the service, which never answers

    // An empty result means that nothing has been told yet, and the wait below polls this until
    // there is a text. A row's own told function must keep to that.
    const auto told = [&] {
        if (frozen.told)
            return frozen.told(screen, t);
        return t.messages.requested().size() > toldBefore ? t.messages.requested().last().text : QString();
    };
    // Ten times the limit, here 10 seconds, leaves room for a slow machine while still failing a
    // screen that never stops waiting.
    QTRY_VERIFY_WITH_TIMEOUT(!told().isEmpty(), limitMs * 10);
    // The text is read again, so a further message that followed the first at once would be the
    // one compared.
    QCOMPARE(told(), expected);
    // Polled rather than checked once, since a screen may tell the user before it clears its busy
    // state.
    if (frozen.busy)
        QTRY_VERIFY(!frozen.busy(screen, t));
}

} // namespace tst_timelimits

VELMOR_TEST_GUILESS_MAIN(tst_timelimits::TestTimeLimits)
#include "tst_timelimits.moc"
