// The trash screen's own behaviour against the fake service: restore, the confirmation before a
// permanent delete, and attachments that are never downloaded.
#include "ShelfFixture.h"
#include "TestMain.h"
#include "app/ConfirmDialog.h"
#include "base/Palette.h"

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_trashscreen {

using namespace shelf;

// Drives a trash screen with canned service answers and checks the requests it sends, the messages
// it shows and the page it stays on. Qt Test runs the private slots in turn, calling a function
// once per row of its _data partner. Each run builds its own Fixture, so no answers or requests
// carry over. The change table calls the restore and delete operations directly, while the
// confirmation test enters through the card action and answers the dialog; the last test taps
// attachments and expects only a warning.
class TestTrashScreen : public QObject {
    Q_OBJECT
private slots:
    void changes_data();
    void changes();
    void permanentDeleteAsksFirst_data();
    void permanentDeleteAsksFirst();
    void attachmentsAreNeverFetched();
};

void TestTrashScreen::changes_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<FakeAnswer>("answer");
    // The << values in each row must follow the order and exact types of these columns, hence the
    // explicit QByteArray around the method.
    QTest::addColumn<QString>("message"); // empty: silent; ending in "*": a failure told; no reload
    const FakeAnswer ok = FakeAnswer::json(200, R"({"success":true})");
    const QByteArray restore = TestContext::api("/notes/7/restore");
    const QByteArray permanent = TestContext::api("/notes/7/permanent");
    QTest::newRow("restored") << "restore" << QByteArray("POST") << restore << ok << "Not geri yüklendi!";
    QTest::newRow("deleted for good")
        << "permanent" << QByteArray("DELETE") << permanent << ok << "Not kalıcı olarak silindi!";
    // The service's own text, "Olmaz", is not expected on screen: a refusal counts as silent even
    // when it carries a message.
    QTest::newRow("restore refused") << "restore" << QByteArray("POST") << restore
                                     << FakeAnswer::json(200, R"({"success":false,"message":"Olmaz"})") << "";
    // The body claims success, but the 500 status must outweigh it, so no success message may
    // appear.
    QTest::newRow("restore 500") << "restore" << QByteArray("POST") << restore
                                 << FakeAnswer::json(500, R"({"success":true})") << "";
    QTest::newRow("restore unreachable")
        << "restore" << QByteArray("POST") << restore << FakeAnswer::dropped() << "Not geri yüklenemedi: *";
    // The "1 saniye" in the expected text comes from the 1000 ms limit set in changes(); change
    // both together.
    QTest::newRow("permanent, service silent past the limit")
        << "permanent" << QByteArray("DELETE") << permanent << FakeAnswer::never()
        << "Not kalıcı olarak silinemedi: Sunucu 1 saniye içinde *";
    // A numeric 1 must not pass for the boolean true, so the success message stays away.
    QTest::newRow("permanent, success as number") << "permanent" << QByteArray("DELETE") << permanent
                                                  << FakeAnswer::json(200, R"({"success":1})") << "";
    QTest::newRow("permanent unreadable") << "permanent" << QByteArray("DELETE") << permanent
                                          << FakeAnswer::text(200, "<html>", "text/html") << "";
}

void TestTrashScreen::changes()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    Fixture f(Kind::Trash);
    f.t.http.setTimeLimitForTesting(1000);
    auto* trash = qobject_cast<TrashScreen*>(f.screen);
    // Starting from page 2 rather than the first shows that a change keeps the user's page.
    f.screen->loadPage(2);
    QTRY_COMPARE(f.screen->currentPage(), 2);
    // Drops the requests made by loading, so that first() below is the change itself.
    f.t.service.clearRequests();
    f.t.service.on(method, path, answer);
    // These calls skip the confirmation, which permanentDeleteAsksFirst() covers.
    if (action == "restore")
        trash->_restoreNote(7);
    else
        trash->_permanentDelete(7);
    f.expectChange(method, path, message, 2);
    QCOMPARE(f.t.service.requests().first().body, QByteArray());
    QCOMPARE(f.screen->totalPages(), 3);
}

void TestTrashScreen::permanentDeleteAsksFirst_data()
{
    QTest::addColumn<int>("choice"); // 0 İptal, 1 a click outside, 2 Sil
    QTest::newRow("İptal") << 0;
    QTest::newRow("click outside") << 1;
    QTest::newRow("Sil") << 2;
}

void TestTrashScreen::permanentDeleteAsksFirst()
{
    QFETCH(int, choice);
    Fixture f(Kind::Trash);
    f.t.service.on("DELETE", TestContext::api("/notes/8/permanent"),
                   FakeAnswer::json(200, R"({"success":true})"));
    // Index 1 is the second card, whose note has id 8, hence the path registered above.
    f.screen->cardAction(ShelfScreen::CardAction::PermanentDelete, 1);
    auto* dialog = qobject_cast<ConfirmDialog*>(f.t.navigator.dialogs().value(0));
    // QVERIFY leaves the function on failure, so a missing or different dialog is never
    // dereferenced below.
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("Kalıcı Silme"));
    QCOMPARE(
        dialog->text(),
        QStringLiteral("Bu notu kalıcı olarak silmek istediğinizden emin misiniz? Bu işlem geri alınamaz."));
    QCOMPARE(dialog->property("cancelText").toString(), QStringLiteral("İptal"));
    QCOMPARE(dialog->property("confirmText").toString(), QStringLiteral("Sil"));
    QCOMPARE(dialog->property("confirmColor").value<QColor>(), palette::error);
    QCOMPARE(dialog->property("confirmFilled").toBool(), false);
    QVERIFY(f.t.navigator.isDismissible(dialog));
    // Runs the event loop, giving a request sent too early time to arrive and be counted.
    QTest::qWait(100);
    QCOMPARE(f.t.service.requestCount(), 0); // nothing before the answer
    answerConfirmation(f.t.navigator, dialog, choice);
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    // Choices 0 and 1 must both leave the note alone; the wait lets a late request show up before
    // the count is checked.
    if (choice < 2) {
        QTest::qWait(200);
        QCOMPARE(f.t.service.requestCount(), 0);
        return;
    }
    QCOMPARE(f.message(), QStringLiteral("Not kalıcı olarak silindi!"));
    QCOMPARE(f.t.service.requests().first().method, QByteArray("DELETE"));
    QCOMPARE(f.t.service.requests().first().path, TestContext::api("/notes/8/permanent"));
}

void TestTrashScreen::attachmentsAreNeverFetched()
{
    // Three entries: one with a link, one with only a name and one empty object, so missing fields
    // are covered too.
    Fixture f(Kind::Trash, FakeAnswer::json(200, answer(R"([{"id":7,"attachments":[
        {"file_name":"a.txt","download_url":"https://127.0.0.1:1/files/1"},{"file_name":"b.txt"},{}]}])")));
    // The file with a link and the one without must give the same warning, once per tap.
    f.screen->attachmentTapped(0, 0);
    f.screen->attachmentTapped(0, 1);
    const QString warning =
        QStringLiteral("⚠️ Çöp kutusundaki dosyalar indirilemez. Önce notu geri yükleyin.");
    // Checking the whole list first also guarantees that first() below has an element.
    QCOMPARE(f.t.messageTexts(), QStringList({warning, warning}));
    const Message& shown = f.t.messages.requested().first();
    QCOMPARE(shown.color, palette::warning);
    QCOMPARE(shown.durationMs, 4000);
    QTest::qWait(100);
    QCOMPARE(f.t.service.requestCount(), 0);
    // Not even the target folder may be created in the profile.
    QVERIFY(!QDir(f.profile.path()).exists(QStringLiteral("Downloads")));
    // Greyed rows: the trash's card draws its files without links.
    QVERIFY(!f.screen->attachmentsOpen());
    QCOMPARE(f.screen->notesModel()
                 ->data(f.screen->notesModel()->index(0), ShelfNoteModel::MoreAttachmentsRole)
                 .toInt(),
             1);
}

} // namespace tst_trashscreen

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// here, after the declaration.
VELMOR_TEST_GUILESS_MAIN(tst_trashscreen::TestTrashScreen)
#include "tst_trashscreen.moc"
