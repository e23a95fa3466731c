// Note creation against the real stand-in service on loopback: a note with a category, a popular
// tag, a tag the service suggests and two files, found on the reloaded notes home.
#include "TestMain.h"
#include "ServiceProcess.h"
#include "TestContext.h"
#include "app/MessageLine.h"
#include "app/Navigator.h"
#include "prefs/CredentialStore.h"
#include "screens/account/LoginScreen.h"
#include "screens/notes/AiDialogs.h"
#include "screens/notes/CreateNoteScreen.h"
#include "screens/notes/HomeScreen.h"

#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_e2e_create {

// Walks one note through the client from login to the reloaded notes home, with real requests to a
// service process that initTestCase starts. Qt Test runs initTestCase first and skips the test
// when it fails, so the test can count on a running service. Requests are answered through the
// event loop, hence the QTRY waits before a result is read.
class TestEndToEndCreate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void demoAccountCreatesANoteWithFilesAndTags();

private:
    ServiceProcess m_service;
};

void TestEndToEndCreate::initTestCase()
{
    QVERIFY2(m_service.start(), m_service.output().constData());
}

void TestEndToEndCreate::demoAccountCreatesANoteWithFilesAndTags()
{
    // The context holds plain pointers to these five objects, so they have to live as long as the
    // screens that use them.
    HttpClient http;
    Navigator navigator;
    MessageLine messages;
    CredentialStore credentials{QStringLiteral("Velmor tests ") + QCoreApplication::applicationName()};
    RecordingDesktop desktop;
    // Certificate and origin have to be in place before the login sends the first request.
    http.addTrustedCertificates(m_service.caFile());
    ApiConfig::configure(m_service.origin());
    const AppContext context{&http, &navigator, &messages, &credentials, &desktop};

    auto* login = new LoginScreen(context);
    navigator.clearAndShow(login);
    login->setUsername(QStringLiteral("demo"));
    login->setPassword(QStringLiteral("Velmor2026!"));
    login->_login();
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<HomeScreen*>(navigator.top()), 30000);
    auto* home = qobject_cast<HomeScreen*>(navigator.top());
    // Puts the welcome message off far beyond the waits below, so that it does not land among the
    // last two texts compared after the creation.
    home->setWelcomeDelayForTesting(600000);
    QTRY_VERIFY_WITH_TIMEOUT(
        !home->isLoading() && !home->categories().isEmpty() && !home->popularTags().isEmpty(), 30000);

    home->_openCreateNote();
    auto* screen = qobject_cast<CreateNoteScreen*>(navigator.top());
    QVERIFY(screen);
    // The demo account's plan sets the limits.
    QTRY_VERIFY_WITH_TIMEOUT(screen->userPlan().has_value(), 30000);
    QVERIFY(screen->limitHint().contains(QLatin1String("toplam")));

    // The distance from begin() is the index that _selectCategory takes. A missing category gives
    // size(), which the check below stops before it is used as an index.
    const qsizetype work = std::find_if(screen->categories().begin(), screen->categories().end(),
                                        [](const Category& c) { return c.name() == QStringLiteral("İş"); }) -
                           screen->categories().begin();
    QVERIFY(work < screen->categories().size());
    screen->_selectCategory(int(work));
    // The name comes from the home's list while the tag is added by its index on the new screen;
    // the comparison of selectedTags() below holds only if both lists start with the same tag.
    const QString popular = home->popularTags().first().name();
    screen->_addPopularTag(0);
    screen->setBodyText(
        QStringLiteral("<p>Sunucu göçü planlandı. Veritabanı yedekleri alındı ve sunucu göçü için "
                       "bakım penceresi cumartesi gecesi. Yedekleri kontrol eden ekip sunucu "
                       "listesini güncelledi.</p>"));

    // A suggested tag that is not chosen yet joins the tags.
    screen->_generateTags();
    QTRY_VERIFY_WITH_TIMEOUT(!navigator.dialogs().isEmpty(), 30000);
    auto* suggestions = qobject_cast<TagSuggestionsDialog*>(navigator.dialogs().first());
    QVERIFY(suggestions);
    const QStringList suggested = suggestions->tags();
    // Looks for the first suggestion that is neither empty nor the tag already added: with the
    // popular tag at 0 and another at 1, fresh is 1. If nothing fits it equals size(), and the
    // message lists what was suggested.
    const qsizetype fresh =
        std::find_if(suggested.begin(), suggested.end(),
                     [&](const QString& tag) { return tag != popular && !tag.isEmpty(); }) -
        suggested.begin();
    QVERIFY2(fresh < suggested.size(), qPrintable(suggested.join(',')));
    const QString aiTag = suggested.at(fresh);
    suggestions->chooseTag(int(fresh));
    QCOMPARE(screen->selectedTags(), QStringList({popular, aiTag}));

    // The folder is deleted when this goes out of scope, so it stands here in the test body, where
    // it outlives the upload.
    QTemporaryDir folder;
    QStringList paths;
    for (const auto& [name, content] : {std::pair{"plan.txt", QByteArray("göç planı")},
                                        std::pair{"liste.csv", QByteArray("sunucu;durum\nweb;hazır\n")}}) {
        // A new QFile in every pass: its destructor flushes and closes it, so the content is on
        // disk before the files are picked.
        QFile file(folder.filePath(QString::fromUtf8(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        paths.append(file.fileName());
    }
    // Set before _pickFiles(), which gets its choice from the desktop object instead of a real
    // file dialog.
    desktop.filesToPick = paths;
    screen->files()->_pickFiles();
    QTRY_COMPARE_WITH_TIMEOUT(screen->files()->selectedFiles().size(), 2, 30000);

    screen->_createNote();
    QTRY_COMPARE_WITH_TIMEOUT(navigator.top(), home, 30000);
    // Takes the last two texts, in order: the upload is told before the creation. With five texts,
    // mid(3) gives the fourth and fifth.
    QCOMPARE(messages.requestedTexts().mid(messages.requestedTexts().size() - 2),
             QStringList({"2 dosya yüklendi!", "Not başarıyla oluşturuldu!"}));

    // Page 1 is loaded again and holds the new note with its category, tags and files.
    const auto findNew = [&]() -> NoteRecord {
        for (const NoteRecord& note : home->notes()) {
            if (notes::fieldText(*note, "content").contains(QStringLiteral("Sunucu göçü planlandı")))
                return note;
        }
        // A null record counts as false, so the QTRY below polls again until the note turns up.
        return nullptr;
    };
    // isLoading() is asked first, so the list is searched only once the reload has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!home->isLoading() && findNew(), 30000);
    const NoteRecord created = findNew();
    // No title was entered above, so it comes back empty.
    QCOMPARE(notes::fieldText(*created, "title"), QString());
    QCOMPARE(notes::listTags(*created), QStringList({popular, aiTag}));
    QCOMPARE(json::text(*notes::category(*created), "name"), std::optional<QString>(QStringLiteral("İş")));
    const Json* files = json::member(*created, "attachments");
    QVERIFY(files && files->is_array());
    QStringList names;
    for (const Json& file : *files)
        names.append(notes::fieldText(file, "file_name"));
    // Sorted so that the order in which the service lists the files does not matter; they were
    // picked with plan.txt first.
    names.sort();
    QCOMPARE(names, QStringList({"liste.csv", "plan.txt"}));
}

} // namespace tst_e2e_create

VELMOR_TEST_MAIN(tst_e2e_create::TestEndToEndCreate)
#include "tst_e2e_create.moc"
