// The archive and trash screens against the real stand-in service, with the demo account: a note
// archived on the home, found in the archive, moved to the trash and restored; another one deleted
// for good with its files.
#include "TestMain.h"
#include "ServiceProcess.h"
#include "TestContext.h"
#include "app/ConfirmDialog.h"
#include "screens/account/LoginScreen.h"
#include "screens/archive/ArchiveScreen.h"
#include "screens/archive/TrashScreen.h"
#include "screens/notes/HomeScreen.h"
#include "screens/notes/SearchDialog.h"

#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_e2e_archive {

namespace {

// One signed-out program without a window: the objects a screen needs, tied to the running
// service. context() hands out pointers to these members, so a Client has to outlive the screens
// made from it.
struct Client {
    HttpClient http;
    Navigator navigator;
    MessageLine messages;
    // The name contains the application's, so test programs with different names keep their
    // entries under different names.
    CredentialStore credentials{QStringLiteral("Velmor tests ") + QCoreApplication::applicationName()};
    RecordingDesktop desktop;

    explicit Client(const ServiceProcess& service)
    {
        http.addTrustedCertificates(service.caFile());
        ApiConfig::configure(service.origin());
    }
    // The braces fill AppContext by position, so the order here has to follow its declaration.
    AppContext context() { return {&http, &navigator, &messages, &credentials, &desktop}; }

    // Signs in through the login screen itself and returns the home, or null when the home is not
    // on top within 30 seconds. It waits with qWaitFor because the QTRY macros return without a
    // value and cannot be used in a function that has one.
    HomeScreen* signIn()
    {
        auto* login = new LoginScreen(context());
        navigator.clearAndShow(login);
        login->setUsername(QStringLiteral("demo"));
        login->setPassword(QStringLiteral("Velmor2026!"));
        login->_login();
        if (!QTest::qWaitFor([&] { return qobject_cast<HomeScreen*>(navigator.top()) != nullptr; }, 30000))
            return nullptr;
        auto* home = qobject_cast<HomeScreen*>(navigator.top());
        // Ten minutes, far beyond the 30-second waits. The tests number the messages from 1,
        // starting with their own first action.
        home->setWelcomeDelayForTesting(600000);
        // A timeout here only warns. A non-null result therefore means signed in, not that the
        // notes are there.
        if (!QTest::qWaitFor([&] { return !home->isLoading() && !home->notes().isEmpty(); }, 30000))
            qWarning("the notes home did not load");
        return home;
    }

    // count is the number of messages expected since the client was made, and the text returned is
    // that one, not simply the newest: for 2 it is the entry at index 1. If it never comes,
    // value() gives an empty string and the caller's comparison fails.
    QString lastMessage(qsizetype count)
    {
        if (!QTest::qWaitFor([&] { return messages.requestedTexts().size() >= count; }, 30000))
            qWarning("no message within 30 s");
        return messages.requestedTexts().value(count - 1);
    }
};

// Finds a note by id in the rows now shown, or gives -1. Rows shift whenever a list is loaded
// again, so the tests look the row up anew for each action.
int rowOf(const ShelfScreen* screen, const Json& id)
{
    const QList<NoteRecord>& list = screen->noteList();
    for (int row = 0; row < list.size(); ++row) {
        if (list[row]->value("id", Json()) == id)
            return row;
    }
    return -1;
}

// The first row with exactly this title, or -1. A note without a title matches nothing.
int rowWithTitle(const HomeScreen* home, const QString& title)
{
    for (int row = 0; row < home->notes().size(); ++row) {
        if (json::text(*home->notes()[row], "title") == title)
            return row;
    }
    return -1;
}

} // namespace

// One service process serves all three tests, so what one changes there the next one finds. Each
// test signs in with a Client of its own.
class TestE2eArchive : public QObject {
    Q_OBJECT
private slots:
    // When the service does not start, its own output becomes the failure message.
    void initTestCase() { QVERIFY2(m_service.start(), m_service.output().constData()); }
    void archivedNoteIsFoundTrashedAndRestored();
    void noteIsDeletedForGoodWithItsFiles();
    void logoutFromTheArchiveLeavesOnlyTheLogin();

private:
    ServiceProcess m_service;
};

void TestE2eArchive::archivedNoteIsFoundTrashedAndRestored()
{
    Client client(m_service);
    HomeScreen* home = client.signIn();
    QVERIFY(home);
    // The record, its id and its title are copied out here, since archiving changes the list they
    // come from.
    const NoteRecord note = home->notes().last();
    const Json id = note->at("id");
    const QString title = json::text(*note, "title").value_or(QString());
    // With an empty title the search below would have nothing to look for.
    QVERIFY(!title.isEmpty());

    // Archived on the home.
    home->_archiveNote(note);
    QCOMPARE(client.lastMessage(1), QStringLiteral("Not arşivlendi!"));

    // Found in the archive by a search for part of its title in capitals.
    home->_openArchive();
    auto* archive = qobject_cast<ArchiveScreen*>(client.navigator.top());
    QVERIFY(archive);
    QTRY_VERIFY_WITH_TIMEOUT(!archive->isLoading() && rowOf(archive, id) >= 0, 30000);
    QCOMPARE(archive->totalPages(), 5);
    archive->showSearchDialog();
    // value(0) gives null when no dialog is open, so the check below fails cleanly and no index
    // runs past the end.
    auto* search = qobject_cast<SearchDialog*>(client.navigator.dialogs().value(0));
    QVERIFY(search);
    // Capitals the Turkish way (i → İ), as a Turkish user types them.
    const QString part = QLocale(QLocale::Turkish).toUpper(title.left(5));
    search->setText(part);
    // Loading may not have begun yet when this is first asked, so isLoading alone proves nothing.
    // The drop from 5 pages to 1 shows that the filtered list has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(!archive->isLoading() && archive->totalPages() == 1, 30000);
    QVERIFY2(rowOf(archive, id) >= 0, qPrintable(part));
    search->requestClose();

    // Moved to the trash from the archive.
    archive->cardAction(ShelfScreen::CardAction::Delete, rowOf(archive, id));
    QCOMPARE(client.lastMessage(2), QStringLiteral("Not çöp kutusuna taşındı!"));
    // Five pages mean that the whole archive is listed again, so the note is missing because it
    // was moved and not because a filter hides it.
    QTRY_VERIFY_WITH_TIMEOUT(!archive->isLoading() && archive->totalPages() == 5 && rowOf(archive, id) < 0,
                             30000);

    // Restored from the trash, back among the notes.
    archive->openOtherShelf();
    auto* trash = qobject_cast<TrashScreen*>(client.navigator.top());
    QVERIFY(trash);
    QTRY_VERIFY_WITH_TIMEOUT(!trash->isLoading() && rowOf(trash, id) >= 0, 30000);
    QCOMPARE(trash->totalPages(), 3);
    trash->cardAction(ShelfScreen::CardAction::Restore, rowOf(trash, id));
    QCOMPARE(client.lastMessage(3), QStringLiteral("Not geri yüklendi!"));
    QTRY_VERIFY_WITH_TIMEOUT(!trash->isLoading() && rowOf(trash, id) < 0, 30000);

    // The trash was opened over the archive, so both are told to go home, the upper one first. The
    // home below must be the same object as before.
    trash->goHome();
    archive->goHome();
    QCOMPARE(client.navigator.top(), home);
    // Restored last, it comes first after the pinned notes.
    home->_loadNotes(1);
    QTRY_VERIFY_WITH_TIMEOUT(!home->isLoading(), 30000);
    // Looks only through the page just loaded, which is enough because the restored note sorts
    // near the front.
    const bool back = std::any_of(home->notes().begin(), home->notes().end(),
                                  [&](const NoteRecord& n) { return n->at("id") == id; });
    QVERIFY(back);
}

void TestE2eArchive::noteIsDeletedForGoodWithItsFiles()
{
    Client client(m_service);
    HomeScreen* home = client.signIn();
    QVERIFY(home);
    const int row = rowWithTitle(home, QStringLiteral("Haftalık toplantı"));
    QVERIFY(row >= 0);
    const NoteRecord note = home->notes()[row];
    const Json id = note->at("id");
    // The stored names are read from the note while it still exists, as they cannot be asked for
    // after the deletion.
    QStringList stored;
    for (const Json& file : note->at("attachments"))
        stored.append(QString::fromStdString(file.at("file_path").get<std::string>()));
    QCOMPARE(stored.size(), 3);
    // Looks straight into the service's upload folder. Finding the files there first is what gives
    // their absence at the end its meaning.
    const QDir uploads(m_service.dataDir() + "/uploads");
    for (const QString& name : stored)
        QVERIFY(uploads.exists(name));

    // To the trash from the home, after its confirmation.
    home->_handleNoteAction(QStringLiteral("delete"), row);
    auto* confirm = qobject_cast<ConfirmDialog*>(client.navigator.dialogs().value(0));
    QVERIFY(confirm);
    // Closing with true stands for the user's consent, and the move to the trash is expected only
    // after it.
    confirm->requestClose(true);
    QCOMPARE(client.lastMessage(1), QStringLiteral("Not çöp kutusuna taşındı!"));

    home->_openTrash();
    auto* trash = qobject_cast<TrashScreen*>(client.navigator.top());
    QVERIFY(trash);
    QTRY_VERIFY_WITH_TIMEOUT(!trash->isLoading() && rowOf(trash, id) >= 0, 30000);
    // Its files are listed, but not downloaded.
    trash->attachmentTapped(rowOf(trash, id), 0);
    QCOMPARE(client.lastMessage(2),
             QStringLiteral("⚠️ Çöp kutusundaki dosyalar indirilemez. Önce notu geri yükleyin."));

    // Deleting for good asks once more, with a dialog of its own, so the confirmation is fetched
    // again.
    trash->cardAction(ShelfScreen::CardAction::PermanentDelete, rowOf(trash, id));
    confirm = qobject_cast<ConfirmDialog*>(client.navigator.dialogs().value(0));
    QVERIFY(confirm);
    confirm->requestClose(true);
    QCOMPARE(client.lastMessage(3), QStringLiteral("Not kalıcı olarak silindi!"));
    QTRY_VERIFY_WITH_TIMEOUT(!trash->isLoading() && rowOf(trash, id) < 0, 30000);
    // The message and the list speak for the client alone. This confirms that the service removed
    // all three files from disk.
    for (const QString& name : stored)
        QVERIFY2(!uploads.exists(name), qPrintable(name));
}

void TestE2eArchive::logoutFromTheArchiveLeavesOnlyTheLogin()
{
    Client client(m_service);
    HomeScreen* home = client.signIn();
    QVERIFY(home);
    home->_openArchive();
    auto* archive = qobject_cast<ArchiveScreen*>(client.navigator.top());
    QVERIFY(archive);
    archive->logout();
    // The home and the archive were both on the stack. A depth of 1 shows that neither is left
    // under the login, where closing it could bring it back.
    QCOMPARE(client.navigator.depth(), 1);
    QVERIFY(qobject_cast<LoginScreen*>(client.navigator.top()));
}

} // namespace tst_e2e_archive

VELMOR_TEST_GUILESS_MAIN(tst_e2e_archive::TestE2eArchive)
#include "tst_e2e_archive.moc"
