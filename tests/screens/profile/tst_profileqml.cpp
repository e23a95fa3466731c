// The notification list, profile, account information and settings screens and their dialogs in
// the real window: each loads without a QML warning and shows what its object holds.
#include "QmlProbe.h"
#include "TestContext.h"
#include "TestMain.h"
#include "app/Clock.h"
#include "app/ConfirmDialog.h"
#include "app/MyApp.h"
#include "base/Palette.h"
#include "screens/notifications/NotificationListScreen.h"
#include "screens/profile/AccountInfoScreen.h"
#include "screens/profile/ProfileScreen.h"
#include "screens/profile/SettingsDialogs.h"
#include "screens/profile/SettingsScreen.h"
#include "spell/SpellChecker.h"

#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_profileqml {

namespace {

// The plan ended on 1 March 2026 while the test clock stands at 10 March, so the profile counts as
// expired although is_premium is still true. The other figures feed the expected texts: 45 of 50
// notes is 90 %, and 12.5 of 100 MB.
const QByteArray profileAnswer = R"({"success":true,"data":{
    "user":{"id":42,"username":"ayşe","email":"ayse@example.org","subscription_type":"premium",
            "subscription_end_date":"2026-03-01 08:00:00","role":"user","is_active":1,"is_premium":true,
            "created_at":"2024-03-07 10:15:00"},
    "plan":{"name":"Premium","type":"premium","features":["file_attachments"],"max_notes":50,"max_storage_mb":100,
            "storage_used_mb":12.5},
    "statistics":{"total_notes":45,"active_notes":40,"pinned_notes":3,"archived_notes":4,"deleted_notes":1},
    "subscription":{"plan_name":"Premium","status":"active","start_date":"2026-02-01","end_date":"2026-03-01","price":49.9}}})";

} // namespace

// One slot walks a single running application from screen to screen, so each step starts on
// whatever the step before left open. A QML warning raised anywhere on the way fails the slot,
// through cleanup().
class TestProfileQml : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test runs init() before and cleanup() after each test slot, so a slot answers only for
    // the warnings collected while it ran.
    void init() { qmlprobe::warnings().clear(); }
    void cleanup() { QVERIFY2(qmlprobe::warnings().isEmpty(), qPrintable(qmlprobe::warnings().join('\n'))); }
    void screensAndDialogsDrawTheirState();

private:
    void screenshot(MyApp& app, const QString& name);
    void expect(MyApp& app, const QStringList& texts);
};

void TestProfileQml::initTestCase()
{
    // The Controls style has to be chosen before any QML that imports Qt Quick Controls is loaded,
    // so it is set here, ahead of the first MyApp.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // From here on Qt's messages go to the probe, which is what fills the list cleanup() reads.
    // Installed any later, warnings from the first screens would be missed.
    qInstallMessageHandler(qmlprobe::collect);
    // A fixed noon keeps the expected texts independent of the day the test runs; the plan's end
    // date in the sample lies nine days before it.
    Clock::setNowForTesting(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
}

// Saves a picture only when the environment variable names a directory; otherwise it returns
// before the wait, so ordinary runs lose no time. The directory must exist already, as saving an
// image does not create one.
void TestProfileQml::screenshot(MyApp& app, const QString& name)
{
    const QString dir = qEnvironmentVariable("VELMOR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // Lets the event loop run for a moment, so that animations and pending layout can settle
    // before the window is grabbed.
    QTest::qWait(150);
    app.window()->grabWindow().save(dir + '/' + name + ".png");
}

// Waits for each text in turn, up to five seconds apiece, because screens fill in only after the
// service has answered. The first text that stays away ends the check with a picture of the window
// and the text's name.
void TestProfileQml::expect(MyApp& app, const QStringList& texts)
{
    for (const QString& text : texts) {
        if (!QTest::qWaitFor([&] { return !qmlprobe::itemsWithText(app.window(), text).isEmpty(); }, 5000)) {
            screenshot(app, QStringLiteral("missing"));
            QFAIL(qPrintable("Not shown: " + text));
        }
    }
}

void TestProfileQml::screensAndDialogsDrawTheirState()
{
    MyApp app;
    QVERIFY(app.start());
    // Grabbed pictures and simulated clicks need a window that is really on the screen, so nothing
    // is shown or pressed before this.
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    FakeService service;
    // The service is reached through the application's own HTTP client, which must accept the
    // service's certificate and know its origin before the first screen sends a request.
    app.http().addTrustedCertificates(FakeService::caFile());
    ApiConfig::configure(service.origin());

    // A list that could not be loaded says so, with "Tekrar Dene", never "no notifications yet".
    service.on("GET", TestContext::api("/notifications"), FakeAnswer::json(401, "{}"));
    app.navigator().clearAndShow(new NotificationListScreen(app.context(), QStringLiteral("PHPSESSID=x")));
    expect(app, {"Bildirimler", "Bildirimler yüklenemedi: HTTP Hatası: 401", "Tekrar Dene"});
    // Checked right after the failure text has appeared: the failed state and the empty state must
    // not be drawn together.
    QVERIFY(qmlprobe::itemsWithText(app.window(), QStringLiteral("Henüz bildirim yok")).isEmpty());
    screenshot(app, "notifications-failed");
    // Unread records: the "N yeni" pill stands right beside the title, not at the bar's far end.
    service.clearAnswers();
    service.on("GET", TestContext::api("/notifications"), FakeAnswer::json(200, R"({"success":true,"data":{
        "unread_count":1,"notifications":[{"id":1,"title":"Yeni","message":"m","type":"info","is_read":false,
        "created_at":"2026-03-10 11:00:00"}]}})"));
    // The same screen loads again instead of a new one being opened, so this also shows that a
    // successful load replaces the failure text.
    qobject_cast<NotificationListScreen*>(app.navigator().top())->_loadNotifications();
    expect(app, {"1 yeni"});
    QQuickItem* pill = qmlprobe::itemsWithText(app.window(), QStringLiteral("1 yeni")).value(0);
    QQuickItem* title = qmlprobe::itemsWithText(app.window(), QStringLiteral("Bildirimler")).value(0);
    QVERIFY(pill && title);
    // The end of the title is taken from its implicit width, the room its text needs, since a
    // layout may make the item itself wider. For a title ending at 182, the pill must start after
    // 182 and before 206.
    const qreal titleEnd = title->mapToScene(QPointF(title->implicitWidth(), 0)).x();
    // The pill's edge is that of the label's parent item, so it is measured there and not at the
    // text inside it.
    const qreal pillStart = pill->parentItem()->mapToScene(QPointF(0, 0)).x();
    QVERIFY2(pillStart > titleEnd && pillStart < titleEnd + 24,
             qPrintable(QStringLiteral("title ends at %1, pill starts at %2").arg(titleEnd).arg(pillStart)));
    screenshot(app, "notifications-unread");

    service.clearAnswers();
    service.on("GET", TestContext::api("/notifications"),
               FakeAnswer::json(200, R"({"success":true,"data":{}})"));
    // An answer without any notification list counts as a successful load with nothing in it, and
    // so leads to the empty state instead of an error.
    qobject_cast<NotificationListScreen*>(app.navigator().top())->_loadNotifications();
    expect(app, {"Henüz bildirim yok", "Yeni bildirimler burada görünecek", "Test Bildirimi Gönder"});

    // The profile: an expired premium plan at 90 % of its notes.
    service.on("GET", TestContext::api("/profile"), FakeAnswer::json(200, profileAnswer));
    // This payment names no plan, so the card only counts it as waiting and adds no remark about
    // it being unneeded.
    service.on(
        "GET", "/api/mobile/payment/pending",
        FakeAnswer::json(
            200, R"({"success":true,"data":{"payments":[{"payment_id":"PAY-1","status":"pending"}]}})"));
    auto* profile = new ProfileScreen(app.context(), QStringLiteral("PHPSESSID=x"), QStringLiteral("ayse"));
    app.navigator().push(profile);
    expect(app, {"Profil", "A", "ayşe", "ayse@example.org", "İstatistikler", "Toplam Notlar", "45",
                 "Premium Üye", "45 / 50", "12.5 MB / 100 MB", "Dosya ekleme", "Etiketleme",
                 "Premium süreniz dolmuş!", "Plan Yenile", "1 ödemeniz onay bekliyor", "Bekleyen Ödemeler",
                 "Hesap Bilgileri", "Ayarlar", "Çıkış Yap"});
    screenshot(app, "profile");
    // The plan badge stays inside its card.
    QQuickItem* badge = qmlprobe::itemsWithText(app.window(), QStringLiteral("Premium Üye")).value(0);
    // Climbs from the badge to the nearest enclosing pane. The class is compared by name because
    // QQuickPane has no public header; if no pane is found the loop ends on null, which the next
    // check reports.
    QQuickItem* card = badge;
    while (card && !card->inherits("QQuickPane"))
        card = card->parentItem();
    QVERIFY(card);
    // Both rectangles are mapped to scene coordinates first, since each item's own rectangle
    // starts at 0,0 and the two could not be compared otherwise.
    const QRectF badgeArea = badge->mapRectToScene(QRectF(0, 0, badge->width(), badge->height()));
    const QRectF cardArea = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
    QVERIFY2(cardArea.contains(badgeArea), qPrintable(QStringLiteral("badge %1,%2 %3 wide; card %4 to %5")
                                                          .arg(badgeArea.x())
                                                          .arg(badgeArea.y())
                                                          .arg(badgeArea.width())
                                                          .arg(cardArea.x())
                                                          .arg(cardArea.right())));

    // "7/3/2024" is created_at, 2024-03-07, written day first and without leading zeros. The
    // sample holds no last login, hence "Hiç giriş yapılmamış".
    profile->_openAccountInfo();
    expect(app, {"Kullanıcı Bilgileri", "Abonelik Bilgileri", "Premium Üye", "7/3/2024",
                 "Hiç giriş yapılmamış", "Aktif", "49.9 TL"});
    screenshot(app, "account-info");
    app.navigator().close(app.navigator().top());

    profile->_openSettings();
    auto* settings = qobject_cast<SettingsScreen*>(app.navigator().top());
    QVERIFY(settings);
    expect(app, {"Genel", "Otomatik Kaydetme", "Yazım Denetimi", "Dil ve Bölge", "Türkçe", "Güvenlik",
                 "İki Faktörlü Kimlik Doğrulama", "Veri Yönetimi", "Hesabı Deaktif Et"});
    screenshot(app, "settings");
    // Spell checking's switch turns the program's checker off and on.
    QQuickItem* spellRow = qmlprobe::itemNamed(app.window()->contentItem(), QStringLiteral("spellCheckRow"));
    QVERIFY(spellRow);
    QQuickItem* spellSwitch = nullptr;
    // Only direct children are searched, so the switch has to stay an immediate child of the row
    // for this to find it.
    for (QQuickItem* child : spellRow->childItems()) {
        if (child->inherits("QQuickSwitch"))
            spellSwitch = child;
    }
    QVERIFY(spellSwitch);
    // The clicks below toggle, so the checker must start enabled for the first one to turn it off.
    QVERIFY(SpellChecker::instance()->isEnabled());
    // Off first, then on again, which leaves the checker shared by the whole program as it was
    // found. Both sides are compared after each click: the checker itself and the switch drawn for
    // it.
    for (const bool on : {false, true}) {
        // The click goes to the window, not to the item, so the switch's centre is converted from
        // its own coordinates to the scene's.
        QTest::mouseClick(
            app.window(), Qt::LeftButton, Qt::NoModifier,
            spellSwitch->mapToScene(QPointF(spellSwitch->width() / 2, spellSwitch->height() / 2)).toPoint());
        QTRY_COMPARE(SpellChecker::instance()->isEnabled(), on);
        QCOMPARE(spellSwitch->property("checked").toBool(), on);
    }

    settings->_showLanguageDialog();
    expect(app, {"Dil Seçin", "English"});
    qobject_cast<LanguageDialog*>(app.navigator().dialogs().last())->_choose(QStringLiteral("English"));
    expect(app, {"English"});
    settings->_showPasswordChangeDialog();
    expect(app, {"Şifre Değiştir", "Mevcut Şifre", "Yeni Şifre (Tekrar)", "Değiştir"});
    app.navigator().dialogs().last()->requestClose(false);
    settings->_showDeactivateAccountDialog();
    auto* form = qobject_cast<DeactivateAccountDialog*>(app.navigator().dialogs().last());
    // "ara" has three characters, which the form's counter must show as "3/200".
    form->setReason(QStringLiteral("ara"));
    expect(app, {"Güvenlik için şifrenizi girin:", "3/200", "Deaktif Et"});
    screenshot(app, "deactivate");
    form->requestClose();
    // The progress and result dialogs are put up directly and the form above was closed without
    // being sent, so both are drawn without the service having to answer a deactivation.
    auto* progress = new ProgressDialog(QStringLiteral("Hesap deaktif ediliyor..."), palette::warning);
    app.navigator().showDialog(progress, false, settings);
    expect(app, {"Hesap deaktif ediliyor..."});
    app.navigator().closeDialog(progress);
    app.navigator().showDialog(
        new ConfirmDialog({QStringLiteral("Hesap Deaktif Edildi"), palette::success, QStringLiteral("Bitti"),
                           QString(), QStringLiteral("Tamam"), palette::success}),
        false, settings);
    expect(app, {"Hesap Deaktif Edildi", "Bitti", "Tamam"});
    screenshot(app, "deactivated");
}

} // namespace tst_profileqml

VELMOR_TEST_MAIN(tst_profileqml::TestProfileQml)
#include "tst_profileqml.moc"
