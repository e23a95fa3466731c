// What the window shows when a list cannot be loaded and while a transfer runs: the failure in the
// list's place with "Tekrar Dene" (never the "nothing here yet" text), the message line with the
// same action, and the cancel control of every download and upload bar, each used with the mouse
// as a user would.
#include "QmlProbe.h"
#include "TestContext.h"
#include "TestMain.h"
#include "WindowFixture.h"
#include "screens/archive/ArchiveScreen.h"
#include "screens/notes/CreateNoteScreen.h"
#include "screens/notes/HomeScreen.h"
#include "screens/notes/NoteDetailScreen.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_failurestates {

namespace {

// One note with one attachment. DOWNLOAD is a placeholder: the download test puts the fake
// service's own address there, while the retry test uses the page as it is, since it downloads
// nothing.
const QByteArray onePage =
    R"({"success":true,"data":{"notes":[{"id":1,"title":"Pazartesi","content":"Toplantı notu",
    "attachments":[{"file_name":"rapor.pdf","file_size":1024,"mime_type":"application/pdf","download_url":"DOWNLOAD"}]}]}})";

// Sends a press and release to the window at the item's centre, not to the item itself. Anything
// drawn over the item would take the click, as it would from a user.
void click(QQuickWindow* window, QQuickItem* item)
{
    QTest::mouseClick(window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

bool shows(QQuickWindow* window, const QString& text)
{
    return !qmlprobe::itemsWithText(window, text).isEmpty();
}

} // namespace

// Each test has its own window and service; only the recorded QML warnings are shared, which is
// why they are cleared before and checked after each row.
class TestFailureStates : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qmlprobe::setUp(); }
    void init() { qmlprobe::warnings().clear(); }
    void cleanup() { qmlprobe::verifyNoWarnings(); }
    void homeSaysItsLoadFailedAndRetriesOnAClick();
    void archiveSaysItsLoadFailed();
    void downloadBarsOfferTheirCancel_data();
    void downloadBarsOfferTheirCancel();
    void uploadBarsOfferTheirCancel_data();
    void uploadBarsOfferTheirCancel();
};

void TestFailureStates::homeSaysItsLoadFailedAndRetriesOnAClick()
{
    // The request is left open, so the load can end only through the time limit set below.
    WindowFixture w(
        [](FakeService& service) { service.on("GET", TestContext::api("/notes"), FakeAnswer::never()); });
    // The limit of 1000 ms is the "1 saniye" in the expected text. It is set before the home is
    // shown, so that it applies to the first load.
    w.app.http().setTimeLimitForTesting(1000);
    auto* home = new HomeScreen(w.app.context(), QStringLiteral("PHPSESSID=x"), QStringLiteral("ayşe"));
    // Puts the welcome far beyond the length of the test, so it does not mix with the messages and
    // buttons counted here.
    home->setWelcomeDelayForTesting(600000);
    w.app.navigator().clearAndShow(home);
    QVERIFY(QTest::qWaitForWindowExposed(w.app.window()));
    QVERIFY(home->isLoading());

    const QString failure = QStringLiteral("Notlar yüklenemedi: Sunucu 1 saniye içinde yanıt vermedi.");
    // A wait longer than Qt Test's usual five seconds, for a failure that cannot come before the
    // limit has run out.
    QTRY_VERIFY_WITH_TIMEOUT(shows(w.app.window(), failure), 10000);
    QVERIFY(!shows(w.app.window(), QStringLiteral("Henüz not yok")));
    // Once in the list's place, once in the message line; each with "Tekrar Dene".
    QCOMPARE(qmlprobe::itemsWithText(w.app.window(), failure).size(), 2);
    QCOMPARE(qmlprobe::buttons(w.app.window(), QStringLiteral("Tekrar Dene")).size(), 2);
    qmlprobe::screenshot(w.app.window(), QStringLiteral("home-load-failed"));

    // The answer that never comes is removed before the working one is registered for the same
    // address.
    w.service.clearAnswers();
    w.service.on("GET", TestContext::api("/notes"), FakeAnswer::json(200, onePage));
    // With the message line gone one "Tekrar Dene" is left, the one in the list's place, so the
    // click below is sure to try that one.
    w.app.messages().dismiss();
    QTRY_COMPARE(qmlprobe::buttons(w.app.window(), QStringLiteral("Tekrar Dene")).size(), 1);
    click(w.app.window(), qmlprobe::buttons(w.app.window(), QStringLiteral("Tekrar Dene")).first());
    QTRY_VERIFY(shows(w.app.window(), QStringLiteral("Toplantı notu")));
    QVERIFY(!shows(w.app.window(), failure));
    // The load that failed and the one the click started: nothing was retried without being asked.
    QCOMPARE(w.requestsTo("GET", "/notes"), 2);
}

void TestFailureStates::archiveSaysItsLoadFailed()
{
    WindowFixture w([](FakeService& service) {
        // The status reappears in the expected text as "HTTP Hatası: 500". The 2 counted below is
        // again the list's place and the message line.
        service.on("GET", TestContext::api("/notes/archive"), FakeAnswer::json(500, "{}"));
    });
    w.app.navigator().clearAndShow(
        new ArchiveScreen(w.app.context(), QStringLiteral("PHPSESSID=x"), QStringLiteral("ayşe")));
    QVERIFY(QTest::qWaitForWindowExposed(w.app.window()));
    QTRY_COMPARE(
        qmlprobe::itemsWithText(w.app.window(), QStringLiteral("Arşiv yüklenemedi: HTTP Hatası: 500")).size(),
        2);
    QVERIFY(!shows(w.app.window(), QStringLiteral("Arşivlenmiş not yok")));
    QCOMPARE(qmlprobe::buttons(w.app.window(), QStringLiteral("Tekrar Dene")).size(), 2);
    qmlprobe::screenshot(w.app.window(), QStringLiteral("archive-load-failed"));
}

void TestFailureStates::downloadBarsOfferTheirCancel_data()
{
    // Chooses both the screen and the address that serves its list; the steps after that are the
    // same for the two.
    QTest::addColumn<bool>("archive");
    QTest::newRow("notes home") << false;
    QTest::newRow("archive") << true;
}

void TestFailureStates::downloadBarsOfferTheirCancel()
{
    QFETCH(bool, archive);
    QTemporaryDir profile;
    // Points the download folder into a temporary directory, so the check at the end can look for
    // the file there and the real user's folder is left alone.
    qputenv("USERPROFILE", profile.path().toUtf8());
    WindowFixture w([archive](FakeService& service) {
        // The shared page is copied before the placeholder is replaced, as the service's address
        // is known only in here.
        QByteArray page = onePage;
        page.replace("DOWNLOAD", (service.origin() + "/files/1").toUtf8());
        service.on("GET", TestContext::api(archive ? "/notes/archive" : "/notes"),
                   FakeAnswer::json(200, page));
        // With no answer the download stays under way, and its bar stays up until the click
        // cancels it.
        service.on("GET", "/files/1", FakeAnswer::never());
    });
    Screen* screen = nullptr;
    if (archive) {
        screen = new ArchiveScreen(w.app.context(), QStringLiteral("PHPSESSID=x"), QStringLiteral("ayşe"));
    } else {
        auto* home = new HomeScreen(w.app.context(), QStringLiteral("PHPSESSID=x"), QStringLiteral("ayşe"));
        home->setWelcomeDelayForTesting(600000);
        screen = home;
    }
    w.app.navigator().clearAndShow(screen);
    QVERIFY(QTest::qWaitForWindowExposed(w.app.window()));
    QTRY_VERIFY(shows(w.app.window(), QStringLiteral("rapor.pdf")));
    QVERIFY(qmlprobe::buttons(w.app.window(), QStringLiteral("İndirmeyi İptal Et")).isEmpty());

    click(w.app.window(), qmlprobe::itemsWithText(w.app.window(), QStringLiteral("rapor.pdf")).first());
    // Waits for the request to reach the service, so that what gets cancelled is a transfer that
    // has really begun.
    QTRY_COMPARE(w.requestsTo("GET", "/files/1"), 1);
    QTRY_COMPARE(qmlprobe::buttons(w.app.window(), QStringLiteral("İndirmeyi İptal Et")).size(), 1);
    qmlprobe::screenshot(w.app.window(),
                         archive ? QStringLiteral("archive-download") : QStringLiteral("home-download"));
    click(w.app.window(), qmlprobe::buttons(w.app.window(), QStringLiteral("İndirmeyi İptal Et")).first());
    QTRY_VERIFY(qmlprobe::buttons(w.app.window(), QStringLiteral("İndirmeyi İptal Et")).isEmpty());
    QCOMPARE(w.app.navigator().top(), screen); // the click reached the bar, nothing drawn over it
    // Read by property name because the variable has the base type, which stands for either
    // screen.
    auto* progress = screen->property("download").value<TransferProgress*>();
    QVERIFY(progress && !progress->active());
    // Gives a late message time to appear; checked at once, the list could be empty merely because
    // it was too early.
    QTest::qWait(200);
    QVERIFY(w.app.messages().requestedTexts().isEmpty()); // a cancel tells nothing
    QVERIFY(!QFile::exists(QDir(profile.path()).filePath("Downloads/rapor.pdf")));
    qunsetenv("USERPROFILE");
}

void TestFailureStates::uploadBarsOfferTheirCancel_data()
{
    QTest::addColumn<bool>("creation");
    // The complete list of texts expected, in order. The editor's row has a single one although
    // two files are dropped: the file that was never sent is not reported.
    QTest::addColumn<QStringList>("messages");
    // The editor sends its files one by one: the cancel stops the one under way and the rest.
    QTest::newRow("editor") << false << QStringList{"bir.txt yüklenmedi: yükleme iptal edildi"};
    // A new note's files go in one request after the note: the note stays, without them.
    QTest::newRow("creation") << true
                              << QStringList{"2 dosya seçildi",
                                             "Dosya yükleme iptal edildi: not, dosyaları olmadan kaydedildi.",
                                             "Not başarıyla oluşturuldu!"};
}

void TestFailureStates::uploadBarsOfferTheirCancel()
{
    QFETCH(bool, creation);
    QFETCH(QStringList, messages);
    // 42 is the id the service gives the new note below; 7 is the id of the note the editor opens.
    const QByteArray attachments =
        TestContext::api(creation ? "/notes/42/attachments" : "/notes/7/attachments");
    WindowFixture w([&](FakeService& service) {
        service.on("GET", TestContext::api("/categories"),
                   FakeAnswer::json(200, R"({"success":true,"data":[]})"));
        service.on("GET", TestContext::api("/profile"), FakeAnswer::json(500, "{}"));
        service.on("GET", TestContext::api("/notes"),
                   FakeAnswer::json(200, R"({"success":true,"data":{"notes":[]}})"));
        service.on("POST", TestContext::api("/notes"),
                   FakeAnswer::json(200, R"({"success":true,"data":{"note":{"id":42}}})"));
        // The upload gets no answer, so it is still running when the cancel is clicked.
        service.on("POST", attachments, FakeAnswer::never());
    });
    QTemporaryDir folder;
    QList<QUrl> files;
    for (const QString& name : {QStringLiteral("bir.txt"), QStringLiteral("iki.txt")}) {
        // The file is closed when the loop's body ends, so its content is written out before a
        // screen reads it. Each holds its own name 1000 times: "bir.txt" makes 7 * 1000 = 7000
        // bytes.
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8().repeated(1000));
        files.append(QUrl::fromLocalFile(file.fileName()));
    }
    Screen* screen = nullptr;
    const QString cancel = QStringLiteral("Yüklemeyi İptal Et");
    if (creation) {
        // Over the notes home, where a new note is made.
        auto* home = new HomeScreen(w.app.context(), QStringLiteral("PHPSESSID=x"), QStringLiteral("ayşe"));
        home->setWelcomeDelayForTesting(600000);
        w.app.navigator().clearAndShow(home);
        auto* create = new CreateNoteScreen(w.app.context(), QStringLiteral("PHPSESSID=x"), {}, {});
        // Pushed over the home rather than shown alone, so there is a screen to return to once the
        // note is made.
        QVERIFY(w.app.navigator().push(create));
        create->files()->_dropFiles(files);
        // The note is created only after both files are listed; otherwise the upload could start
        // with fewer.
        QTRY_COMPARE(create->files()->selectedFiles().size(), 2);
        create->setBodyText(QStringLiteral("gövde"));
        create->_createNote();
        screen = create;
    } else {
        auto* editor = new NoteDetailScreen(
            w.app.context(),
            std::make_shared<Json>(Json::parse(R"({"id":7,"title":"Başlık","content":"gövde"})")),
            QStringLiteral("PHPSESSID=x"));
        w.app.navigator().clearAndShow(editor);
        // Editing is started before the files are dropped. No save follows: the drop alone leads
        // to the upload awaited below.
        editor->_startEditing();
        editor->_dropFiles(files);
        screen = editor;
    }
    QVERIFY(QTest::qWaitForWindowExposed(w.app.window()));
    // One request in both cases, for different reasons: the editor has sent the first of its two
    // files, the creation both at once.
    QTRY_COMPARE(w.requestsTo("POST", attachments), 1);
    QTRY_COMPARE(qmlprobe::buttons(w.app.window(), cancel).size(), 1);
    qmlprobe::screenshot(w.app.window(),
                         creation ? QStringLiteral("creation-upload") : QStringLiteral("editor-upload"));
    click(w.app.window(), qmlprobe::buttons(w.app.window(), cancel).first());
    if (creation) {
        QTRY_VERIFY(w.app.navigator().top() != screen); // the note was made: back on the home
    } else {
        // Both flags have to fall, so the screen is usable again and does not merely lack its bar.
        QTRY_VERIFY(!screen->property("isUploading").toBool() && !screen->property("isBusy").toBool());
        QVERIFY(qmlprobe::buttons(w.app.window(), cancel).isEmpty());
        QCOMPARE(w.app.navigator().top(), screen);
    }
    // Waits until the cancelled request has left the ledger, so the counts below are final.
    QTRY_COMPARE(w.app.http().ledger().underWay(), 0);
    // Time for a further request to show itself. If the editor went on to its second file, the
    // count below would be 2.
    QTest::qWait(300);
    QCOMPARE(w.requestsTo("POST", attachments), 1);   // nothing sent after the cancel
    QCOMPARE(w.app.http().ledger().failedCount(), 0); // a cancel is no failure to save
    QCOMPARE(w.app.messages().requestedTexts(), messages);
}

} // namespace tst_failurestates

VELMOR_TEST_MAIN(tst_failurestates::TestFailureStates)
#include "tst_failurestates.moc"
