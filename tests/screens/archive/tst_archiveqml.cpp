// The archive and trash screens in the real window: their QML loads without a warning and shows
// the cards, empty states, dialogs and bars of each screen.
#include "TestMain.h"
#include "QmlProbe.h"
#include "TestContext.h"
#include "app/ConfirmDialog.h"
#include "app/MyApp.h"
#include "screens/archive/ArchiveScreen.h"
#include "screens/archive/TrashScreen.h"

#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_archiveqml {

namespace {

// Runs the complete application window against a local fake service and checks what its QML draws.
// A test points the process-wide ApiConfig at the service, shows a shelf screen, then searches the
// window's items for texts or buttons through qmlprobe. Two of the tests get this setup from
// ShelfWindow, while the empty-state test does it by hand because it walks on from one shelf to
// the other. QML warnings gathered during a test fail it in cleanup().
const QByteArray notesWithFiles = R"({"success":true,"data":{"notes":[
    {"id":1,"title":"Arşivli not","content":"<p>Bir</p><p>İki</p><p>Üç</p>","archived_at":"2024-03-05 14:30:00",
     "deleted_at":"2024-03-06 10:00:00",
     "attachments":[{"file_name":"rapor.pdf","file_size":1048576,"mime_type":"application/pdf","download_url":"files/1"},
                    {"file_name":"foto.png","file_size":2048,"mime_type":"image/png"},{"file_name":"c.txt"}]},
    {"id":2,"archived_at":"bozuk"}]}})";

// The archive or the trash in the real window, its list answered with `notes`.
struct ShelfWindow {
    MyApp app;
    FakeService service;
    // Stays false when the app does not start or the window is not exposed in time, so a test must
    // check it before touching the window.
    bool shown = false;

    ShelfWindow(bool archive, const QByteArray& notes)
    {
        if (!app.start())
            return;
        // Certificate, address and answer all have to be in place before the screen is shown,
        // because showing it starts the first list load.
        app.http().addTrustedCertificates(FakeService::caFile());
        ApiConfig::configure(service.origin());
        service.on("GET", TestContext::api(archive ? "/notes/archive" : "/notes/trash"),
                   FakeAnswer::json(200, notes));
        // The two screen classes have no common pointer type of their own, so one branch is cast
        // to Screen* and the other converts to it.
        Screen* screen = archive
                             ? static_cast<Screen*>(new ArchiveScreen(app.context(), "PHPSESSID=x", "ayşe"))
                             : new TrashScreen(app.context(), "PHPSESSID=x", "ayşe");
        app.navigator().clearAndShow(screen);
        shown = QTest::qWaitForWindowExposed(app.window());
    }
    // The address outlives this object, so it is put back before the service it points at goes
    // away.
    ~ShelfWindow() { ApiConfig::configure(QStringLiteral("https://velmor.app")); }
};

} // namespace

// Qt Test calls init() and cleanup() around every data row, so a warning is charged to the row
// that caused it.
class TestArchiveQml : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The style has to be chosen before the first QML that uses Qt Quick Controls is loaded.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        qInstallMessageHandler(qmlprobe::collect);
    }
    void init() { qmlprobe::warnings().clear(); }
    void cleanup() { QVERIFY2(qmlprobe::warnings().isEmpty(), qPrintable(qmlprobe::warnings().join('\n'))); }
    void screensDrawTheirCardsAndBars_data();
    void screensDrawTheirCardsAndBars();
    void emptyStatesAndDialogs();
    void cardButtonsDoWhatTheySay_data();
    void cardButtonsDoWhatTheySay();
};

void TestArchiveQml::screensDrawTheirCardsAndBars_data()
{
    QTest::addColumn<bool>("archive");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("absent");
    // The first note has three files: two get a row (1048576 bytes read "1.0 MB", 2048 read "2.0
    // KB") and the third is folded into "+1 dosya daha...", so "c.txt" must be absent. The second
    // note has no title and an unreadable date, which gives "Başlıksız" and "Bilinmiyor". The page
    // bar runs from 1 to 5, hence no "6".
    QTest::newRow("archive") << true << QStringList{"Arşiv",
                                                    "Arşivli not",
                                                    "Başlıksız",
                                                    "Arşivlendi: 5/3/2024",
                                                    "Arşivlendi: Bilinmiyor",
                                                    "3 dosya",
                                                    "rapor.pdf",
                                                    "1.0 MB",
                                                    "2.0 KB",
                                                    "+1 dosya daha...",
                                                    "Arşivden Çıkar",
                                                    "Çöp Kutusu",
                                                    "Hatırlatıcı",
                                                    "1",
                                                    "5"}
                             << QStringList{"c.txt", "6", "Geri Yükle"};
    // The same notes in the trash are dated by deleted_at, so the day is 6 and not 5, and the page
    // bar ends at 3.
    QTest::newRow("trash") << false << QStringList{"Çöp Kutusu", "Arşivli not", "Silindi: 6/3/2024",
                                                   "3 dosya",    "foto.png",    "Geri Yükle",
                                                   "Kalıcı Sil", "1",           "3"}
                           << QStringList{"4", "Hatırlatıcı", "Arşivden Çıkar"};
}

void TestArchiveQml::screensDrawTheirCardsAndBars()
{
    QFETCH(bool, archive);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, absent);
    ShelfWindow w(archive, notesWithFiles);
    QVERIFY(w.shown);
    MyApp& app = w.app;
    for (const QString& text : texts)
        QTRY_VERIFY2(!qmlprobe::itemsWithText(app.window(), text).isEmpty(), qPrintable(text));
    // This check does not wait, so it must follow the loop above: before the cards are drawn, any
    // text would count as absent.
    for (const QString& text : absent)
        QVERIFY2(qmlprobe::itemsWithText(app.window(), text).isEmpty(), qPrintable(text));
    if (const QString dir = qEnvironmentVariable("VELMOR_SCREENSHOT_DIR"); !dir.isEmpty())
        app.window()->grabWindow().save(dir + (archive ? "/archive.png" : "/trash.png"));
}

void TestArchiveQml::emptyStatesAndDialogs()
{
    MyApp app;
    QVERIFY(app.start());
    FakeService service;
    app.http().addTrustedCertificates(FakeService::caFile());
    ApiConfig::configure(service.origin());
    service.on("GET", TestContext::api("/notes/archive"),
               FakeAnswer::json(200, R"({"success":true,"data":{"notes":[]}})"));
    // A record with nothing but an id is enough for the unknown date and for a delete that can be
    // asked for.
    service.on("GET", TestContext::api("/notes/trash"),
               FakeAnswer::json(200, R"({"success":true,"data":{"notes":[{"id":4}]}})"));
    auto* archive = new ArchiveScreen(app.context(), "PHPSESSID=x", "ayşe");
    app.navigator().clearAndShow(archive);
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    QTRY_VERIFY(!qmlprobe::itemsWithText(app.window(), QStringLiteral("Arşivlenmiş not yok")).isEmpty());

    archive->showSearchDialog();
    QTRY_VERIFY(!qmlprobe::itemsWithText(app.window(), QStringLiteral("Arşivde Arama")).isEmpty());
    QVERIFY(!qmlprobe::itemsWithText(app.window(), QStringLiteral("Temizle")).isEmpty());
    QVERIFY(!qmlprobe::itemsWithText(app.window(), QStringLiteral("Kapat")).isEmpty());
    // Closed here so that the first dialog in the list further down is the delete confirmation.
    app.navigator().dialogs().first()->requestClose();

    archive->openOtherShelf();
    auto* trash = qobject_cast<TrashScreen*>(app.navigator().top());
    QVERIFY(trash);
    QTRY_VERIFY(!qmlprobe::itemsWithText(app.window(), QStringLiteral("Silindi: Bilinmiyor")).isEmpty());
    trash->cardAction(ShelfScreen::CardAction::PermanentDelete, 0);
    QTRY_VERIFY(!qmlprobe::itemsWithText(app.window(), QStringLiteral("Kalıcı Silme")).isEmpty());
    QVERIFY(!qmlprobe::itemsWithText(app.window(), QStringLiteral("Sil")).isEmpty());
    // Answering false declines the deletion.
    qobject_cast<ConfirmDialog*>(app.navigator().dialogs().first())->requestClose(false);

    // Without the old answer, the empty list is all the trash can receive on its next load.
    service.clearAnswers();
    service.on("GET", TestContext::api("/notes/trash"),
               FakeAnswer::json(200, R"({"success":true,"data":{"notes":[]}})"));
    trash->loadPage(2);
    QTRY_VERIFY(!qmlprobe::itemsWithText(app.window(), QStringLiteral("Çöp kutusu boş")).isEmpty());
    ApiConfig::configure(QStringLiteral("https://velmor.app"));
}

void TestArchiveQml::cardButtonsDoWhatTheySay_data()
{
    QTest::addColumn<bool>("archive");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path"); // empty: the confirmation is asked first
    QTest::newRow("Arşivden Çıkar") << true << "Arşivden Çıkar" << QByteArray("PUT")
                                    << TestContext::api("/notes/4/unarchive");
    QTest::newRow("Hatırlatıcı") << true << "Hatırlatıcı" << QByteArray("POST")
                                 << TestContext::api("/notes/4/reminder");
    QTest::newRow("Geri Yükle") << false << "Geri Yükle" << QByteArray("POST")
                                << TestContext::api("/notes/4/restore");
    // An empty path sends the test to its dialog branch, since this button must ask before any
    // request goes out.
    QTest::newRow("Kalıcı Sil") << false << "Kalıcı Sil" << QByteArray() << QByteArray();
}

// A click on a card's button in the real window reaches the screen as the button's own action.
void TestArchiveQml::cardButtonsDoWhatTheySay()
{
    QFETCH(bool, archive);
    QFETCH(QString, label);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    ShelfWindow w(archive, R"({"success":true,"data":{"notes":[{"id":4,"title":"Not"}]}})");
    QVERIFY(w.shown);
    MyApp& app = w.app;
    QList<QQuickItem*> found;
    // The assignment sits inside the polled condition, so the search is repeated on each try. The
    // size is tested first, which keeps first() from running on an empty list.
    QTRY_VERIFY((found = qmlprobe::buttons(app.window(), label)).size() == 1 && found.first()->isEnabled());
    QQuickItem* button = found.first();
    QTest::mouseClick(app.window(), Qt::LeftButton, Qt::NoModifier,
                      button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    if (path.isEmpty()) {
        QTRY_VERIFY(!qmlprobe::itemsWithText(app.window(), QStringLiteral("Kalıcı Silme")).isEmpty());
        qobject_cast<ConfirmDialog*>(app.navigator().dialogs().first())->requestClose(false);
    } else {
        // Counting by method and path leaves out the GET that loaded the list.
        QTRY_COMPARE(w.service.requestCount(method, path), 1);
    }
}

} // namespace tst_archiveqml

VELMOR_TEST_MAIN(tst_archiveqml::TestArchiveQml)
#include "tst_archiveqml.moc"
