// The note card actions of the notes home and the attachment download, against the fake service.
#include "TestContext.h"
#include "TestMain.h"
#include "WorkerGate.h"
#include "app/ConfirmDialog.h"
#include "base/Palette.h"
#include "screens/notes/AttachmentDownload.h"
#include "screens/notes/HomeDialogs.h"
#include "screens/notes/HomeScreen.h"

#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_homeactions {

namespace {

const QByteArray notesPath = TestContext::api("/notes");
// The two notes differ on purpose. Note 7 has a title, an HTML body and is_pinned true; note 8 has
// no title, a plain body and the number 1 for is_pinned.
const QByteArray pageOfTwo = R"({"success":true,"data":{"notes":[
    {"id":7,"title":"Başlık","content":"<p>gövde</p>","is_pinned":true},
    {"id":8,"content":"yalnız gövde","is_pinned":1}]}})";

// A loaded home whose requests have been cleared and whose downloads go into a temporary folder.
// Rows 0 and 1 are notes 7 and 8, and requests().first() is the first request that the test itself
// causes.
struct Fixture {
    TestContext t;
    HomeScreen* home = nullptr;
    QTemporaryDir profile;

    Fixture()
    {
        // Set before the screen is made, so its Downloads folder lies inside the temporary profile
        // and not in the real one.
        qputenv("USERPROFILE", profile.path().toUtf8());
        t.service.on("GET", notesPath, FakeAnswer::json(200, pageOfTwo));
        home = new HomeScreen(t.context(), QStringLiteral("PHPSESSID=abc"), QStringLiteral("ayse"));
        home->setWelcomeDelayForTesting(60000);
        t.navigator.push(home);
        // The home sends several requests at the start. The test waits for both the notes and at
        // least five requests, and then a little longer for late ones, so that none of them is
        // counted after the clearing.
        QVERIFY(QTest::qWaitFor([&] { return home->notes().size() == 2 && t.service.requestCount() >= 5; }, 15000));
        QTest::qWait(100);
        t.service.clearRequests();
    }
    ~Fixture() { qunsetenv("USERPROFILE"); }

    // The row must be 0 or 1, as the list is read without a range check of its own.
    NoteRecord note(int row) const { return home->notes().at(row); }
    // Waits for the n-th message of this test.
    QString message(int count = 1)
    {
        // Counts all messages since the start of the test: message(2) waits until there are two
        // and gives the second. After a timeout value() gives an empty text, so the caller's
        // comparison fails without reading past the end.
        if (!QTest::qWaitFor([&] { return t.messageTexts().size() >= count; }, 15000))
            qWarning("no message within 15 s");
        return t.messageTexts().value(count - 1);
    }
    // Only builds the path; the folder need not exist yet.
    QString downloads() const { return QDir(profile.path()).filePath("Downloads"); }
};

} // namespace

// Most tests have the same shape: register the service's answer, start an action on a row, then
// check the message, the request and what did or did not follow.
class TestHomeActions : public QObject {
    Q_OBJECT
private slots:
    void changeOutcomes_data();
    void changeOutcomes();
    void pinnedByTheHomeRuleOnly();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void copyPutsTitleAndBodyOnTheClipboard();
    void copyOfAFormattedBody();
    void cardMenuExportsTheCardsNote();
    void shareOutcomes_data();
    void shareOutcomes();
    void shareDialogCopiesOnlyOnRequest();
    void downloadFileNames_data();
    void downloadFileNames();
    void downloadSavesAndOffersTheFolder();
    void downloadNeverReplacesAFile_data();
    void downloadNeverReplacesAFile();
    void secondDownloadOfOneAttachmentKeepsTheFirst();
    void downloadFailures_data();
    void downloadFailures();
    void unsafeNamesAndFoldersAreRefused();
    void downloadIsWrittenOffTheInterfaceThread();
};

// Each row gives an action on note 7, the request it must send, the service's answer and what
// comes of it. Only a full success reloads the list.
void TestHomeActions::changeOutcomes_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("reloads");
    const FakeAnswer ok = FakeAnswer::json(200, R"({"success":true})");
    QTest::newRow("unpin") << "unpin" << QByteArray("PUT") << TestContext::api("/notes/7/unpin") << ok << "Not sabitleme kaldırıldı!" << true;
    QTest::newRow("archive") << "archive" << QByteArray("PUT") << TestContext::api("/notes/7/archive") << ok << "Not arşivlendi!" << true;
    QTest::newRow("refused") << "archive" << QByteArray("PUT") << TestContext::api("/notes/7/archive")
                             << FakeAnswer::json(200, R"({"success":false,"message":"Olmaz"})") << "API Hatası: Olmaz" << false;
    // The status is judged before the body: "success":true does not help an answer with 404.
    QTest::newRow("status 404") << "unpin" << QByteArray("PUT") << TestContext::api("/notes/7/unpin")
                                << FakeAnswer::json(404, R"({"success":true})") << "HTTP Hatası: 404" << false;
    // Only a real boolean counts. The text "yes" is treated as an answer that cannot be read, not
    // as a refusal by the service.
    QTest::newRow("success as text") << "archive" << QByteArray("PUT") << TestContext::api("/notes/7/archive")
                                     << FakeAnswer::json(200, R"({"success":"yes"})") << "Hata: *" << false;
    QTest::newRow("unreadable") << "archive" << QByteArray("PUT") << TestContext::api("/notes/7/archive")
                                << FakeAnswer::text(200, "<html>", "text/html") << "Hata: *" << false;
    QTest::newRow("dropped") << "unpin" << QByteArray("PUT") << TestContext::api("/notes/7/unpin") << FakeAnswer::dropped()
                             << "Hata: *" << false;
}

void TestHomeActions::changeOutcomes()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    QFETCH(bool, reloads);
    Fixture f;
    f.t.service.on(method, path, answer);
    f.home->_handleNoteAction(action, 0);
    QVERIFY2(matchesMessage(f.message(), message), qPrintable(f.t.messageTexts().join('|')));
    // The fixture has cleared the earlier requests, so the first one is the action itself, and a
    // reload could only come after it.
    const RecordedRequest sent = f.t.service.requests().first();
    QCOMPARE(sent.method, method);
    QCOMPARE(sent.path, path);
    // The action is told by its method and path alone; the body is empty although the content type
    // says JSON.
    QCOMPARE(sent.body, QByteArray());
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(sent.header("Cookie"), QByteArray("PHPSESSID=abc"));
    // True only for exactly two requests, the action and then a load of the first page.
    const auto reloaded = [&f] {
        return f.t.service.requestCount() == 2 && f.t.service.lastRequest().rawQuery == "page=1";
    };
    // A reload is waited for (a slow machine may take a while); its absence is checked after a pause.
    if (reloads) {
        QTRY_VERIFY(reloaded());
    } else {
        QTest::qWait(200);
        QVERIFY(!reloaded());
    }
    // An invalid colour means that the message asked for none of its own, whether the action
    // worked or not.
    QCOMPARE(f.t.messages.requested().first().color.isValid(), false);
}

// The home takes a note as pinned only when is_pinned is the boolean true. Note 8 holds the number
// 1, so "pin" on it sends a request to pin and not to unpin.
void TestHomeActions::pinnedByTheHomeRuleOnly()
{
    Fixture f;
    f.t.service.on("PUT", TestContext::api("/notes/8/pin"), FakeAnswer::json(200, R"({"success":true})"));
    f.home->_handleNoteAction(QStringLiteral("pin"), 1); // is_pinned 1 is not pinned here
    QCOMPARE(f.message(), QStringLiteral("Not sabitlendi!"));
    QCOMPARE(f.t.service.requests().first().path, TestContext::api("/notes/8/pin"));
    QVERIFY(f.home->notes().at(1)->at("is_pinned") == 1); // the record itself is not changed
}

void TestHomeActions::deleteAsksFirst_data()
{
    QTest::addColumn<int>("choice"); // 0 cancel, 1 outside click, 2 confirm
    QTest::newRow("İptal") << 0;
    QTest::newRow("click outside") << 1;
    QTest::newRow("Sil") << 2;
}

void TestHomeActions::deleteAsksFirst()
{
    QFETCH(int, choice);
    Fixture f;
    f.t.service.on("DELETE", TestContext::api("/notes/7"), FakeAnswer::json(200, R"({"success":true})"));
    f.home->_handleNoteAction(QStringLiteral("delete"), 0);
    // value(0) gives null when no dialog is open, which the next check reports.
    auto* dialog = qobject_cast<ConfirmDialog*>(f.t.navigator.dialogs().value(0));
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("Not Sil"));
    QCOMPARE(dialog->text(), QStringLiteral("Bu notu çöp kutusuna taşımak istediğinizden emin misiniz?"));
    QCOMPARE(dialog->property("confirmText").toString(), QStringLiteral("Sil"));
    answerConfirmation(f.t.navigator, dialog, choice);
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    if (choice < 2) {
        // Cancelling must send nothing. Since that cannot be waited for, a pause gives a stray
        // request the time to arrive.
        QTest::qWait(200);
        QCOMPARE(f.t.service.requestCount(), 0);
        return;
    }
    // The message comes only after the confirmation, and the first request since the fixture's
    // clearing is the deletion.
    QCOMPARE(f.message(), QStringLiteral("Not çöp kutusuna taşındı!"));
    QCOMPARE(f.t.service.requests().first().method, QByteArray("DELETE"));
}

void TestHomeActions::copyPutsTitleAndBodyOnTheClipboard()
{
    Fixture f;
    f.home->_handleNoteAction(QStringLiteral("copy"), 0);
    f.home->_handleNoteAction(QStringLiteral("copy"), 1);
    // The readable text as plain text; a formatted body's HTML beside it, a plain body alone.
    QCOMPARE(f.t.desktop.clipboard, QStringList({"Başlık\n\ngövde", "\n\nyalnız gövde"}));
    // Each copy adds an entry to both lists; the one for the plain body is empty, which means that
    // no HTML was offered.
    QCOMPARE(f.t.desktop.clipboardHtml.size(), 2);
    QVERIFY2(f.t.desktop.clipboardHtml[0].startsWith(QStringLiteral("<h1>Başlık</h1>")) &&
                 f.t.desktop.clipboardHtml[0].contains(QStringLiteral("gövde")),
             qPrintable(f.t.desktop.clipboardHtml[0]));
    QCOMPARE(f.t.desktop.clipboardHtml[1], QString());
    QCOMPARE(f.t.messageTexts(), QStringList({"Not panoya kopyalandı!", "Not panoya kopyalandı!"}));
    QCOMPARE(f.t.service.requestCount(), 0);
}

void TestHomeActions::copyOfAFormattedBody()
{
    Fixture f;
    // A record made here and passed in directly, as none of the loaded notes has tags in its title
    // or a script in its body.
    f.home->_copyNote(std::make_shared<Json>(Json::parse(
        R"({"id":9,"title":"A & <B>","content":"<p>Bir <b>kalın</b> söz</p><script>alert(1)</script><ul><li>madde</li></ul><img src=\"http://x/y.png\">"})")));
    QCOMPARE(f.t.desktop.clipboard.size(), 1);
    const QString text = f.t.desktop.clipboard.first();
    const QString html = f.t.desktop.clipboardHtml.first();
    QVERIFY2(text.startsWith(QStringLiteral("A & <B>\n\nBir kalın söz\n")) &&
                 text.contains(QStringLiteral("madde")),
             qPrintable(text));
    // The only "<" allowed in the plain text is the one from the title "A & <B>", which is text
    // and not markup.
    QVERIFY2(!text.contains(u'<', Qt::CaseSensitive) ||
                 text.indexOf(u'<') == text.indexOf(QStringLiteral("<B>")),
             qPrintable(text));
    // In the HTML the same title must be escaped, or its "<B>" would be read as a bold tag.
    QVERIFY2(html.startsWith(QStringLiteral("<h1>A &amp; &lt;B&gt;</h1>")), qPrintable(html));
    QVERIFY2(html.contains(QStringLiteral("<b>kalın</b>")), qPrintable(html));
    QVERIFY2(html.contains(QStringLiteral("<li>madde</li>")), qPrintable(html));
    // Nothing of an untrusted body beyond the tags an editor keeps.
    for (const char* dropped : {"script", "alert", "img", "http://x"})
        QVERIFY2(!html.contains(QLatin1String(dropped)) && !text.contains(QLatin1String(dropped)), dropped);
}

void TestHomeActions::cardMenuExportsTheCardsNote()
{
    Fixture f;
    const QVariantMap first = f.home->exportPartsAt(0);
    QCOMPARE(first.value("title").toString(), QStringLiteral("Başlık"));
    QCOMPARE(first.value("content").toString(), QStringLiteral("<p>gövde</p>"));
    QCOMPARE(f.home->exportPartsAt(1).value("title").toString(), QStringLiteral("Başlıksız"));
    // Row 7 does not exist in a list of two; the answer is an empty map.
    QVERIFY(f.home->exportPartsAt(7).isEmpty());
    // The parts come from the notes already loaded, without asking the service.
    QCOMPARE(f.t.service.requestCount(), 0);
}

void TestHomeActions::shareOutcomes_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message"); // empty: the share dialog opens
    QTest::addColumn<QColor>("color");
    QTest::newRow("link") << FakeAnswer::json(200, R"({"success":true,"data":{"share_url":"https://h/share/ab"}})") << "" << QColor();
    // The link decides: when it is there the dialog opens, even if "success" is false.
    QTest::newRow("link with success false")
        << FakeAnswer::json(200, R"({"success":false,"data":{"share_url":"https://h/share/ab"}})") << "" << QColor();
    // The one failure here with a colour of its own and a text about the session.
    QTest::newRow("401") << FakeAnswer::json(401, "{}") << "Oturum süresi doldu. Lütfen tekrar giriş yapın." << palette::error;
    QTest::newRow("no link, message") << FakeAnswer::json(200, R"({"success":false,"message":"Kapalı"})") << "Paylaşım hatası: Kapalı" << QColor();
    // A null link counts as no link, and without a message from the service a fixed text stands in
    // for the reason.
    QTest::newRow("null link") << FakeAnswer::json(200, R"({"data":{"share_url":null}})") << "Paylaşım hatası: Bilinmeyen paylaşım hatası" << QColor();
    QTest::newRow("unreadable") << FakeAnswer::text(200, "<html>", "text/html") << "Sunucu yanıtı işlenirken hata oluştu" << QColor();
    QTest::newRow("500") << FakeAnswer::json(500, "{}") << "HTTP Hatası: 500" << QColor();
    QTest::newRow("dropped") << FakeAnswer::dropped() << "Hata: *" << QColor();
}

void TestHomeActions::shareOutcomes()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    QFETCH(QColor, color);
    Fixture f;
    f.t.service.on("POST", TestContext::api("/notes/7/share"), answer);
    f.home->_handleNoteAction(QStringLiteral("share"), 0);
    // An empty message in the row stands for success: the dialog opens and nothing is announced.
    if (message.isEmpty()) {
        QTRY_COMPARE(f.t.navigator.dialogs().size(), 1);
        QCOMPARE(qobject_cast<ShareDialog*>(f.t.navigator.dialogs().first())->link(), QStringLiteral("https://h/share/ab"));
        QVERIFY(f.t.messageTexts().isEmpty());
    } else {
        QVERIFY2(matchesMessage(f.message(), message), qPrintable(f.t.messageTexts().join('|')));
        QCOMPARE(f.t.messages.requested().first().color, color);
        QVERIFY(f.t.navigator.dialogs().isEmpty());
    }
    // Holds for both branches: making a link does not touch the clipboard.
    QVERIFY(f.t.desktop.clipboard.isEmpty());
    QCOMPARE(f.t.service.requests().first().body, QByteArray());
}

void TestHomeActions::shareDialogCopiesOnlyOnRequest()
{
    Fixture f;
    f.t.service.on("POST", TestContext::api("/notes/7/share"), FakeAnswer::json(200, R"({"data":{"share_url":"https://h/s/1"}})"));
    f.home->_shareNote(f.note(0));
    QTRY_COMPARE(f.t.navigator.dialogs().size(), 1);
    // Closing the dialog without copying leaves the clipboard empty.
    f.t.navigator.dialogs().first()->requestClose(); // İptal
    QVERIFY(f.t.desktop.clipboard.isEmpty());

    f.home->_shareNote(f.note(0));
    // A count of 1 also shows that the first dialog is gone, as the second share would otherwise
    // make it 2.
    QTRY_COMPARE(f.t.navigator.dialogs().size(), 1);
    // One call puts the link on the clipboard, closes the dialog and announces the copy.
    qobject_cast<ShareDialog*>(f.t.navigator.dialogs().first())->copyAndClose();
    QCOMPARE(f.t.desktop.clipboard, QStringList{"https://h/s/1"});
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    QCOMPARE(f.t.messageTexts(), QStringList{"Paylaşım linki panoya kopyalandı!"});
    QCOMPARE(f.t.messages.requested().first().color, palette::success);
}

// The name comes from the first source that has one: the given name, then a quoted file name in
// the Content-Disposition header, then the last piece of the address. Whatever was chosen is cut
// down to its last part, and a result of nothing or ".." is refused.
void TestHomeActions::downloadFileNames_data()
{
    QTest::addColumn<QVariant>("given"); // invalid: missing
    QTest::addColumn<QVariant>("disposition");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name"); // empty: refused
    const QString url = QStringLiteral("https://h/files/rapor%20son.pdf");
    QTest::newRow("given name") << QVariant("not.txt") << QVariant("attachment; filename=\"x.pdf\"") << url << "not.txt";
    QTest::newRow("quoted disposition") << QVariant() << QVariant("attachment; filename=\"yıl sonu.pdf\"") << url << "yıl sonu.pdf";
    // Only a quoted file name is taken from the header. The header is there, though, so the
    // address is not used and the name becomes "download".
    QTest::newRow("unquoted disposition") << QVariant() << QVariant("attachment; filename=x.pdf") << url << "download";
    QTest::newRow("address piece, decoded") << QVariant() << QVariant() << url << "rapor son.pdf";
    // Without a header, an empty given name is passed over like a missing one and the address is
    // used.
    QTest::newRow("empty given, address") << QVariant("") << QVariant() << url << "rapor son.pdf";
    QTest::newRow("folder parts cut") << QVariant("../../etc/passwd") << QVariant() << url << "passwd";
    QTest::newRow("windows folders cut") << QVariant("C:\\Windows\\evil.dll") << QVariant() << url << "evil.dll";
    // The address piece is decoded before the folders are cut: "..%2F..%2Fx" becomes "../../x",
    // and then "x".
    QTest::newRow("encoded slash in address") << QVariant() << QVariant() << QStringLiteral("https://h/a/..%2F..%2Fx") << "x";
    QTest::newRow("dot dot") << QVariant("..") << QVariant() << url << "";
    // Nothing is left behind the last separator, so there is no name to save under.
    QTest::newRow("ends in a separator") << QVariant("a/") << QVariant() << url << "";
    // With such a header an empty given name does matter: the result is refused, while a missing
    // one gave "download" above.
    QTest::newRow("empty given, unquoted disposition") << QVariant("") << QVariant("attachment; filename=x") << url << "";
    QTest::newRow("quoted dot dot") << QVariant() << QVariant("attachment; filename=\"..\"") << url << "";
}

void TestHomeActions::downloadFileNames()
{
    QFETCH(QVariant, given);
    QFETCH(QVariant, disposition);
    QFETCH(QString, address);
    QFETCH(QString, name);
    // An invalid variant becomes a missing value, while an empty text stays a value that is set;
    // the rows tell the two apart.
    const auto chosen = AttachmentDownload::chooseFileName(
        given.isValid() ? std::optional(given.toString()) : std::nullopt,
        disposition.isValid() ? std::optional(disposition.toString().toUtf8()) : std::nullopt, address);
    if (name.isEmpty()) {
        // A refusal has to come with a reason, as the screen shows one to the user.
        QVERIFY(!chosen.hasValue());
        QVERIFY(!chosen.error().isEmpty());
    } else {
        QCOMPARE(chosen.value(), name);
    }
}

void TestHomeActions::downloadSavesAndOffersTheFolder()
{
    Fixture f;
    // The length is given because the data holds a zero byte: 4 for "%PDF", 2 for the two bytes
    // and 5 for " veri" make 11. Without it the text would end after "%PDF".
    const QByteArray bytes("%PDF\x00\x01 veri", 11);
    f.t.service.on("GET", "/files/7", FakeAnswer::text(200, bytes, "application/pdf")
                                            .withHeader("Content-Disposition", "attachment; filename=\"sunucu.pdf\""));
    // No name is given, so the one in the header, "sunucu.pdf", is used and not the "7" of the
    // address.
    f.home->_openAttachment(f.t.service.origin() + "/files/7", std::nullopt);
    QVERIFY(f.message().startsWith(QStringLiteral("Dosya indirildi: ")));
    const QString path = QDir(f.downloads()).filePath("sunucu.pdf");
    QCOMPARE(f.t.messageTexts().first(), QStringLiteral("Dosya indirildi: ") + QDir::toNativeSeparators(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);

    const RecordedRequest sent = f.t.service.lastRequest();
    // The attachment is fetched with the session's cookie, like the other requests of the home.
    QCOMPARE(sent.header("Cookie"), QByteArray("PHPSESSID=abc"));
    QCOMPARE(sent.header("User-Agent"), QByteArray(AttachmentDownload::userAgent));
    const Message& saved = f.t.messages.requested().first();
    QCOMPARE(saved.durationMs, 5000);
    QCOMPARE(saved.color, palette::success);
    QCOMPARE(saved.actionText, QStringLiteral("Klasörü Aç"));
    // The button on the message opens the folder of the file, not the file itself.
    f.t.messages.triggerAction();
    QCOMPARE(f.t.desktop.openedFolders, QStringList{f.downloads()});
}

void TestHomeActions::downloadNeverReplacesAFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("savedAs");
    QTest::newRow("free name") << "a.txt" << QStringList{"b.txt"} << "a.txt";
    QTest::newRow("taken") << "a.txt" << QStringList{"a.txt"} << "a (1).txt";
    QTest::newRow("taken twice") << "a.txt" << QStringList{"a.txt", "a (1).txt"} << "a (2).txt";
    // The lowest free number is taken, counting from 1, even if a higher one is in use.
    QTest::newRow("gap kept") << "a.txt" << QStringList{"a.txt", "a (2).txt"} << "a (1).txt";
    // The number goes in front of both extensions, so the file keeps its type: "yedek (1).tar.gz".
    QTest::newRow("two extensions") << "yedek.tar.gz" << QStringList{"yedek.tar.gz"} << "yedek (1).tar.gz";
    // Here only ".pdf" is the extension; the dot in "v1.2" belongs to the name.
    QTest::newRow("dots in the name")
        << "v1.2 rapor.pdf" << QStringList{"v1.2 rapor.pdf"} << "v1.2 rapor (1).pdf";
    QTest::newRow("no extension") << "notlar" << QStringList{"notlar"} << "notlar (1)";
    // A dot at the very start begins a name and not an extension, so the number goes to the end.
    QTest::newRow("only a leading dot") << ".ayarlar" << QStringList{".ayarlar"} << ".ayarlar (1)";
    // The slash at the end is a mark for the test, which then makes a folder. A folder takes up a
    // name just as a file does.
    QTest::newRow("a folder of the name") << "a.txt" << QStringList{"a.txt/"} << "a (1).txt";
}

void TestHomeActions::downloadNeverReplacesAFile()
{
    QFETCH(QString, name);
    QFETCH(QStringList, existing);
    QFETCH(QString, savedAs);
    Fixture f;
    const QDir folder(f.downloads());
    // The download normally finds no folder here, so it is made first to hold the files that are
    // in the way.
    QDir().mkpath(f.downloads());
    for (const QString& taken : existing) {
        if (taken.endsWith(u'/')) {
            QVERIFY(folder.mkdir(taken.chopped(1)));
            continue;
        }
        QFile old(folder.filePath(taken));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Each old file holds its own name, so one that was overwritten or mixed up with another
        // is noticed below.
        old.write("eski: " + taken.toUtf8());
    }
    f.t.service.on("GET", "/f", FakeAnswer::text(200, "yeni", "text/plain"));
    f.home->_openAttachment(f.t.service.origin() + "/f", name);
    QCOMPARE(f.message(),
             QStringLiteral("Dosya indirildi: ") + QDir::toNativeSeparators(folder.filePath(savedAs)));
    QFile saved(folder.filePath(savedAs));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("yeni"));
    for (const QString& taken : existing) {
        QFile old(folder.filePath(taken));
        if (!taken.endsWith(u'/')) {
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), "eski: " + taken.toUtf8());
        }
    }
    // Exactly one entry more than before, so no half-written or temporary file is left either. The
    // filter asks for hidden entries because ".ayarlar" may count as one.
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
             existing.size() + 1);
}

void TestHomeActions::secondDownloadOfOneAttachmentKeepsTheFirst()
{
    Fixture f;
    // Two answers for one path are given out one per request, so the two downloads can be told
    // apart by what they hold.
    f.t.service.on("GET", "/f", FakeAnswer::text(200, "ilk", "text/plain"));
    f.t.service.on("GET", "/f", FakeAnswer::text(200, "ikinci", "text/plain"));
    f.home->_openAttachment(f.t.service.origin() + "/f", QStringLiteral("ek.txt"));
    // Started before the first has finished, as no events are handled in between, so both want the
    // name "ek.txt" at about the same time.
    f.home->_openAttachment(f.t.service.origin() + "/f", QStringLiteral("ek.txt"));
    QTRY_COMPARE(f.t.messageTexts().size(), 2);
    QStringList files = QDir(f.downloads()).entryList(QDir::Files);
    files.sort();
    QVERIFY2(files == QStringList({"ek (1).txt", "ek.txt"}), qPrintable(f.t.messageTexts().join(" / ")));
    // Which download gets which name is left open. The contents are sorted so that the test asks
    // only that both were saved whole.
    QByteArrayList contents;
    for (const QString& file : files) {
        QFile saved(QDir(f.downloads()).filePath(file));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        contents.append(saved.readAll());
    }
    std::sort(contents.begin(), contents.end());
    QCOMPARE(contents, QByteArrayList({"ikinci", "ilk"}));
}

void TestHomeActions::downloadFailures_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message");
    // The service's own message is shown when there is one; a readable answer without a message
    // gives "Unknown error".
    QTest::newRow("refused with message") << FakeAnswer::json(403, R"({"message":"Yetkisiz"})") << "Download failed: Yetkisiz";
    QTest::newRow("refused, no message") << FakeAnswer::json(404, R"({"success":false})") << "Download failed: Unknown error";
    // An answer that is not JSON, like a dropped connection, is told as an error and not as a
    // refusal.
    QTest::newRow("refused, unreadable") << FakeAnswer::text(500, "<html>", "text/html") << "Download error: *";
    QTest::newRow("dropped") << FakeAnswer::dropped() << "Download error: *";
}

void TestHomeActions::downloadFailures()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    Fixture f;
    f.t.service.on("GET", "/f", answer);
    f.home->_openAttachment(f.t.service.origin() + "/f", QStringLiteral("f.txt"));
    QVERIFY2(matchesMessage(f.message(), message), qPrintable(f.t.messageTexts().join('|')));
    // These failures come in the primary colour, unlike a file that cannot be saved, which uses
    // the error colour.
    QCOMPARE(f.t.messages.requested().first().color, palette::primary);
    // The body of a refused answer must not end up as a file under the attachment's name.
    QVERIFY(!QFile::exists(QDir(f.downloads()).filePath("f.txt")));
}

void TestHomeActions::unsafeNamesAndFoldersAreRefused()
{
    Fixture f;
    f.t.service.on("GET", "/x", FakeAnswer::text(200, "veri", "text/plain"));
    // The download itself would succeed; it is the name ".." that is refused.
    f.home->_openAttachment(f.t.service.origin() + "/x", QStringLiteral(".."));
    QVERIFY(f.message().startsWith(QStringLiteral("Dosya kaydedilemedi: ")));
    QCOMPARE(f.t.messages.requested().first().color, palette::error);

    // A Downloads "folder" that is a file: nothing is written anywhere.
    QFile blocker(f.downloads());
    // This works only while no Downloads folder exists, so it also shows that the refused name
    // above did not lead to one.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.home->_openAttachment(f.t.service.origin() + "/x", QStringLiteral("y.txt"));
    // The second message of the test, since the first refusal is still in the list.
    QVERIFY(f.message(2).startsWith(QStringLiteral("Dosya kaydedilemedi: ")));
    // The blocking file is the only entry in the profile, so the data was not saved beside it
    // instead.
    QCOMPARE(QDir(f.profile.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"Downloads"});
}

// The gate holds the workers back for as long as its block lasts. That makes the time between the
// answer and the written file long enough to look into.
void TestHomeActions::downloadIsWrittenOffTheInterfaceThread()
{
    Fixture f;
    // Registered once, the answer serves both downloads of this test.
    f.t.service.on("GET", "/a.txt", FakeAnswer::text(200, "içerik", "text/plain"));
    const QString saved = QDir(f.downloads()).filePath("a.txt");
    {
        WorkerGate gate;
        f.home->_openAttachment(f.t.service.origin() + "/a.txt", QStringLiteral("a.txt"));
        // Waits for the request to go out; the pause after it lets the answer come back.
        QTRY_COMPARE(f.t.service.requestCount(), 1);
        // The answer is in, but its file waits for a worker: the window goes on meanwhile.
        QTest::qWait(200);
        QVERIFY(f.t.messageTexts().isEmpty());
        QVERIFY(!QFile::exists(saved));
    }
    // The gate is gone with its block, so the file gets written and the message follows.
    QCOMPARE(f.message(), QStringLiteral("Dosya indirildi: ") + QDir::toNativeSeparators(saved));

    // The screen is left while the file is being written: the file is complete, and the screen
    // that has gone gets no answer.
    QFile::remove(saved);
    {
        WorkerGate gate;
        f.home->_openAttachment(f.t.service.origin() + "/a.txt", QStringLiteral("a.txt"));
        // The count includes the first download, so 2 means that the second request is out.
        QTRY_COMPARE(f.t.service.requestCount(), 2);
        // The screen must be closed after the answer has come in, with the write already waiting
        // for a worker; without the pause the download itself might be what is cut off.
        QTest::qWait(200);
        f.t.navigator.close(f.home);
    }
    // The screen is gone and sends no message, so the file is the only sign that the write has
    // been done.
    QTRY_VERIFY(QFile::exists(saved));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("içerik"));
    // Time for a message that should not come; the one counted below is from the first download.
    QTest::qWait(100);
    QCOMPARE(f.t.messageTexts().size(), 1);
}

} // namespace tst_homeactions

VELMOR_TEST_GUILESS_MAIN(tst_homeactions::TestHomeActions)
#include "tst_homeactions.moc"
