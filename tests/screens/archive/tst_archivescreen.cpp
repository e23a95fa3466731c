// The archive screen, and what it shares with the trash (list loads, searches, page numbers, bad
// answers, navigation), against the fake service.
#include "ShelfFixture.h"
#include "TestMain.h"
#include "app/Routes.h"
#include "base/Palette.h"
#include "screens/account/LoginScreen.h"
#include "screens/notes/AttachmentDownload.h"
#include "screens/notes/HomeScreen.h"
#include "screens/notes/SearchDialog.h"
#include "screens/profile/ProfileScreen.h"

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_archivescreen {

using namespace shelf;

namespace {

// Drives the archive and trash screens through their C++ methods and checks both the requests the
// fake service received and the state the screen then holds. Most tests start from a Fixture,
// which by default loads notes 7 and 8, waits for them and forgets that request, so later counts
// start at zero. Answers programmed for one route are used in the order they were added and the
// last one repeats, so a test that wants a different answer clears the old ones first. The Kind
// column selects the route, the search flag and the fixed page count, 5 for the archive and 3 for
// the trash.
void addKinds()
{
    QTest::addColumn<Kind>("kind");
}

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name. Every test builds its
// own context and screens, so no list, request or message carries over from one row to the next.
class TestArchiveScreen : public QObject {
    Q_OBJECT
private slots:
    void firstLoadFixesThePageCount_data();
    void firstLoadFixesThePageCount();
    void listAnswers_data();
    void listAnswers();
    void searchRequests_data();
    void searchRequests();
    void searchKeepsItsTextAndPageOneEndsIt_data();
    void searchKeepsItsTextAndPageOneEndsIt();
    void failedSearchKeepsTheListAndRetriesTheSameSearch();
    void retryAsksForTheListAskedForLast();
    void onlyTheLatestListRequestDecides_data();
    void onlyTheLatestListRequestDecides();
    void cardTexts_data();
    void cardTexts();
    void archiveChanges_data();
    void archiveChanges();
    void reminderOutcomes_data();
    void reminderOutcomes();
    void downloadReusesTheHomeFlowInRed();
    void navigationBetweenTheScreens();
    void logoutLeavesOnlyANewLogin_data();
    void logoutLeavesOnlyANewLogin();
};

// The page count is fixed per shelf and the service's total_pages is ignored in both directions: a
// 1 still gives 5 pages in the archive, and a 9 still gives 3 in the trash.
void TestArchiveScreen::firstLoadFixesThePageCount_data()
{
    addKinds();
    QTest::addColumn<QByteArray>("pagination");
    QTest::addColumn<int>("pages");
    QTest::newRow("archive, no pagination") << Kind::Archive << QByteArray() << 5;
    QTest::newRow("archive, service says 1 page")
        << Kind::Archive << QByteArray(R"(,"pagination":{"page":1,"total_pages":1})") << 5;
    QTest::newRow("trash, service says 9 pages")
        << Kind::Trash << QByteArray(R"(,"pagination":{"page":1,"total_pages":9})") << 3;
}

// Builds the screen by hand because Fixture would already have waited for the first load and
// cleared the very request examined here.
void TestArchiveScreen::firstLoadFixesThePageCount()
{
    QFETCH(Kind, kind);
    QFETCH(QByteArray, pagination);
    QFETCH(int, pages);
    TestContext t;
    t.service.on("GET", listPath(kind),
                 FakeAnswer::json(200, R"({"success":true,"data":{"notes":[{"id":1}])" + pagination + "}}"));
    ShelfScreen* screen =
        kind == Kind::Archive
            ? static_cast<ShelfScreen*>(new ArchiveScreen(t.context(), "PHPSESSID=abc", "ayse"))
            : new TrashScreen(t.context(), "PHPSESSID=abc", "ayse");
    // Construction alone loads nothing. The load starts on push, and the loading flag is already
    // set when push returns.
    QCOMPARE(screen->isLoading(), false);
    t.navigator.push(screen);
    QVERIFY(screen->isLoading());
    QTRY_VERIFY(!screen->isLoading());
    const RecordedRequest sent = t.service.requests().first();
    QCOMPARE(sent.method, QByteArray("GET"));
    QCOMPARE(sent.path, listPath(kind));
    QCOMPARE(sent.rawQuery, QByteArray("page=1"));
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(sent.header("Cookie"), QByteArray("PHPSESSID=abc"));
    QCOMPARE(screen->totalPages(), pages);
    QCOMPARE(screen->currentPage(), 1);
    QVariantList expected;
    // The bar lists every page, for example 1, 2, 3 for the trash.
    for (int page = 1; page <= pages; ++page)
        expected.append(page);
    QCOMPARE(screen->pageNumbers(), expected);

    // The last page keeps every button; the next arrow ends there.
    screen->loadPage(pages);
    QTRY_COMPARE(screen->currentPage(), pages);
    QCOMPARE(t.service.lastRequest().rawQuery, "page=" + QByteArray::number(pages));
    QCOMPARE(screen->pageNumbers(), expected);
}

// Rows fall into two groups. Where the answer is usable, the list is replaced and the page moves
// on; otherwise the list and page stay and a reason is told. The same rows run for both shelves.
void TestArchiveScreen::listAnswers_data()
{
    addKinds();
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QList<qint64>>("ids"); // empty with changed false: the previous list stays
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("reason"); // after the failure's text ("-": none)
    // These are the ids of the two notes that Fixture loads first.
    const QList<qint64> before{7, 8};
    const QString unreadable = QStringLiteral("sunucunun yanıtı okunamadı");
    for (Kind kind : {Kind::Archive, Kind::Trash}) {
        const char* name = kind == Kind::Archive ? "archive" : "trash";
        // Starts a row with its name and kind and hands it back for the remaining columns. The
        // return type is written out because a deduced one would drop the reference and try to
        // copy the row.
        auto row = [&](const char* what) -> QTestData& {
            return QTest::addRow("%s: %s", name, what) << kind;
        };
        row("a page") << FakeAnswer::json(200, answer(R"([{"id":3}])")) << QList<qint64>{3} << true << "";
        row("empty page") << FakeAnswer::json(200, answer("[]")) << QList<qint64>{} << true << "";
        // Missing or null notes count as an empty page, not as a failure.
        row("notes missing") << FakeAnswer::json(200, R"({"success":true,"data":{}})") << QList<qint64>{}
                             << true << "";
        row("notes null") << FakeAnswer::json(200, R"({"success":true,"data":{"notes":null}})")
                          << QList<qint64>{} << true << "";
        // The body is well formed on purpose: if the status were ignored, the list would become 3.
        row("status 500") << FakeAnswer::json(500, answer(R"([{"id":3}])")) << before << false
                          << "HTTP Hatası: 500";
        row("refused") << FakeAnswer::json(200, R"({"success":false,"data":{"notes":[]}})") << before << false
                       << "-";
        row("refused with a message") << FakeAnswer::json(200, R"({"success":false,"message":"Oturum yok"})")
                                      << before << false << "Oturum yok";
        // Success must be a real boolean; the text "true" makes the answer unreadable, not
        // refused.
        row("success as text") << FakeAnswer::json(200, R"({"success":"true","data":{"notes":[]}})") << before
                               << false << unreadable;
        row("success missing") << FakeAnswer::json(200, R"({"data":{"notes":[]}})") << before << false
                               << unreadable;
        row("no data") << FakeAnswer::json(200, R"({"success":true})") << before << false << unreadable;
        row("data a list") << FakeAnswer::json(200, R"({"success":true,"data":[]})") << before << false
                           << unreadable;
        row("notes a map") << FakeAnswer::json(200, R"({"success":true,"data":{"notes":{"id":3}}})") << before
                           << false << unreadable;
        // One bad entry rejects the whole page, including the good record with id 3.
        row("records of wrong kinds")
            << FakeAnswer::json(200, answer(R"([{"id":3},4,"x",null])")) << before << false << unreadable;
        row("not JSON") << FakeAnswer::text(200, "<html>", "text/html") << before << false << unreadable;
        row("a JSON list") << FakeAnswer::json(200, "[1,2]") << before << false << unreadable;
        row("cut short") << FakeAnswer::cutShort(200, R"({"success":true,"data":{"no)") << before << false
                         << unreadable;
        // The wildcard stands for the network error's wording, which is not fixed here.
        row("dropped") << FakeAnswer::dropped() << before << false << "*";
        // The one second in this text comes from the 1000 ms limit set in listAnswers(), so the
        // two must change together.
        row("service silent past the limit")
            << FakeAnswer::never() << before << false << "Sunucu 1 saniye içinde yanıt vermedi.";
    }
}

// Loads page 2 over a known list with the row's answer, then checks either a silent success or a
// told failure followed by a working retry.
void TestArchiveScreen::listAnswers()
{
    QFETCH(Kind, kind);
    QFETCH(FakeAnswer, answer);
    QFETCH(QList<qint64>, ids);
    QFETCH(bool, changed);
    QFETCH(QString, reason);
    Fixture f(kind);
    // Shortened after the first load is done, so that load has the normal limit and the silent row
    // ends after a second.
    f.t.http.setTimeLimitForTesting(1000);
    QCOMPARE(f.ids(), QList<qint64>({7, 8}));
    f.answerWith(listPath(kind), answer);
    // Page 2 is asked for because it tells the outcomes apart: the current page becomes 2 on
    // success and stays 1 on failure.
    f.screen->loadPage(2);
    QVERIFY(f.screen->isLoading());
    QTRY_VERIFY(f.t.service.requestCount() >= 1);
    f.settle();
    QCOMPARE(f.ids(), ids);
    QCOMPARE(f.screen->currentPage(), changed ? 2 : 1);
    QCOMPARE(f.screen->totalPages(), kind == Kind::Archive ? 5 : 3);
    if (changed) {
        QVERIFY(f.t.messageTexts().isEmpty());
        QVERIFY(!f.screen->loadFailure()->failed());
        return;
    }
    // The failure is told with "Tekrar Dene", which asks for the same page again.
    const QString failed = kind == Kind::Archive ? QStringLiteral("Arşiv yüklenemedi")
                                                 : QStringLiteral("Çöp kutusu yüklenemedi");
    // With reason "HTTP Hatası: 500" the archive's text is "Arşiv yüklenemedi: HTTP Hatası: 500";
    // with "-" it ends after "yüklenemedi".
    const QString expected = reason == "-" ? failed : failed + ": " + reason;
    QCOMPARE(f.t.messageTexts().size(), 1);
    QVERIFY2(matchesMessage(f.t.messageTexts().first(), expected), qPrintable(f.t.messageTexts().first()));
    QCOMPARE(f.t.messages.current().actionText, QStringLiteral("Tekrar Dene"));
    QVERIFY(f.screen->loadFailure()->failed());
    // The good answer has to be ready before the action is triggered. The function is named in
    // full because the fetched column called answer hides it.
    f.answerWith(listPath(kind), FakeAnswer::json(200, shelf::answer(R"([{"id":3}])")));
    f.t.service.clearRequests();
    f.t.messages.triggerAction();
    f.settle();
    // The retry repeats the page that failed, although the current page was still 1.
    QCOMPARE(f.t.service.lastRequest().rawQuery, QByteArray("page=2"));
    QCOMPARE(f.ids(), QList<qint64>{3});
    QCOMPARE(f.screen->currentPage(), 2);
    QVERIFY(!f.screen->loadFailure()->failed());
}

// The text travels percent-encoded as UTF-8. The "ş" becomes %C5%9F, and "&" and "=" become %26
// and %3D, so typed text cannot split into further parameters.
void TestArchiveScreen::searchRequests_data()
{
    addKinds();
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("rawQuery");
    QTest::newRow("archive, Turkish text")
        << Kind::Archive << QStringLiteral("İş ğı&a b=ç")
        << QByteArray("q=%C4%B0%C5%9F%20%C4%9F%C4%B1%26a%20b%3D%C3%A7&archive=true");
    // Nothing is trimmed: both spaces on either side arrive as %20.
    QTest::newRow("archive, spaces kept")
        << Kind::Archive << QStringLiteral("  a  ") << QByteArray("q=%20%20a%20%20&archive=true");
    // A bare "+" may be decoded as a space and a bare "#" starts a fragment, so both have to be
    // encoded.
    QTest::newRow("trash, plus and hash")
        << Kind::Trash << QStringLiteral("c++ #1") << QByteArray("q=c%2B%2B%20%231&trash=true");
}

// Types a text into the dialog and follows it to the request, the list and the stored search text.
void TestArchiveScreen::searchRequests()
{
    QFETCH(Kind, kind);
    QFETCH(QString, text);
    QFETCH(QByteArray, rawQuery);
    Fixture f(kind);
    f.t.service.on("GET", searchPath, FakeAnswer::json(200, answer(R"([{"id":9}])")));
    f.screen->showSearchDialog();
    // value(0) gives null when no dialog is open, so the check below reports a failure where
    // first() would be invalid.
    auto* dialog = qobject_cast<SearchDialog*>(f.t.navigator.dialogs().value(0));
    QVERIFY(dialog);
    QCOMPARE(dialog->title(),
             kind == Kind::Archive ? QStringLiteral("Arşivde Arama") : QStringLiteral("Çöp Kutusunda Arama"));
    QCOMPARE(dialog->hint(), kind == Kind::Archive ? QStringLiteral("Arşivlenmiş notlarda ara...")
                                                   : QStringLiteral("Silinmiş notlarda ara..."));
    // Setting the text is what starts the search; there is no separate submit step.
    dialog->setText(text);
    QTRY_COMPARE(f.ids(), QList<qint64>{9});
    const RecordedRequest sent = f.t.service.requests().first();
    QCOMPARE(sent.method, QByteArray("GET"));
    QCOMPARE(sent.path, searchPath);
    QCOMPARE(sent.rawQuery, rawQuery);
    QCOMPARE(sent.header("Cookie"), QByteArray("PHPSESSID=abc"));
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(f.screen->searchText(), text);
}

void TestArchiveScreen::searchKeepsItsTextAndPageOneEndsIt_data()
{
    addKinds();
    QTest::newRow("archive") << Kind::Archive;
    QTest::newRow("trash") << Kind::Trash;
}

// One long session in which each step starts from the state the previous one left, so steps cannot
// be reordered or dropped on their own.
void TestArchiveScreen::searchKeepsItsTextAndPageOneEndsIt()
{
    QFETCH(Kind, kind);
    Fixture f(kind);
    f.t.service.on("GET", searchPath, FakeAnswer::json(200, answer(R"([{"id":9}])")));
    f.screen->showSearchDialog();
    auto* dialog = qobject_cast<SearchDialog*>(f.t.navigator.dialogs().value(0));
    // Each letter searches at once with the whole text.
    dialog->setText(QStringLiteral("a"));
    dialog->setText(QStringLiteral("ab"));
    QTRY_COMPARE(f.t.service.requestCount(), 2);
    f.settle();
    // Sent side by side, they may reach the service in either order.
    QList<QByteArray> texts{f.t.service.requests().at(0).rawQuery.split('&').first(),
                            f.t.service.requests().at(1).rawQuery.split('&').first()};
    std::sort(texts.begin(), texts.end());
    QCOMPARE(texts, QList<QByteArray>({"q=a", "q=ab"}));
    QCOMPARE(f.screen->currentPage(), 1);
    // Search results form a single page, so the bar shrinks to the button 1.
    QCOMPARE(f.screen->totalPages(), 1);
    QCOMPARE(f.screen->pageNumbers(), QVariantList{1});

    // "Kapat" keeps the search; the dialog opens again with its text.
    dialog->requestClose();
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    f.screen->showSearchDialog();
    // Looked up again because the earlier pointer belongs to the dialog that was closed.
    dialog = qobject_cast<SearchDialog*>(f.t.navigator.dialogs().value(0));
    QCOMPARE(dialog->text(), QStringLiteral("ab"));
    QCOMPARE(f.ids(), QList<qint64>{9});

    // Deleting both letters shows page 1 again without a search.
    f.t.service.clearRequests();
    dialog->setText(QStringLiteral("a"));
    // An empty text asks for page 1 of the shelf and does not send a search with an empty q.
    dialog->setText(QString());
    QTRY_COMPARE(f.t.service.requestCount(), 2);
    f.settle();
    // The two go out side by side and may arrive in either order; the later one decides.
    QStringList sent;
    // Path and query are joined into one text so that the two requests can be sorted and compared
    // whole.
    for (const RecordedRequest& r : f.t.service.requests())
        sent.append(QString::fromUtf8(r.path + '?' + r.rawQuery));
    QStringList expected{
        QString::fromUtf8(listPath(kind) + "?page=1"),
        QString::fromUtf8(searchPath + "?q=a&" + (kind == Kind::Archive ? "archive" : "trash") + "=true")};
    sent.sort();
    expected.sort();
    QCOMPARE(sent, expected);
    QCOMPARE(f.ids(), QList<qint64>({7, 8}));
    // Leaving the search brings back the shelf's own page count in place of 1.
    QCOMPARE(f.screen->totalPages(), kind == Kind::Archive ? 5 : 3);

    // Page "1" after a search shows page 1 and keeps the search text.
    dialog->setText(QStringLiteral("x"));
    f.settle();
    QTRY_COMPARE(f.ids(), QList<qint64>{9});
    // The list leaves the search results while the search text stays, so the text alone does not
    // tell which list is shown.
    f.screen->loadPage(1);
    QTRY_COMPARE(f.ids(), QList<qint64>({7, 8}));
    QCOMPARE(f.screen->searchText(), QStringLiteral("x"));

    // "Temizle" empties the text, shows page 1 and closes.
    f.t.service.clearRequests();
    // Emptying the text and closing the dialog must together cause a single request, which the
    // count below checks.
    dialog->clear();
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    QCOMPARE(f.screen->searchText(), QString());
    QTRY_COMPARE(f.t.service.requestCount(), 1);
    QCOMPARE(f.t.service.lastRequest().path, listPath(kind));
    QCOMPARE(f.t.service.lastRequest().rawQuery, QByteArray("page=1"));
}

// A search that fails must leave the shelf as it was, and the retry must send the same text again.
void TestArchiveScreen::failedSearchKeepsTheListAndRetriesTheSameSearch()
{
    Fixture f(Kind::Trash);
    f.answerWith(searchPath, FakeAnswer::json(503, "{}"));
    // Set on the screen directly, since the dialog plays no part in this case.
    f.screen->setSearchText(QStringLiteral("ağaç"));
    f.settle();
    QCOMPARE(f.message(), QStringLiteral("Arama yapılamadı: HTTP Hatası: 503"));
    QCOMPARE(f.ids(), QList<qint64>({7, 8}));
    // Still 3, because the count drops to 1 when search results arrive and not when a search is
    // sent.
    QCOMPARE(f.screen->totalPages(), 3);

    f.answerWith(searchPath, FakeAnswer::json(200, answer(R"([{"id":9}])")));
    f.t.service.clearRequests();
    // Called on the failure object itself, whereas listAnswers() goes through the message's
    // action.
    f.screen->loadFailure()->retry();
    f.settle();
    // The letters outside ASCII are encoded: "ğ" is %C4%9F and "ç" is %C3%A7.
    QCOMPARE(f.t.service.lastRequest().rawQuery, QByteArray("q=a%C4%9Fa%C3%A7&trash=true"));
    QCOMPARE(f.ids(), QList<qint64>{9});
    QCOMPARE(f.screen->totalPages(), 1);
    QVERIFY(!f.screen->loadFailure()->failed());
}

// A page fails to load, then a search is under way when "Tekrar Dene" is pressed: it asks for what
// the screen is to show now, the search, and never the failed page again.
void TestArchiveScreen::retryAsksForTheListAskedForLast()
{
    Fixture f(Kind::Archive);
    f.answerWith(listPath(f.kind), FakeAnswer::json(500, "{}"));
    f.screen->loadPage(2);
    f.settle();
    QVERIFY(f.screen->loadFailure()->failed());
    QVERIFY(f.screen->loadFailure()->retryOffered());

    // The 300 ms delay keeps the search unanswered while the retry is pressed.
    f.t.service.on("GET", searchPath, FakeAnswer::json(200, answer(R"([{"id":9}])")).after(300));
    f.screen->setSearchText(QStringLiteral("ağaç"));
    // The first search must have reached the service before the retry, otherwise the counts could
    // not tell the two apart.
    QTRY_COMPARE(f.t.service.requestCount("GET", searchPath), 1);
    f.screen->loadFailure()->retry();
    // The retry sends the search a second time even though the first is still running.
    QTRY_COMPARE(f.t.service.requestCount("GET", searchPath), 2);
    f.settle();
    // The one list request is the failed load of page 2, so the retry has not repeated it.
    QCOMPARE(f.t.service.requestCount("GET", listPath(f.kind)), 1);
    QCOMPARE(f.t.service.lastRequest().rawQuery, QByteArray("q=a%C4%9Fa%C3%A7&archive=true"));
    QCOMPARE(f.ids(), QList<qint64>{9});
    // The search's success also clears the failure left by the earlier page load, along with its
    // offer to retry.
    QVERIFY(!f.screen->loadFailure()->failed());
    QVERIFY(!f.screen->loadFailure()->retryOffered());
}

// The older request is either a search or a page load; the newer one is a search in all rows.
void TestArchiveScreen::onlyTheLatestListRequestDecides_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("olderIsAPageLoad");
    QTest::newRow("archive: older search") << Kind::Archive << false;
    QTest::newRow("trash: older search") << Kind::Trash << false;
    QTest::newRow("archive: older page load") << Kind::Archive << true;
}

// Two requests overlap and the older is answered last. The list, page numbers and loading flag
// must follow the newer one.
void TestArchiveScreen::onlyTheLatestListRequestDecides()
{
    QFETCH(Kind, kind);
    QFETCH(bool, olderIsAPageLoad);
    Fixture f(kind);
    // The fixture's list answer has to go, or it would be served ahead of the late one.
    f.t.service.clearAnswers();
    // The older request's answer comes late, after the newer one's.
    const FakeAnswer late = FakeAnswer::json(200, answer(R"([{"id":1}])")).after(700);
    if (olderIsAPageLoad)
        f.t.service.on("GET", listPath(kind), late);
    else
        f.t.service.on("GET", searchPath, late);
    // When the older request is a search too, both answers sit on the same route: the first search
    // gets the late one and the second gets this one.
    f.t.service.on("GET", searchPath, FakeAnswer::json(200, answer(R"([{"id":2}])")));
    if (olderIsAPageLoad)
        f.screen->loadPage(4);
    else
        f.screen->setSearchText(QStringLiteral("a"));
    // Waiting here fixes the order of arrival. Requests sent side by side may overtake each other,
    // and the newer search could then take the late answer.
    QTRY_COMPARE(f.t.service.requestCount(), 1);
    f.screen->setSearchText(QStringLiteral("ab"));
    QTRY_COMPARE(f.ids(), QList<qint64>{2});
    // Loading ends with the newer answer, while the older request is still open.
    QVERIFY(!f.screen->isLoading());
    // Well after the late answer has arrived, the list is still the newer one's.
    QTest::qWait(1200);
    QCOMPARE(f.ids(), QList<qint64>{2});
    QCOMPARE(f.screen->currentPage(), 1);
    QCOMPARE(f.screen->totalPages(), 1);

    // While a newer request runs, a late older answer leaves the spinner on.
    f.t.service.clearAnswers();
    // Now the delays are swapped: the older page load is answered at once and the newer search
    // after 700 ms.
    f.t.service.on("GET", listPath(kind), FakeAnswer::json(200, answer(R"([{"id":3}])")));
    f.t.service.on("GET", searchPath, FakeAnswer::json(200, answer(R"([{"id":4}])")).after(700));
    f.screen->loadPage(2);
    f.screen->setSearchText(QStringLiteral("abc"));
    // By 300 ms the page load's answer has had time to arrive and the search's has not, so an
    // unwanted 3 in the list or a stopped spinner would show up here.
    QTest::qWait(300);
    QVERIFY(f.screen->isLoading());
    QCOMPARE(f.ids(), QList<qint64>{2});
    QTRY_COMPARE(f.ids(), QList<qint64>{4});
    QVERIFY(!f.screen->isLoading());
}

// Each note holds just the fields its row is about, and none has an id, which cardTexts() relies
// on for its last check.
void TestArchiveScreen::cardTexts_data()
{
    addKinds();
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<QStringList>("texts"); // title, date line, preview, attachment count, more
    const QString today = QDate::currentDate().toString(QStringLiteral("d/M/yyyy"));
    // Local time in ISO form, without an offset.
    const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
    auto row = [](const char* name, Kind kind) -> QTestData& { return QTest::newRow(name) << kind; };
    row("archive: dated", Kind::Archive) << QByteArray(R"({"title":"A","archived_at":"2024-03-05 14:30:00"})")
                                         << QStringList{"A", "Arşivlendi: 5/3/2024", "", "0", "0"};
    row("archive: date missing", Kind::Archive)
        << QByteArray(R"({"content":"x"})")
        << QStringList{"Başlıksız", "Arşivlendi: Bilinmiyor", "x", "0", "0"};
    row("archive: not a date", Kind::Archive)
        << QByteArray(R"({"archived_at":"dün"})")
        << QStringList{"Başlıksız", "Arşivlendi: Bilinmiyor", "", "0", "0"};
    // A number is not read as a date, even when its digits look like one.
    row("archive: date as number", Kind::Archive)
        << QByteArray(R"({"archived_at":20240305})")
        << QStringList{"Başlıksız", "Arşivlendi: Bilinmiyor", "", "0", "0"};
    row("archive: today shows the day, not the time", Kind::Archive)
        << QByteArray(R"({"archived_at":")" + now.toUtf8() + R"("})")
        << QStringList{"Başlıksız", "Arşivlendi: " + today, "", "0", "0"};
    // 23:30 at two hours behind UTC is 01:30 UTC on the next day, so the card shows the 6th.
    row("archive: offset taken in UTC", Kind::Archive)
        << QByteArray(R"({"archived_at":"2024-03-05T23:30:00-02:00"})")
        << QStringList{"Başlıksız", "Arşivlendi: 6/3/2024", "", "0", "0"};
    // The day stays 31 December whatever the machine's time zone; converted to a zone ahead of UTC
    // it would be 1 January.
    row("archive: Z", Kind::Archive) << QByteArray(R"({"archived_at":"2024-12-31T23:59:59Z"})")
                                     << QStringList{"Başlıksız", "Arşivlendi: 31/12/2024", "", "0", "0"};
    // The empty second record still counts as a file, and its placeholder texts are checked in
    // cardTexts().
    row("archive: two files", Kind::Archive)
        << QByteArray(
               R"({"attachments":[{"file_name":"a.pdf","mime_type":"application/pdf","file_size":1048576},{}]})")
        << QStringList{"Başlıksız", "Arşivlendi: Bilinmiyor", "", "2", "0"};
    // Two of the five files get a row, which leaves 3 for the "more" count.
    row("archive: five files", Kind::Archive)
        << QByteArray(R"({"attachments":[{},{},{},{},{}]})")
        << QStringList{"Başlıksız", "Arşivlendi: Bilinmiyor", "", "5", "3"};
    // Attachments that are not a list count as none, and the card is still shown.
    row("archive: files not a list", Kind::Archive)
        << QByteArray(R"({"attachments":{"a":1}})")
        << QStringList{"Başlıksız", "Arşivlendi: Bilinmiyor", "", "0", "0"};
    // Both dates are present and deleted_at wins.
    row("trash: deleted_at", Kind::Trash)
        << QByteArray(R"({"deleted_at":"2024-03-05 14:30:00","updated_at":"2023-01-02"})")
        << QStringList{"Başlıksız", "Silindi: 5/3/2024", "", "0", "0"};
    row("trash: updated_at when deleted_at is missing", Kind::Trash)
        << QByteArray(R"({"updated_at":"2023-01-02 08:00:00"})")
        << QStringList{"Başlıksız", "Silindi: 2/1/2023", "", "0", "0"};
    // A null deleted_at falls back to updated_at just as a missing one does.
    row("trash: updated_at when deleted_at is null", Kind::Trash)
        << QByteArray(R"({"deleted_at":null,"updated_at":"2023-01-02"})")
        << QStringList{"Başlıksız", "Silindi: 2/1/2023", "", "0", "0"};
    row("trash: neither", Kind::Trash)
        << QByteArray(R"({"title":"T"})") << QStringList{"T", "Silindi: Bilinmiyor", "", "0", "0"};
    row("trash: three files", Kind::Trash) << QByteArray(R"({"attachments":[{},{},{}]})")
                                           << QStringList{"Başlıksız", "Silindi: Bilinmiyor", "", "3", "1"};
}

// Loads a list of one note and reads its card through the model's roles, the same values a
// delegate would be given.
void TestArchiveScreen::cardTexts()
{
    QFETCH(Kind, kind);
    QFETCH(QByteArray, note);
    QFETCH(QStringList, texts);
    Fixture f(kind, FakeAnswer::json(200, answer("[" + note + "]")));
    ShelfNoteModel* model = f.screen->notesModel();
    QCOMPARE(model->rowCount(), 1);
    const QModelIndex index = model->index(0);
    QCOMPARE(model->data(index, ShelfNoteModel::TitleRole).toString(), texts[0]);
    QCOMPARE(model->data(index, ShelfNoteModel::DateRole).toString(), texts[1]);
    QCOMPARE(model->data(index, ShelfNoteModel::ContentRole).toString(), texts[2]);
    QCOMPARE(model->data(index, ShelfNoteModel::AttachmentCountRole).toInt(), texts[3].toInt());
    // The flag has to agree with the count, so it is derived from the same column.
    QCOMPARE(model->data(index, ShelfNoteModel::HasAttachmentsRole).toBool(), texts[3] != "0");
    QCOMPARE(model->data(index, ShelfNoteModel::MoreAttachmentsRole).toInt(), texts[4].toInt());
    const QVariantList rows = model->data(index, ShelfNoteModel::AttachmentRowsRole).toList();
    // At most two rows are handed out: five files give 2, one would give 1 and none gives 0.
    QCOMPARE(rows.size(), std::min(2, texts[3].toInt()));
    // True for the "two files" row alone, whose first record is complete and whose second is
    // empty.
    if (note.contains("a.pdf")) {
        QCOMPARE(rows[0].toMap().value("icon").toString(), QStringLiteral("picture_as_pdf"));
        QCOMPARE(rows[0].toMap().value("size").toString(), QStringLiteral("1.0 MB"));
        QCOMPARE(rows[1].toMap().value("name").toString(), QStringLiteral("Bilinmeyen dosya"));
        QCOMPARE(rows[1].toMap().value("size").toString(), QStringLiteral("0 B"));
    }
    // Without an integer id the buttons do nothing.
    QCOMPARE(model->data(index, ShelfNoteModel::HasIdRole).toBool(), false);
    f.screen->cardAction(
        kind == Kind::Archive ? ShelfScreen::CardAction::Unarchive : ShelfScreen::CardAction::Restore, 0);
    // Gives a request sent by mistake time to arrive; a count taken at once would be zero either
    // way.
    QTest::qWait(100);
    QCOMPARE(f.t.service.requestCount(), 0);
}

// An answer from the service that is not a success, whether refused, 404 or unreadable, leaves the
// user without a message. When no answer comes, the failure is told. In neither case is the list
// loaded again.
void TestArchiveScreen::archiveChanges_data()
{
    QTest::addColumn<ShelfScreen::CardAction>("action");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message"); // empty: silent; ending in "*": a failure told; no reload
    const FakeAnswer ok = FakeAnswer::json(200, R"({"success":true})");
    // Note 7 is the first of the fixture's notes, which is row 0 in the test.
    const QByteArray unarchive = TestContext::api("/notes/7/unarchive");
    const QByteArray remove = TestContext::api("/notes/7");
    QTest::newRow("unarchived") << ShelfScreen::CardAction::Unarchive << QByteArray("PUT") << unarchive << ok
                                << "Not arşivden çıkarıldı!";
    QTest::newRow("moved to the trash") << ShelfScreen::CardAction::Delete << QByteArray("DELETE") << remove
                                        << ok << "Not çöp kutusuna taşındı!";
    QTest::newRow("unarchive refused")
        << ShelfScreen::CardAction::Unarchive << QByteArray("PUT") << unarchive
        << FakeAnswer::json(200, R"({"success":false,"message":"Olmaz"})") << "";
    // The body claims success, so this row shows that the status is looked at as well.
    QTest::newRow("unarchive 404") << ShelfScreen::CardAction::Unarchive << QByteArray("PUT") << unarchive
                                   << FakeAnswer::json(404, R"({"success":true})") << "";
    QTest::newRow("delete, success as text")
        << ShelfScreen::CardAction::Delete << QByteArray("DELETE") << remove
        << FakeAnswer::json(200, R"({"success":"true"})") << "";
    QTest::newRow("delete unreadable") << ShelfScreen::CardAction::Delete << QByteArray("DELETE") << remove
                                       << FakeAnswer::text(200, "<html>", "text/html") << "";
    QTest::newRow("delete dropped") << ShelfScreen::CardAction::Delete << QByteArray("DELETE") << remove
                                    << FakeAnswer::dropped() << "Not çöp kutusuna taşınamadı: *";
    // The one second belongs to the 1000 ms limit set in archiveChanges().
    QTest::newRow("unarchive, service silent past the limit")
        << ShelfScreen::CardAction::Unarchive << QByteArray("PUT") << unarchive << FakeAnswer::never()
        << "Not arşivden çıkarılamadı: Sunucu 1 saniye içinde *";
}

// Starts a change from page 3 and leaves the outcome to expectChange(), which knows from the
// message whether a reload must follow.
void TestArchiveScreen::archiveChanges()
{
    QFETCH(ShelfScreen::CardAction, action);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    Fixture f(Kind::Archive);
    f.t.http.setTimeLimitForTesting(1000);
    // Starting away from page 1 makes a reload visible, because a successful change returns to
    // page 1.
    f.screen->loadPage(3);
    QTRY_COMPARE(f.screen->currentPage(), 3);
    // expectChange() reads the first recorded request, so the load of page 3 has to be forgotten
    // before the action.
    f.t.service.clearRequests();
    // Added beside the list's answer without clearing it, since a successful change loads the list
    // again.
    f.t.service.on(method, path, answer);
    f.screen->cardAction(action, 0);
    f.expectChange(method, path, message, 3);
    // The change is carried by method and path alone, though the request still declares a JSON
    // content type.
    QCOMPARE(f.t.service.requests().first().body, QByteArray());
}

// A refusal or an error status is silent. An unreadable success, a missing success field and a
// dropped connection all give the "coming soon" text, so the same "<html>" body is silent with 404
// and told with 200.
void TestArchiveScreen::reminderOutcomes_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message"); // empty: nothing shown
    QTest::newRow("set") << FakeAnswer::json(200, R"({"success":true})") << "Hatırlatıcı ayarlandı!";
    QTest::newRow("refused") << FakeAnswer::json(200, R"({"success":false,"message":"Olmaz"})") << "";
    QTest::newRow("status 404") << FakeAnswer::json(404, "<html>") << "";
    QTest::newRow("unreadable") << FakeAnswer::text(200, "<html>", "text/html")
                                << "Hatırlatıcı özelliği yakında eklenecek!";
    QTest::newRow("success missing") << FakeAnswer::json(200, "{}")
                                     << "Hatırlatıcı özelliği yakında eklenecek!";
    QTest::newRow("unreachable") << FakeAnswer::dropped() << "Hatırlatıcı özelliği yakında eklenecek!";
}

void TestArchiveScreen::reminderOutcomes()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    Fixture f(Kind::Archive);
    const QByteArray path = TestContext::api("/notes/7/reminder");
    f.t.service.on("POST", path, answer);
    f.screen->cardAction(ShelfScreen::CardAction::SetReminder, 0);
    // At least one rather than exactly one, because a dropped connection may be tried again.
    QTRY_VERIFY(f.t.service.requestCount() >= 1);
    const RecordedRequest sent = f.t.service.requests().first();
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.path, path);
    // Unlike the other card actions, this one repeats the note's id in a JSON body.
    QCOMPARE(sent.body, QByteArray(R"({"note_id":7})"));
    // Compared by its beginning, so a charset after the type is accepted.
    QVERIFY(sent.header("Content-Type").startsWith("application/json"));
    QCOMPARE(sent.header("Cookie"), QByteArray("PHPSESSID=abc"));
    if (message.isEmpty()) {
        // Silence can only be checked after leaving a message time to appear.
        QTest::qWait(300);
        QVERIFY(f.t.messageTexts().isEmpty());
    } else {
        QCOMPARE(f.message(), message);
        // An invalid colour means that the message was requested without a colour of its own.
        QVERIFY(!f.t.messages.requested().first().color.isValid());
    }
    // The list is never reloaded.
    QTest::qWait(100);
    for (const RecordedRequest& r : f.t.service.requests())
        QCOMPARE(r.path, path);
}

// Follows one file to disk and then two kinds of failure, a refusal by the service and a dropped
// connection. Messages are numbered across the whole test, so a new download in the middle shifts
// the later positions.
void TestArchiveScreen::downloadReusesTheHomeFlowInRed()
{
    Fixture f(Kind::Archive, FakeAnswer::json(200, answer(R"([{"id":7,"attachments":[
        {"file_name":"rapor.pdf","download_url":"ORIGIN/files/1"},{"file_name":"yok.txt"},
        {"download_url":"ORIGIN/files/2"}]}])")));
    // The records name the fake service's address only once it is known.
    Json& files = (*f.screen->noteList().first())["attachments"];
    // Edits the record the screen itself holds, so the taps below use these addresses without
    // another load.
    files[0]["download_url"] = (f.t.service.origin() + "/files/1").toStdString();
    files[2]["download_url"] = (f.t.service.origin() + "/files/refused").toStdString();
    f.t.service.on("GET", "/files/1", FakeAnswer::text(200, "PDF", "application/pdf"));
    f.t.service.on("GET", "/files/refused", FakeAnswer::json(403, R"({"message":"Yetkisiz"})"));

    // A row without an address does nothing.
    f.screen->attachmentTapped(0, 1);
    // The note has three files, so row 5 lies past the end and must be ignored as well.
    f.screen->attachmentTapped(0, 5);
    QTest::qWait(100);
    QCOMPARE(f.t.service.requestCount(), 0);

    f.screen->attachmentTapped(0, 0);
    // Fixture points USERPROFILE at a temporary directory, which keeps the download out of the
    // real user's folder.
    const QString saved = QDir(f.profile.path()).filePath("Downloads/rapor.pdf");
    QCOMPARE(f.message(), QStringLiteral("Dosya indirildi: ") + QDir::toNativeSeparators(saved));
    const RecordedRequest sent = f.t.service.lastRequest();
    QCOMPARE(sent.header("Cookie"), QByteArray("PHPSESSID=abc"));
    QCOMPARE(sent.header("User-Agent"), QByteArray(AttachmentDownload::userAgent));
    const Message& done = f.t.messages.requested().first();
    QCOMPARE(done.color, palette::success);
    QCOMPARE(done.durationMs, 5000);
    QCOMPARE(done.actionText, QStringLiteral("Klasörü Aç"));
    // Triggered before the next download, whose message would take this one's place as the current
    // one.
    f.t.messages.triggerAction();
    QCOMPARE(f.t.desktop.openedFolders, QStringList{QDir(f.profile.path()).filePath("Downloads")});
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("PDF"));

    // A refusal is told in red here, where the notes home uses its primary colour.
    f.screen->attachmentTapped(0, 2);
    QCOMPARE(f.message(2), QStringLiteral("Download failed: Yetkisiz"));
    QCOMPARE(f.t.messages.requested().at(1).color, palette::error);
    // The 403 answer is removed first, so the next tap on the same file meets the dropped
    // connection.
    f.t.service.clearAnswers();
    f.t.service.on("GET", "/files/refused", FakeAnswer::dropped());
    f.screen->attachmentTapped(0, 2);
    QVERIFY(matchesMessage(f.message(3), QStringLiteral("Download error: *")));
    QCOMPARE(f.t.messages.requested().at(2).color, palette::error);
}

// Uses one navigator for all the screens, so depth and top show which screens each step opened or
// closed.
void TestArchiveScreen::navigationBetweenTheScreens()
{
    TestContext t;
    t.service.on("GET", listPath(Kind::Archive), FakeAnswer::json(200, answer("[]")));
    t.service.on("GET", listPath(Kind::Trash), FakeAnswer::json(200, answer("[]")));
    auto* home = new HomeScreen(t.context(), QStringLiteral("PHPSESSID=abc"), QStringLiteral("ayse"));
    // A minute's delay keeps the welcome from coming up during the test.
    home->setWelcomeDelayForTesting(60000);
    t.navigator.push(home);
    home->_openArchive();
    auto* archive = qobject_cast<ArchiveScreen*>(t.navigator.top());
    QVERIFY(archive);
    QCOMPARE(archive->sessionCookie(), QStringLiteral("PHPSESSID=abc"));
    QCOMPARE(archive->username(), QStringLiteral("ayse"));

    // Archive and trash open each other, each opening one more screen; "Ana Sayfa" closes one.
    archive->openOtherShelf();
    auto* trash = qobject_cast<TrashScreen*>(t.navigator.top());
    QVERIFY(trash);
    QCOMPARE(trash->sessionCookie(), QStringLiteral("PHPSESSID=abc"));
    QCOMPARE(trash->username(), QStringLiteral("ayse"));
    trash->openOtherShelf();
    QVERIFY(qobject_cast<ArchiveScreen*>(t.navigator.top()));
    // Home, archive, trash and a second archive: opening the other shelf adds a screen and does
    // not return to the one below.
    QCOMPARE(t.navigator.depth(), 4);
    qobject_cast<ShelfScreen*>(t.navigator.top())->goHome();
    QCOMPARE(t.navigator.top(), trash);
    // The trash's own first load must be over before requests are counted, or its arrival would
    // look like a reload.
    QTRY_VERIFY(!trash->isLoading());
    // Counts the list requests of both shelves and leaves out whatever the home sends.
    const auto shelfLoads = [&] {
        const QList<RecordedRequest> all = t.service.requests();
        return std::count_if(all.begin(), all.end(), [](const RecordedRequest& r) {
            return r.path == listPath(Kind::Archive) || r.path == listPath(Kind::Trash);
        });
    };
    const auto loads = shelfLoads();
    trash->goHome();
    QCOMPARE(t.navigator.top(), archive);
    // Returning shows what it showed, without loading again.
    QTest::qWait(100);
    // Compared with the number taken before going back, after a pause in which a reload would have
    // arrived.
    QCOMPARE(shelfLoads(), loads);
    archive->goHome();
    QCOMPARE(t.navigator.top(), home);

    // The trash also opens straight from the home, without the archive in between.
    home->_openTrash();
    auto* fromHome = qobject_cast<TrashScreen*>(t.navigator.top());
    QVERIFY(fromHome);
    // The user menu's "Profil" opens the profile for the same session.
    fromHome->openProfile();
    auto* profile = qobject_cast<ProfileScreen*>(t.navigator.top());
    QVERIFY(profile);
    // Read by property name, the way QML reads it.
    QCOMPARE(profile->property("displayName").toString(), QStringLiteral("ayse"));
}

// The stacks differ in depth and in which class logs out, and the result has to be the same for
// all.
void TestArchiveScreen::logoutLeavesOnlyANewLogin_data()
{
    QTest::addColumn<QStringList>("stack"); // screens from the bottom; the top one logs out
    QTest::newRow("archive over the home") << QStringList{"home", "archive"};
    QTest::newRow("trash over archive over the home") << QStringList{"home", "archive", "trash"};
    QTest::newRow("the home") << QStringList{"home"};
    // What the old logout left behind: a second home over the first.
    QTest::newRow("home over a home") << QStringList{"home", "home"};
}

// Builds the row's stack, logs out from the top and checks that one login screen is left and the
// old screens are destroyed.
void TestArchiveScreen::logoutLeavesOnlyANewLogin()
{
    QFETCH(QStringList, stack);
    TestContext t;
    t.service.on("GET", listPath(Kind::Archive), FakeAnswer::json(200, answer("[]")));
    t.service.on("GET", listPath(Kind::Trash), FakeAnswer::json(200, answer("[]")));
    // A QPointer turns null when its object is deleted, so the old screens can be watched without
    // holding dangling pointers.
    QList<QPointer<Screen>> screens;
    for (const QString& name : stack) {
        Screen* screen = nullptr;
        if (name == "home") {
            auto* home = new HomeScreen(t.context(), "PHPSESSID=abc", "ayse");
            home->setWelcomeDelayForTesting(60000);
            screen = home;
        } else {
            screen = routes::create(name == "archive" ? routes::archive : routes::trash, t.context(),
                                    {.sessionCookie = "PHPSESSID=abc", .username = "ayse"});
        }
        // The row's names are pushed from first to last, so the last name ends up on top.
        QVERIFY(t.navigator.push(screen));
        screens.append(screen);
    }
    Screen* top = t.navigator.top();
    // The home and the shelves have separate logout methods, and both must lead to the same
    // result.
    if (auto* home = qobject_cast<HomeScreen*>(top))
        home->_logout();
    else
        qobject_cast<ShelfScreen*>(top)->logout();
    // Checked without waiting, so the stack has to be replaced by the time logout returns.
    QCOMPARE(t.navigator.depth(), 1);
    QVERIFY(qobject_cast<LoginScreen*>(t.navigator.top()));
    QVERIFY(t.navigator.dialogs().isEmpty());
    // Polled because the screens may be deleted later, from the event loop.
    for (const QPointer<Screen>& screen : screens)
        QTRY_VERIFY(screen.isNull());
}

} // namespace tst_archivescreen

// The tests read the screens' own state and model, with no window shown.
VELMOR_TEST_GUILESS_MAIN(tst_archivescreen::TestArchiveScreen)
#include "tst_archivescreen.moc"
