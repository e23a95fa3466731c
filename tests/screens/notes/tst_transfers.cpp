// Files dropped on the note creation screen or the editor are taken exactly as a choice in their
// file dialog; downloads report their progress, and a cancelled one leaves no file behind.
#include "TestMain.h"
#include "CreateNoteFixture.h"
#include "WorkerGate.h"
#include "screens/notes/AttachmentDownload.h"
#include "screens/notes/NoteDetailScreen.h"
#include "screens/notes/TransferProgress.h"

#include <QSignalSpy>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_transfers {

namespace {

// The size rows and the download bodies are built from this: 11 * MB is 11534336 bytes, 3 * MB is
// 3145728.
constexpr qint64 MB = 1048576;

// The files of a choice, each "name=size"; a negative size names a file that does not exist.
QStringList makeFiles(CreateFixture& f, const QStringList& namesAndSizes)
{
    QStringList paths;
    for (const QString& file : namesAndSizes) {
        // "bir.pdf=1023" splits into the name "bir.pdf" and the size 1023. "yok.txt=-1" gives -1,
        // so only a path is built and nothing is created on disk. A size that is no number would
        // read as 0, not as a file that does not exist.
        const QString name = file.section(QLatin1Char('='), 0, 0);
        const qint64 size = file.section(QLatin1Char('='), 1).toLongLong();
        paths.append(size < 0 ? f.files.filePath(name) : f.makeFile(name, size));
    }
    return paths;
}

// Two remote addresses are appended whatever the input, so even an empty list of paths gives a
// drop of two URLs. dropOfNothingLocalDoesNothing relies on that.
QList<QUrl> asDropped(const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    // Addresses that are no local files ride along and are left out.
    urls.append(QUrl(QStringLiteral("https://example.com/uzak.txt")));
    urls.append(QUrl(QStringLiteral("ftp://127.0.0.1/x.txt")));
    return urls;
}

const QByteArray editorNote = R"({"id":7,"title":"Başlık","content":"gövde"})";
const QByteArray attachmentsPath = TestContext::api("/notes/7/attachments");

// The editor of note 7, its categories loaded.
struct Editor {
    TestContext t;
    QTemporaryDir downloads;
    QTemporaryDir files;
    // Created in the constructor and handed to the navigator; this struct does not delete it.
    NoteDetailScreen* screen = nullptr;

    Editor()
    {
        // downloadReportsProgress expects both the saved file and the path in the message to lie
        // in this temporary folder.
        t.desktop.downloads = downloads.path();
        // The answers are registered before the screen is pushed, because opening it sends the
        // request for the categories.
        t.service.on("GET", TestContext::api("/categories"),
                     FakeAnswer::json(200, R"({"success":true,"data":[]})"));
        t.service.on("POST", attachmentsPath,
                     FakeAnswer::json(200, R"({"success":true,"data":{"id":31,"file_name":"x"}})"));
        screen = new NoteDetailScreen(t.context(), std::make_shared<Json>(Json::parse(editorNote)),
                                      QStringLiteral("PHPSESSID=abc"));
        t.navigator.push(screen);
        // A constructor cannot fail the test, so running out of the 15 seconds only leaves a
        // warning in the log.
        if (!QTest::qWaitFor([&] { return t.service.requestCount() == 1; }, 15000))
            qWarning("categories were not asked for");
        // Forgetting the categories request lets the tests count from zero: a drop of nothing
        // local expects 0 requests, a download exactly 1.
        t.service.clearRequests();
    }

    QString makeFile(const QString& name)
    {
        // The name goes into the content, so files of different names differ in their bytes too.
        // The path is returned even if the file could not be opened; the QFile closes itself on
        // return.
        QFile file(files.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(name.toUtf8() + " içeriği");
        return file.fileName();
    }

    // The file names of the uploads sent, in order.
    QStringList uploadedNames() const
    {
        QStringList names;
        for (const RecordedRequest& request : t.service.requests()) {
            // The search text is 10 bytes long, so the name begins at start + 10 and runs to the
            // next quote: for filename="bir.pdf" that is 7 bytes. Only the first file of a body is
            // read, so a request with two files would give one name.
            const qsizetype start = request.body.indexOf("filename=\"");
            if (request.method == "POST" && start >= 0) {
                const qsizetype from = start + 10;
                names.append(
                    QString::fromUtf8(request.body.mid(from, request.body.indexOf('"', from) - from)));
            }
        }
        return names;
    }
};

} // namespace

// The comparing tests build two separate fixtures, one fed through the file dialog and one through
// a drop, and hold the second against the first. The download tests drive one editor and watch its
// TransferProgress.
class TestTransfers : public QObject {
    Q_OBJECT
private slots:
    void creationDropEqualsDialogChoice_data();
    void creationDropEqualsDialogChoice();
    void editorDropEqualsDialogChoice();
    void dropOfNothingLocalDoesNothing();
    void downloadReportsProgress();
    void cancelLeavesNoFile_data();
    void cancelLeavesNoFile();
};

// The rows name only the input. What the dialog makes of the same files is the expectation, so a
// changed message text needs no change here.
void TestTransfers::creationDropEqualsDialogChoice_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::newRow("two accepted") << QStringList{"bir.pdf=1023", "iki.png=2048"};
    QTest::newRow("too many") << QStringList{"a.txt=1", "b.txt=1", "c.txt=1"};
    // The second entry becomes "büyük.bin=11534336", next to a file of 10 bytes that is small
    // enough on its own.
    QTest::newRow("one too large") << QStringList{"küçük.txt=10",
                                                  QStringLiteral("büyük.bin=%1").arg(11 * MB)};
    QTest::newRow("one missing") << QStringList{"var.txt=3", "yok.txt=-1"};
}

void TestTransfers::creationDropEqualsDialogChoice()
{
    QFETCH(QStringList, files);
    CreateFixture chosen;
    chosen.pick(makeFiles(chosen, files));

    CreateFixture dropped;
    // Counted before the drop, so that the wait below ends on a message the drop caused and not on
    // an earlier one.
    const qsizetype before = dropped.t.messages.requested().size();
    dropped.screen->files()->_dropFiles(asDropped(makeFiles(dropped, files)));
    QTRY_VERIFY(dropped.t.messages.requested().size() > before);

    // Without this, two empty lists would compare equal and the test would pass with nothing
    // reported.
    QVERIFY(!chosen.t.messageTexts().isEmpty());
    QCOMPARE(dropped.t.messageTexts(), chosen.t.messageTexts());
    QCOMPARE(dropped.fileNames(), chosen.fileNames());
    // The same text could still be shown as a success in one case and an error in the other, so
    // the colour is compared as well.
    QCOMPARE(dropped.t.messages.requested().last().color, chosen.t.messages.requested().last().color);
    QCOMPARE(dropped.t.desktop.fileDialogsOpened, 0);
}

void TestTransfers::editorDropEqualsDialogChoice()
{
    Editor chosen;
    chosen.screen->_startEditing();
    chosen.t.desktop.filesToPick = {chosen.makeFile("bir.pdf"), chosen.makeFile("iki.txt")};
    chosen.screen->_pickAndUploadFile();
    // The two files lead to two messages; waiting for both keeps the comparison below from seeing
    // a half finished upload.
    QTRY_VERIFY(chosen.t.messageTexts().size() == 2);

    Editor dropped;
    dropped.screen->_startEditing();
    dropped.screen->_dropFiles(asDropped({dropped.makeFile("bir.pdf"), dropped.makeFile("iki.txt")}));
    QTRY_VERIFY(dropped.t.messageTexts().size() == 2);

    QCOMPARE(dropped.t.messageTexts(), chosen.t.messageTexts());
    // Compared with a fixed list first, since two editors that both sent the wrong names would
    // still equal each other.
    QCOMPARE(dropped.uploadedNames(), (QStringList{"bir.pdf", "iki.txt"}));
    QCOMPARE(dropped.uploadedNames(), chosen.uploadedNames());
    QCOMPARE(dropped.screen->attachmentList().size(), chosen.screen->attachmentList().size());
    QVERIFY(!dropped.screen->isUploading());
}

void TestTransfers::dropOfNothingLocalDoesNothing()
{
    Editor editor;
    editor.screen->_dropFiles(asDropped({}));
    CreateFixture creation;
    creation.screen->files()->_dropFiles(asDropped({}));
    QVERIFY(!editor.screen->isUploading());
    QVERIFY(!creation.screen->files()->isReading());
    QCOMPARE(editor.t.service.requestCount(), 0);
    QCOMPARE(editor.t.messageTexts(), QStringList());
    QCOMPARE(creation.t.messageTexts(), QStringList());
}

void TestTransfers::downloadReportsProgress()
{
    Editor f;
    const QByteArray body(3 * MB, 'v');
    f.t.service.on("GET", "/uploads/u7/big.bin", FakeAnswer::text(200, body, "application/octet-stream"));
    QList<QPair<double, double>> seen;
    // Connected before the download starts so that the first report is caught too. Each signal is
    // turned into a pair of received and total bytes, read from the object at that moment.
    connect(f.screen->download(), &TransferProgress::progressChanged, this, [&] {
        seen.append({f.screen->download()->received(), f.screen->download()->total()});
    });
    f.screen->_downloadAttachment(Json::parse(R"({"file_name":"big.bin","file_path":"u7/big.bin"})"));
    // Checked without waiting: the download must count as active as soon as the call returns.
    QVERIFY(f.screen->download()->active());
    QTRY_COMPARE(f.t.messageTexts(),
                 QStringList{"Dosya indirildi: " +
                             QDir::toNativeSeparators(QDir(f.t.desktop.downloads).filePath("big.bin"))});
    QVERIFY(!f.screen->download()->active());
    QVERIFY(!f.screen->isBusy());
    // Bytes of the total, rising to the whole answer.
    QVERIFY(seen.size() >= 2);
    // The last pair must be 3145728 of 3145728, so the end of the transfer is reported and not
    // just the parts before it.
    QCOMPARE(seen.last(), (QPair<double, double>{double(body.size()), double(body.size())}));
    // Starts at 1 so that there is a predecessor to compare with. Two equal neighbours pass; only
    // a step back fails.
    for (qsizetype i = 1; i < seen.size(); ++i)
        QVERIFY(seen[i].first >= seen[i - 1].first);
    QCOMPARE(QFileInfo(QDir(f.downloads.path()).filePath("big.bin")).size(), body.size());
}

void TestTransfers::cancelLeavesNoFile_data()
{
    // The two flags give four rows: each way of starting a download is cancelled at each of the
    // two moments.
    QTest::addColumn<bool>("fromHome");
    QTest::addColumn<bool>("whileWriting");
    QTest::newRow("editor, during the transfer") << false << false;
    QTest::newRow("editor, while the file is written") << false << true;
    QTest::newRow("home, during the transfer") << true << false;
    QTest::newRow("home, while the file is written") << true << true;
}

void TestTransfers::cancelLeavesNoFile()
{
    QFETCH(bool, fromHome);
    QFETCH(bool, whileWriting);
    Editor editor;
    QTemporaryDir profile;
    // Must be set before targetFolder is asked, which then has to name the Downloads folder inside
    // the temporary profile.
    qputenv("USERPROFILE", profile.path().toUtf8());
    // The notes home's (and the archive's) download, or the editor's own.
    TransferProgress homeProgress;
    TransferProgress* progress = fromHome ? &homeProgress : editor.screen->download();
    // Both downloads save into one folder.
    const QString folder = AttachmentDownload::targetFolder(&editor.t.desktop);
    QCOMPARE(folder, QDir(profile.path()).filePath("Downloads"));
    const QByteArray path = "/uploads/u7/f.bin";
    // A delay of 60000 ms keeps the answer away until long after the cancel, so the transfer is
    // still open. With 0 the answer comes at once and only the writing is left.
    editor.t.service.on("GET", path,
                        FakeAnswer::text(200, QByteArray(MB, 'x'), "application/octet-stream")
                            .after(whileWriting ? 0 : 60000));
    // The home passes a whole address and the editor only "u7/f.bin"; both must end in a request
    // for the path registered above.
    const auto start = [&] {
        if (fromHome)
            AttachmentDownload::start(editor.t.context(), QStringLiteral("PHPSESSID=abc"),
                                      editor.t.service.origin() + path, QStringLiteral("f.bin"),
                                      editor.screen, homeProgress);
        else
            editor.screen->_downloadAttachment(
                Json::parse(R"({"file_name":"f.bin","file_path":"u7/f.bin"})"));
    };
    QSignalSpy cancelled(progress, &TransferProgress::cancelled);
    {
        // The gate is set before the download starts and ends with this block, before waitForDone,
        // which has no time limit and would otherwise wait on held up work.
        std::optional<WorkerGate> gate;
        if (whileWriting)
            gate.emplace();
        start();
        QVERIFY(progress->active());
        QTRY_COMPARE(editor.t.service.requestCount(), 1);
        if (whileWriting) // the whole answer is in; its file waits for a worker
            QTRY_COMPARE(progress->received(), double(MB));
        progress->cancel();
        QVERIFY(!progress->active());
        QCOMPARE(cancelled.size(), 1);
        QVERIFY(!editor.screen->isBusy());
    }
    // Lets work already handed to the pool finish, then delivers what it posted back to this
    // thread. Checking earlier could overlook a file or a message that arrives late.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(QDir(folder).filePath("f.bin")));
    // Hidden files are listed as well, so a partial file under another name would be noticed.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(editor.t.messageTexts(), QStringList());
    // A second download afterwards runs to its end as ever (the service answers in turn, so only
    // once the first answer went out).
    if (!whileWriting) {
        qunsetenv("USERPROFILE");
        return;
    }
    editor.t.service.on("GET", path, FakeAnswer::text(200, "tamam", "application/octet-stream"));
    start();
    // The same progress object is used again here, which shows that a cancelled one can carry a
    // new download.
    QTRY_VERIFY(QFile::exists(QDir(folder).filePath("f.bin")));
    QTRY_COMPARE(editor.t.messageTexts().size(), 1);
    QVERIFY(!progress->active());
    qunsetenv("USERPROFILE");
}

} // namespace tst_transfers

VELMOR_TEST_GUILESS_MAIN(tst_transfers::TestTransfers)
#include "tst_transfers.moc"
