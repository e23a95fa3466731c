// A user's walks through the real window against the real stand-in service: sign in through the
// login screen, act, close the window. The faults these catch live between screens.
#include "JourneyFixture.h"
#include "QmlProbe.h"
#include "TestMain.h"
#include "api/Json.h"
#include "app/MessageLine.h"
#include "prefs/AppSettings.h"
#include "screens/notes/CreateNoteScreen.h"
#include "screens/notes/HomeScreen.h"
#include "screens/notes/NoteDetailScreen.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_journeys {

namespace {

const QString demoUser = QStringLiteral("demo");
const QString demoPassword = QStringLiteral("Velmor2026!");

Json parsed(const QByteArray& body)
{
    return Json::parse(body.toStdString(), nullptr, false);
}

// The account's note of this id as the service holds it, from its pages; null when none.
Json storedNote(Journey& journey, qint64 id, const QString& cookie)
{
    for (int page = 1; page <= 50; ++page) {
        const Json answer = parsed(journey.serviceGet(QStringLiteral("/notes?page=%1").arg(page), cookie));
        const Json* data = json::member(answer, "data");
        const Json* notes = data ? json::member(*data, "notes") : nullptr;
        if (!notes || !notes->is_array() || notes->empty())
            break;
        for (const Json& note : *notes) {
            if (note.value("id", qint64(0)) == id)
                return note;
        }
    }
    return Json();
}

QString textOf(const Json& note, const char* key)
{
    const Json* value = json::member(note, key);
    return value && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
}

// The first card of the list, as a person clicks it.
QQuickItem* firstCard(Journey& journey)
{
    for (QQuickItem* item : journey.itemsNamed(QStringLiteral("Notu aç, "))) {
        if (item->isVisible())
            return item;
    }
    return nullptr;
}

} // namespace

class TestJourneys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signInThenCloseEndsAtOnce();
    void typingJustBeforeClosingIsStored();
    void createdNoteKeepsBothFiles();
    void frozenServiceThenRetryShowsTheChipsList();

private:
    ServiceProcess m_service;
    QTemporaryDir m_settings;
};

void TestJourneys::initTestCase()
{
    qmlprobe::setUp();
    QVERIFY2(m_service.start(), m_service.output().constData());
}

void TestJourneys::init()
{
    QVERIFY(AppSettings::init(m_settings.filePath(QStringLiteral("settings.ini"))));
    AppSettings::setAutoSave(true);
    qmlprobe::warnings().clear();
}

void TestJourneys::cleanup()
{
    if (m_service.processId() > 0)
        m_service.thaw();
}

// Signing in leaves nothing under way: the window closes at once, asking nothing.
void TestJourneys::signInThenCloseEndsAtOnce()
{
    Journey journey(m_service);
    QVERIFY(journey.signIn(demoUser, demoPassword));
    qmlprobe::screenshot(journey.window(), QStringLiteral("journey-home"));
    const qint64 took = journey.closeWindow(1000);
    QVERIFY2(took >= 0, qPrintable(QStringLiteral("still open; question: ") + journey.openQuestion()));
    QCOMPARE(journey.openQuestion(), QString());
    QVERIFY(!journey.app.closeGuard().waiting());
}

// Opened while the service was out, then edited once it is back: the text typed half a second
// before the close reaches the service with the note's own category, and the window then goes.
void TestJourneys::typingJustBeforeClosingIsStored()
{
    Journey journey(m_service);
    QVERIFY(journey.signIn(demoUser, demoPassword));
    const QString cookie = journey.topAs<HomeScreen>()->sessionCookie();
    QQuickItem* card = firstCard(journey);
    QVERIFY(card);
    // The service is out while the note opens: its categories cannot be loaded.
    journey.app.http().setTimeLimitForTesting(1500);
    QVERIFY(m_service.freeze());
    journey.click(card);
    QTRY_VERIFY(journey.topAs<NoteDetailScreen>());
    auto* editor = journey.topAs<NoteDetailScreen>();
    QTRY_VERIFY_WITH_TIMEOUT(editor->categoriesUnavailable(), 10000);
    QVERIFY(m_service.thaw());
    const Json opened = *editor->note();
    QVERIFY2(!opened.value("category_id", Json()).is_null(), "the first demo note has a category");
    const qint64 id = opened["id"].get<qint64>();
    const QString title = textOf(opened, "title");
    // The card may open the note straight into its edit form; else "Düzenle" opens it.
    QTRY_VERIFY(journey.field(QStringLiteral("Not başlığı")) || journey.button(QStringLiteral("Düzenle")));
    if (!journey.field(QStringLiteral("Not başlığı")))
        QVERIFY(journey.clickButton(QStringLiteral("Düzenle")));
    QTRY_VERIFY(journey.field(QStringLiteral("Not başlığı")));
    for (const QSize size : {QSize(540, 560), QSize(1280, 800)}) {
        journey.window()->resize(size);
        qmlprobe::screenshot(journey.window(),
                             QStringLiteral("journey-editor-no-categories-%1").arg(size.width()));
    }
    QVERIFY(journey.type(QStringLiteral("Not başlığı"), QStringLiteral(" — kapanmadan önce")));
    QTest::qWait(500);
    const qint64 took = journey.closeWindow(10000);
    QVERIFY2(took >= 0, qPrintable(QStringLiteral("still open; question: ") + journey.openQuestion()));
    QCOMPARE(journey.openQuestion(), QString());
    const Json stored = storedNote(journey, id, cookie);
    QVERIFY(stored.is_object());
    QCOMPARE(textOf(stored, "title"), title + QStringLiteral(" — kapanmadan önce"));
    // The category the note had is still its category.
    QCOMPARE(stored.value("category_id", Json()), opened.value("category_id", Json()));
}

// A new note with two files: saved, then the window closed; the service has the note and both.
void TestJourneys::createdNoteKeepsBothFiles()
{
    QTemporaryDir files;
    const QStringList names{QStringLiteral("plan.txt"), QStringLiteral("bütçe.csv")};
    QList<QUrl> urls;
    for (const QString& name : names) {
        QFile file(files.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'x'));
        urls.append(QUrl::fromLocalFile(file.fileName()));
    }
    Journey journey(m_service);
    QVERIFY(journey.signIn(demoUser, demoPassword));
    const QString cookie = journey.topAs<HomeScreen>()->sessionCookie();
    QVERIFY(journey.clickButton(QStringLiteral("Yeni not")) ||
            (QTest::keyClick(journey.window(), Qt::Key_N, Qt::ControlModifier), true));
    QTRY_VERIFY(journey.topAs<CreateNoteScreen>());
    auto* create = journey.topAs<CreateNoteScreen>();
    QTRY_VERIFY(journey.field(QStringLiteral("İçerik")));
    const QString body = QStringLiteral("Yolculuk notu %1").arg(QDateTime::currentMSecsSinceEpoch());
    QVERIFY(journey.type(QStringLiteral("İçerik"), body));
    // Dropped on the screen, as from the file browser.
    create->files()->_dropFiles(urls);
    QTRY_COMPARE(create->files()->fileRows().size(), 2);
    QVERIFY(journey.clickButton(QStringLiteral("Kaydet")));
    QTRY_VERIFY_WITH_TIMEOUT(journey.topAs<HomeScreen>(), 30000);
    const qint64 took = journey.closeWindow(10000);
    QVERIFY2(took >= 0, qPrintable(QStringLiteral("still open; question: ") + journey.openQuestion()));

    // The newest note is this one, with both files.
    const Json page = parsed(journey.serviceGet(QStringLiteral("/notes?page=1"), cookie));
    const Json* found = nullptr;
    for (const Json& note : page["data"]["notes"]) {
        if (note.value("content", std::string()).find(body.toStdString()) != std::string::npos)
            found = &note;
    }
    QVERIFY(found);
    QStringList storedNames;
    for (const Json& attachment : found->value("attachments", Json::array()))
        storedNames.append(QString::fromStdString(attachment.value("file_name", std::string())));
    storedNames.sort();
    QStringList expected = names;
    expected.sort();
    QCOMPARE(storedNames, expected);
}

// A reload while the service is frozen fails within the time limit; once it is back, a newer load
// that succeeds takes the failure's message away, and "Tekrar Dene" runs the load of the moment: the
// list is what the chips say.
void TestJourneys::frozenServiceThenRetryShowsTheChipsList()
{
    Journey journey(m_service);
    journey.app.http().setTimeLimitForTesting(1500);
    QVERIFY(journey.signIn(demoUser, demoPassword));
    auto* home = journey.topAs<HomeScreen>();
    const int unfiltered = int(home->notes().size());

    // A filtered load fails while the service is frozen.
    QTRY_VERIFY_WITH_TIMEOUT(!home->categories().isEmpty(), 30000);
    const Category category = home->categories().first();
    QVERIFY(m_service.freeze());
    home->applyFilters(category, std::nullopt);
    QTRY_VERIFY_WITH_TIMEOUT(home->loadFailure()->failed(), 10000);
    QTRY_VERIFY(journey.shows(QStringLiteral("Tekrar Dene")));
    qmlprobe::screenshot(journey.window(), QStringLiteral("journey-frozen"));
    QVERIFY(m_service.thaw());

    // The user clears the category chip: that load succeeds, and the stale failure goes with it.
    home->_clearFilter(QStringLiteral("category"));
    QTRY_VERIFY_WITH_TIMEOUT(!home->isLoading() && !home->loadFailure()->failed(), 30000);
    QVERIFY(home->filterChips().isEmpty());
    QTRY_VERIFY(!journey.shows(QStringLiteral("Tekrar Dene")));
    QCOMPARE(int(home->notes().size()), unfiltered);

    // Another failure, then "Tekrar Dene" from the message line runs today's load, unfiltered.
    QVERIFY(m_service.freeze());
    QVERIFY(journey.clickButton(QStringLiteral("Yenile")));
    QTRY_VERIFY_WITH_TIMEOUT(home->loadFailure()->failed(), 10000);
    QVERIFY(m_service.thaw());
    // The failure's message may wait behind the welcome; then it offers "Tekrar Dene".
    QTRY_VERIFY_WITH_TIMEOUT(journey.button(QStringLiteral("Tekrar Dene")), 30000);
    QVERIFY(journey.clickButton(QStringLiteral("Tekrar Dene")));
    QTRY_VERIFY_WITH_TIMEOUT(!home->isLoading() && !home->loadFailure()->failed(), 30000);
    QVERIFY(home->filterChips().isEmpty());
    QCOMPARE(int(home->notes().size()), unfiltered);
    QVERIFY(journey.closeWindow(1000) >= 0);
}

} // namespace tst_journeys

VELMOR_TEST_MAIN(tst_journeys::TestJourneys)
#include "tst_journeys.moc"
