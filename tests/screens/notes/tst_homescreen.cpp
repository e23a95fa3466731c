// The notes home against the fake service: its start-up loads, the page load's outcomes, filters,
// search, the badge, the welcome message and the logout.
#include "TestContext.h"
#include "TestMain.h"
#include "base/Palette.h"
#include "screens/account/LoginScreen.h"
#include "screens/notes/HomeDialogs.h"
#include "screens/notes/HomeScreen.h"

#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_homescreen {

namespace {

const QByteArray notesPath = TestContext::api("/notes");
// An answer that is not the list: the user reads what went wrong, never the parser's own text.
const QString unreadableNotes = QStringLiteral("API JSON hatası: sunucunun yanıtı okunamadı");

// Wraps a notes array and a pagination object in the service's success envelope by plain
// concatenation. Nothing is checked or escaped here, so a row can pass wrongly typed pagination or
// absurdly deep nesting and still get valid outer JSON. Left out, the pagination says page 1 of 1.
QByteArray page(const QByteArray& notes, const QByteArray& pagination = R"({"page":1,"total_pages":1})")
{
    return R"({"success":true,"data":{"notes":)" + notes + R"(,"pagination":)" + pagination + "}}";
}

// The search tests depend on where the words sit. Note 1 has "toplantı" in its title, note 2 has
// it in capitals in a tags list, and note 3 has it in tags given as one text instead of a list.
// Changing a word or a tags shape here changes which ids those tests expect.
const QByteArray threeNotes = R"([
    {"id":1,"title":"Toplantı özeti","content":"<p>sürüm</p>","tags":["iş"]},
    {"id":2,"title":"Alışveriş","content":"süt","tags":["TOPLANTIDAN KALAN"]},
    {"id":3,"title":"Liste","content":"yok","tags":"toplantı, iş"}])";

// Holds one fake service, navigator and message line per test, with the home screen opened on top
// of them. Answers have to be programmed before the screen is shown, because showing it starts the
// loads; tests that need other start-up answers pass open = false and call replace themselves. The
// fixture never deletes home: the pointer is handed to the navigator when the screen opens.
struct Fixture {
    TestContext t;
    HomeScreen* home = nullptr;

    // Programs quiet side loads unless told otherwise, then shows the screen.
    explicit Fixture(const FakeAnswer& notesAnswer = FakeAnswer::json(200, page("[]")), bool open = true)
    {
        t.service.on("GET", notesPath, notesAnswer);
        t.service.on("GET", TestContext::api("/demo/categories"),
                     FakeAnswer::json(200, R"({"success":true,"data":{"categories":[
                         {"id":4,"name":"İş","color":"#10b981","created_at":"2026-01-01"},
                         {"id":5,"name":"Ev","color":"#f59e0b","created_at":"2026-01-01"}]}})"));
        t.service.on(
            "GET", TestContext::api("/tags/popular"),
            FakeAnswer::json(200, R"({"success":true,"data":{"tags":[{"name":"iş & ev","count":3}]}})"));
        t.service.on("GET", TestContext::api("/notifications"),
                     FakeAnswer::json(200, R"({"success":true,"data":{"unread_count":4}})"));
        t.service.on("GET", TestContext::api("/profile"),
                     FakeAnswer::json(200, R"({"success":true,"data":{"plan":{"name":"Premium"}}})"));
        // The login screen gives replace() something to swap out, so home ends up as the single
        // screen on the stack, as it would after signing in.
        t.navigator.push(new LoginScreen(t.context()));
        home = new HomeScreen(t.context(), QStringLiteral("PHPSESSID=abc"), QStringLiteral("ayse"));
        // A minute is far longer than a test here runs, so the welcome message cannot turn up
        // among the texts that other tests count or expect to be empty.
        home->setWelcomeDelayForTesting(60000);
        if (open) {
            t.navigator.replace(t.navigator.top(), home);
            settle();
        }
    }

    // Waits until every request sent so far has its answer applied.
    void settle(int requests = 5)
    {
        // The count runs from the start of the fixture or the last clearRequests(), so callers
        // pass a total: 5 for the start-up loads, 6 after one more request, 1 after clearing.
        // Reaching it shows that the requests arrived, not that their answers were applied; the
        // pause and the loading flag cover that. A failed check returns from settle() alone, and
        // the calling test runs on.
        QVERIFY(QTest::qWaitFor([&] { return t.service.requestCount() >= requests; }, 15000));
        QTest::qWait(150);
        QTRY_VERIFY_WITH_TIMEOUT(!home->isLoading(), 15000);
    }

    // The path is compared without its query, so notes requests for different pages all match. The
    // result is empty when nothing was sent there, so a caller using first() must know that a
    // request was made.
    QList<RecordedRequest> requestsTo(const QByteArray& path) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest& r : t.service.requests()) {
            if (r.path == path)
                found.append(r);
        }
        return found;
    }

    // Reads the model the list shows, in row order, so comparing the result checks filtering and
    // order together. A note without a whole-number id appears as -1, which makes the comparison
    // fail instead of reading an empty optional.
    QList<qint64> visibleIds() const
    {
        QList<qint64> ids;
        for (int row = 0; row < home->visibleNotes()->rowCount(); ++row)
            ids.append(json::integer(*home->visibleNotes()->noteAt(row), "id").value_or(-1));
        return ids;
    }
};

} // namespace

// Qt Test runs the private slots in the order declared, and a slot named with _data fills the
// table for the slot of the same name. Q_OBJECT in a .cpp file needs the .moc include at the end
// of the file, or the slots' meta-object code is not built.
class TestHomeScreen : public QObject {
    Q_OBJECT
private slots:
    void startUpLoadsEverything();
    void pageLoadOutcomes_data();
    void pageLoadOutcomes();
    void failedReloadKeepsTheListAndRetriesTheSameLoad_data();
    void failedReloadKeepsTheListAndRetriesTheSameLoad();
    void newerLoadEndsAnOlderFailure();
    void olderLoadAnsweringLateIsDropped_data();
    void olderLoadAnsweringLateIsDropped();
    void filtersWorkOnACopyUntilApplied();
    void searchNarrowsTheLoadedPage();
    void badgeText_data();
    void badgeText();
    void servicesTurnBadListsIntoEmptyOnes();
    void welcomeMessageOnlyOnAShownScreen();
    void logoutLeavesOnlyALoginScreen();
};

void TestHomeScreen::startUpLoadsEverything()
{
    Fixture f(
        FakeAnswer::json(200, page(threeNotes, R"({"page":2,"total_pages":7,"total":130,"limit":20})")));
    // Reading first() picks the start-up request, which asks for page 1. The answer claims page 2
    // of 7, so the checks below show that the screen takes its page number from the answer, not
    // from its own request.
    const RecordedRequest notes = f.requestsTo(notesPath).first();
    QCOMPARE(notes.rawQuery, QByteArray("page=1"));
    QCOMPARE(notes.header("Cookie"), QByteArray("PHPSESSID=abc"));
    QCOMPARE(notes.header("Content-Type"), QByteArray("application/json"));
    // The categories request goes out without the session cookie, while the other four start-up
    // requests carry it.
    QVERIFY(!f.requestsTo(TestContext::api("/demo/categories")).first().hasHeader("Cookie"));
    QCOMPARE(f.requestsTo(TestContext::api("/tags/popular")).first().header("Cookie"),
             QByteArray("PHPSESSID=abc"));
    QCOMPARE(f.requestsTo(TestContext::api("/notifications")).first().header("Cookie"),
             QByteArray("PHPSESSID=abc"));
    QCOMPARE(f.requestsTo(TestContext::api("/profile")).first().header("Cookie"),
             QByteArray("PHPSESSID=abc"));

    QCOMPARE(f.visibleIds(), QList<qint64>({1, 2, 3}));
    QCOMPARE(f.home->currentPage(), 2);
    QCOMPARE(f.home->totalPages(), 7);
    // With page 2 of 7 the strip offers five numbers, 1 to 5, not all seven.
    QCOMPARE(f.home->pageNumbers(), QVariantList({1, 2, 3, 4, 5}));
    // These values come from separate requests that may be answered after the notes, so they are
    // polled, not read once.
    QTRY_COMPARE(f.home->categories().size(), 2);
    QTRY_COMPARE(f.home->popularTags().size(), 1);
    QTRY_COMPARE(f.home->unreadCount(), 4);
    QTRY_VERIFY(f.home->currentPlan().has_value());
    QCOMPARE(json::text(*f.home->currentPlan(), "name"), std::optional<QString>("Premium"));
    QVERIFY(f.t.messageTexts().isEmpty());

    // Five start-up requests plus this one make the 6 that settle waits for.
    f.home->_loadNotes(3);
    f.settle(6);
    QCOMPARE(f.t.service.lastRequest().rawQuery, QByteArray("page=3"));
}

void TestHomeScreen::pageLoadOutcomes_data()
{
    // An empty message marks a row that must load, and pages is then the expected total. In the
    // failing rows pages is not compared. Column names and types have to match the QFETCH lines,
    // or the fetch fails at run time.
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("pages");
    QTest::newRow("no pagination: page 1 of 1")
        << FakeAnswer::json(200, R"({"success":true,"data":{"notes":[{"id":9}]}})") << "" << 1;
    // A missing key counts as empty and loads quietly, while a key that is there with the wrong
    // type, as in the "as text" rows below, makes the whole answer unreadable.
    QTest::newRow("no notes key: empty page")
        << FakeAnswer::json(200, R"({"success":true,"data":{}})") << "" << 1;
    QTest::newRow("status 500") << FakeAnswer::json(500, R"({"success":false,"message":"x"})")
                                << "Notlar yüklenemedi: HTTP Hatası: 500" << 0;
    QTest::newRow("connection dropped") << FakeAnswer::dropped() << "Notlar yüklenemedi: *" << 0;
    QTest::newRow("refused with message")
        << FakeAnswer::json(200, R"({"success":false,"message":"Yetki yok"})") << "Yetki yok" << 0;
    QTest::newRow("refused, no message")
        << FakeAnswer::json(200, R"({"success":false})") << "Notlar yüklenemedi" << 0;
    // A quoted "true" is not accepted as the boolean, and it is not read as a refusal either: the
    // user gets the unreadable-answer text.
    QTest::newRow("success as text") << FakeAnswer::json(200, R"({"success":"true"})") << unreadableNotes
                                     << 0;
    QTest::newRow("pages as text") << FakeAnswer::json(200, page("[]", R"({"page":"1","total_pages":2})"))
                                   << unreadableNotes << 0;
    QTest::newRow("notes as text") << FakeAnswer::json(200, R"({"success":true,"data":{"notes":"none"}})")
                                   << unreadableNotes << 0;
    QTest::newRow("html page") << FakeAnswer::text(200, "<html>", "text/html") << unreadableNotes << 0;
    QTest::newRow("truncated") << FakeAnswer::json(200, R"({"success":true,"data":{"notes":[)")
                               << unreadableNotes << 0;
    // The brackets balance, so the text is well formed and the depth alone is what gets it
    // refused. The next rows' mixed tags, nested a few levels, must still load.
    QTest::newRow("tags element nested 100,000 deep")
        << FakeAnswer::json(200, page(R"([{"id":1,"tags":[)" + QByteArray("[").repeated(100000) +
                                      QByteArray("]").repeated(100000) + "]}]"))
        << unreadableNotes << 0;
    QTest::newRow("tags elements of every kind, within the bound")
        << FakeAnswer::json(200, page(R"([{"id":1,"tags":[5,true,null,{"a":[[[["b"]]]]}]}])")) << "" << 1;
}

void TestHomeScreen::pageLoadOutcomes()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    QFETCH(int, pages);
    Fixture f(answer);
    const QStringList texts = f.t.messageTexts();
    if (message.isEmpty()) {
        QVERIFY(texts.isEmpty());
        QCOMPARE(f.home->totalPages(), pages);
        QCOMPARE(f.home->currentPage(), 1);
        QVERIFY(!f.home->loadFailure()->failed());
    } else {
        // Nothing was loaded: the list stays empty, and the empty state says that the load failed.
        QCOMPARE(texts.size(), 1);
        QVERIFY2(matchesMessage(texts.first(), message), qPrintable(texts.first()));
        QCOMPARE(f.t.messages.current().color, palette::primary);
        QCOMPARE(f.t.messages.current().actionText, QStringLiteral("Tekrar Dene"));
        QCOMPARE(f.home->visibleNotes()->rowCount(), 0);
        QVERIFY(f.home->notes().isEmpty());
        QVERIFY(f.home->loadFailure()->failed());
        QCOMPARE(f.home->loadFailure()->text(), texts.first());
    }
    QVERIFY(!f.home->isLoading());
}

void TestHomeScreen::failedReloadKeepsTheListAndRetriesTheSameLoad_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("connection dropped") << FakeAnswer::dropped() << "Notlar yüklenemedi: *";
    // The one second in this text comes from the time limit set in the test body; change both
    // together.
    QTest::newRow("service silent past the limit")
        << FakeAnswer::never() << "Notlar yüklenemedi: Sunucu 1 saniye içinde yanıt vermedi.";
    QTest::newRow("status 500") << FakeAnswer::json(500, R"({"success":false,"message":"x"})")
                                << "Notlar yüklenemedi: HTTP Hatası: 500";
    QTest::newRow("refused") << FakeAnswer::json(200, R"({"success":false,"message":"Yetki yok"})")
                             << "Yetki yok";
    QTest::newRow("unreadable") << FakeAnswer::text(200, "<html>", "text/html") << unreadableNotes;
}

void TestHomeScreen::failedReloadKeepsTheListAndRetriesTheSameLoad()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    Fixture f(FakeAnswer::json(200, page(threeNotes, R"({"page":1,"total_pages":3})")));
    // Set after the fixture has opened, so the short limit applies to the failing loads and the
    // start-up loads keep the usual one.
    f.t.http.setTimeLimitForTesting(1000);
    QTRY_COMPARE(f.home->categories().size(), 2);
    f.t.service.clearAnswers();
    f.t.service.on("GET", notesPath, answer);
    // Two loads start back to back: applying the filters asks for page 1, then page 2 is asked
    // for. With the five start-up requests that makes the 7 awaited below. Both get the same
    // failing answer, which is how the single message and the retry of page 2 can be checked.
    f.home->applyFilters(f.home->categories().at(1), QStringLiteral("iş & ev"));
    f.home->_loadNotes(2);
    f.settle(7);
    // The silent service row fails only once its one-second limit has run out, so this wait allows
    // well over that.
    QTRY_VERIFY_WITH_TIMEOUT(f.home->loadFailure()->failed(), 5000);
    QTRY_VERIFY(!f.home->isLoading());

    // The list, its page numbers and the filters stay; the failure is told once, with the retry.
    QCOMPARE(f.visibleIds(), QList<qint64>({1, 2, 3}));
    // Page 2 was asked for but never arrived, so the current page still names the list on show.
    QCOMPARE(f.home->currentPage(), 1);
    QCOMPARE(f.home->totalPages(), 3);
    const QString text = f.t.messages.current().text;
    QVERIFY2(matchesMessage(text, message), qPrintable(text));
    QCOMPARE(f.t.messages.current().actionText, QStringLiteral("Tekrar Dene"));
    QCOMPARE(f.t.messages.current().color, palette::primary);
    QVERIFY(f.t.messages.queued().isEmpty()); // two failed loads, one message
    QCOMPARE(f.home->loadFailure()->text(), text);

    // "Tekrar Dene" asks again for the page last asked for, with the filters of the moment.
    f.t.service.clearAnswers();
    f.t.service.on("GET", notesPath,
                   FakeAnswer::json(200, page(R"([{"id":9}])", R"({"page":2,"total_pages":3})")));
    f.t.service.clearRequests();
    f.home->loadFailure()->retry();
    f.settle(1);
    // Category 5 is the second category, "Ev". In the tag "iş & ev" the ş becomes %C5%9F, the
    // spaces %20 and the ampersand %26; left bare, the ampersand would end the tag parameter
    // early.
    QCOMPARE(f.t.service.lastRequest().rawQuery, QByteArray("page=2&category=5&tag=i%C5%9F%20%26%20ev"));
    QCOMPARE(f.visibleIds(), QList<qint64>{9});
    QCOMPARE(f.home->currentPage(), 2);
    QVERIFY(!f.home->loadFailure()->failed());
    // The success took the failure's message away with it: nothing is left to run an old load.
    QVERIFY(!f.t.messages.showing() || f.t.messages.current().actionText.isEmpty());
    QVERIFY(f.t.messages.queued().isEmpty());
}

// A failed load, then a newer load (other filters) that succeeds: the old message goes, and no retry
// brings the old filters back behind the chips' back.
void TestHomeScreen::newerLoadEndsAnOlderFailure()
{
    Fixture f(FakeAnswer::json(200, page(threeNotes, R"({"page":1,"total_pages":3})")));
    QTRY_COMPARE(f.home->categories().size(), 2);
    f.t.service.clearAnswers();
    f.t.service.on("GET", notesPath, FakeAnswer::json(500, "{}"));
    f.home->applyFilters(f.home->categories().at(1), QStringLiteral("iş"));
    f.settle(1);
    QTRY_VERIFY(f.home->loadFailure()->failed());
    QCOMPARE(f.t.messages.current().actionText, QStringLiteral("Tekrar Dene"));
    f.t.service.clearAnswers();
    f.t.service.on("GET", notesPath,
                   FakeAnswer::json(200, page(R"([{"id":9}])", R"({"page":1,"total_pages":1})")));
    QSignalSpy chips(f.home, &HomeScreen::filtersChanged);
    // Clearing one filter starts a load by itself, here with the tag alone, and that load is the
    // newer one that succeeds.
    f.home->_clearFilter(QStringLiteral("category"));
    f.settle(1);
    QVERIFY(!f.home->loadFailure()->failed());
    QVERIFY(!f.t.messages.showing() || f.t.messages.current().actionText.isEmpty());
    // The count starts again from zero, so a request sent by either of the next two calls would
    // show. Both the message's action and the retry must do nothing once a newer load has
    // succeeded.
    f.t.service.clearRequests();
    f.t.messages.triggerAction();
    f.home->loadFailure()->retry();
    QTest::qWait(100);
    QCOMPARE(f.t.service.requestCount(), 0);
    QVERIFY(!f.home->selectedCategory());
    QCOMPARE(f.home->selectedTag(), std::optional<QString>("iş"));
    QCOMPARE(f.home->filterChips().size(), 1);
    QVERIFY(chips.size() >= 1);
}

void TestHomeScreen::olderLoadAnsweringLateIsDropped_data()
{
    QTest::addColumn<FakeAnswer>("older");
    QTest::addColumn<FakeAnswer>("newer");
    const QByteArray olderPage = page(R"([{"id":1}])", R"({"page":1,"total_pages":3})");
    const QByteArray newerPage = page(R"([{"id":9}])", R"({"page":2,"total_pages":3})");
    // The first request is answered after 900 ms and the second at once, so the old page arrives
    // when loading is already over. In the next row the old page comes at about 700 ms while the
    // new one is due at about 1600 ms, so loading must go on past it.
    QTest::newRow("older answer after the newer")
        << FakeAnswer::json(200, olderPage).after(900) << FakeAnswer::json(200, newerPage);
    QTest::newRow("older answer while the newer is under way")
        << FakeAnswer::json(200, olderPage).after(700) << FakeAnswer::json(200, newerPage).after(1600);
    QTest::newRow("older failure after the newer")
        << FakeAnswer::json(500, R"({"success":false})").after(900) << FakeAnswer::json(200, newerPage);
}

// A filter applied and then another page asked for at once: the list shows the page asked for
// last, loading ends with its answer, and the first load's late answer changes nothing.
void TestHomeScreen::olderLoadAnsweringLateIsDropped()
{
    QFETCH(FakeAnswer, older);
    QFETCH(FakeAnswer, newer);
    Fixture f(FakeAnswer::json(200, page(threeNotes, R"({"page":1,"total_pages":3})")));
    QTRY_COMPARE(f.home->categories().size(), 2);
    f.t.service.clearAnswers();
    // Two answers on one path are given out in the order programmed: the first request gets older,
    // the second gets newer.
    f.t.service.on("GET", notesPath, older);
    f.t.service.on("GET", notesPath, newer);
    f.t.service.clearRequests();
    QList<QList<qint64>> shownWhenLoadingEnded;
    // Takes a copy of the shown ids each time loading ends. A single entry holding 9 proves two
    // things at once: loading ended once, not also for the older answer, and the list was already
    // up to date when the signal went out.
    QObject::connect(f.home, &HomeScreen::isLoadingChanged, f.home, [&] {
        if (!f.home->isLoading())
            shownWhenLoadingEnded.append(f.visibleIds());
    });

    f.home->applyFilters(f.home->categories().at(1), std::nullopt);
    // The first request has to reach the service before the second is sent, or the two could swap
    // answers.
    QTRY_COMPARE(f.t.service.requestCount("GET", notesPath), 1);
    f.home->_loadNotes(2);
    QTRY_COMPARE(f.t.service.requestCount("GET", notesPath), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!f.home->isLoading(), 5000);
    QTest::qWait(1200); // past the older answer, whenever it comes

    QCOMPARE(shownWhenLoadingEnded, QList<QList<qint64>>{QList<qint64>{9}});
    QCOMPARE(f.visibleIds(), QList<qint64>{9});
    QCOMPARE(f.home->currentPage(), 2);
    QVERIFY(!f.home->loadFailure()->failed());
    QVERIFY(f.t.messages.current().text.isEmpty());
}

void TestHomeScreen::filtersWorkOnACopyUntilApplied()
{
    Fixture f;
    QTRY_COMPARE(f.home->categories().size(), 2);
    QTRY_COMPARE(f.home->popularTags().size(), 1);

    f.home->_showFiltersDialog();
    auto* dialog = qobject_cast<FiltersDialog*>(f.t.navigator.dialogs().value(0));
    QVERIFY(dialog);
    // Chip 0 stands for no category, so two categories give three chips and a chip's index is one
    // above its category's. chooseCategory(1) therefore selects chip 2, "Ev" with #f59e0b; the tag
    // chips are shifted the same way.
    QCOMPARE(dialog->categoryChips().size(), 3);
    QCOMPARE(dialog->tagChips().value(1).toMap()["label"].toString(), QStringLiteral("iş & ev (3)"));
    QVERIFY(dialog->categoryChips().value(0).toMap()["selected"].toBool());
    dialog->chooseCategory(1);
    dialog->chooseTag(0);
    QVERIFY(dialog->categoryChips().value(2).toMap()["selected"].toBool());
    QCOMPARE(dialog->categoryChips().value(2).toMap()["color"].value<QColor>(), QColor(0xf5, 0x9e, 0x0b));
    QCOMPARE(dialog->tagChips().value(1).toMap()["color"].value<QColor>(), palette::success);
    QVERIFY(!f.home->selectedCategory()); // the screen is untouched until "Uygula"
    dialog->apply();
    f.settle(6);
    QCOMPARE(f.t.service.lastRequest().rawQuery, QByteArray("page=1&category=5&tag=i%C5%9F%20%26%20ev"));

    f.home->_showFiltersDialog();
    dialog = qobject_cast<FiltersDialog*>(f.t.navigator.dialogs().value(0));
    QVERIFY(dialog->categoryChips().value(2).toMap()["selected"].toBool());
    dialog->chooseCategory(1); // tapping the selected chip clears it
    QVERIFY(dialog->categoryChips().value(0).toMap()["selected"].toBool());
    f.t.navigator.dismissDialog(dialog); // a click outside changes nothing
    QTest::qWait(100);
    // Still the 6 requests from before: choosing a chip and then dismissing the dialog sends
    // nothing.
    QCOMPARE(f.t.service.requestCount(), 6);
    QCOMPARE(f.home->selectedCategory()->id(), 5);

    f.home->_showFiltersDialog();
    // Clearing needs no further apply: it starts the seventh request without filters and closes
    // the dialog.
    qobject_cast<FiltersDialog*>(f.t.navigator.dialogs().value(0))->clear();
    f.settle(7);
    QCOMPARE(f.t.service.lastRequest().rawQuery, QByteArray("page=1"));
    QVERIFY(f.t.navigator.dialogs().isEmpty());
}

void TestHomeScreen::searchNarrowsTheLoadedPage()
{
    Fixture f(FakeAnswer::json(200, page(threeNotes)));
    // Note 2 matches through its tags list: "TOPLANTIDAN KALAN" lower-cases to "toplantidan
    // kalan", which contains "toplanti". Note 1 keeps its dotless ı and so does not match.
    f.home->_filterNotes(QStringLiteral("TOPLANTI"));
    QCOMPARE(f.visibleIds(), QList<qint64>({2})); // "Toplantı" lower-cases to "toplantı", not "toplanti"
    f.home->_filterNotes(QStringLiteral("toplantı"));
    QCOMPARE(f.visibleIds(), QList<qint64>({1})); // a tags text is not searched
    f.home->_filterNotes(QStringLiteral("SÜT"));
    QCOMPARE(f.visibleIds(), QList<qint64>({2}));
    f.home->_filterNotes(QStringLiteral("hiçbiri"));
    QCOMPARE(f.home->visibleNotes()->rowCount(), 0);
    // Searching narrows the visible model and leaves the loaded notes whole, so a later search can
    // bring back notes that an earlier one hid.
    QCOMPARE(f.home->notes().size(), 3);

    // The dialog shares the screen's text; "Temizle" shows every note again and closes.
    f.home->_showSearchDialog();
    auto* dialog = qobject_cast<SearchDialog*>(f.t.navigator.dialogs().value(0));
    QCOMPARE(dialog->text(), QStringLiteral("hiçbiri"));
    // The list follows the dialog's text at once, with no confirming step.
    dialog->setText(QStringLiteral("liste"));
    QCOMPARE(f.visibleIds(), QList<qint64>({3}));
    dialog->clear();
    QCOMPARE(f.visibleIds(), QList<qint64>({1, 2, 3}));
    QVERIFY(f.t.navigator.dialogs().isEmpty());

    // The chip stays over every page loaded, so each page shows only what it names.
    f.home->_filterNotes(QStringLiteral("liste"));
    f.t.service.clearAnswers();
    f.t.service.on(
        "GET", notesPath,
        FakeAnswer::json(200, page(R"([{"id":7,"title":"Alışveriş listesi"},{"id":8,"title":"Başka"}])",
                                   R"({"page":2,"total_pages":2})")));
    f.home->_loadNotes(2);
    // The old page had three notes, so a size of two shows that the new page has been taken in.
    // "Alışveriş listesi" contains "liste" and stays visible, while "Başka" is hidden.
    QTRY_COMPARE(f.home->notes().size(), 2);
    QTRY_VERIFY(!f.home->isLoading());
    QCOMPARE(f.home->currentPage(), 2);
    QCOMPARE(f.visibleIds(), QList<qint64>({7}));
    QCOMPARE(f.home->filterChips().size(), 1);
    // Cleared, the whole page shows again.
    f.home->_clearFilter(QStringLiteral("search"));
    QCOMPARE(f.visibleIds(), QList<qint64>({7, 8}));
}

void TestHomeScreen::badgeText_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("badge");
    // The badge caps above 99, so 150 reads "99+" and 99 is still written out. A count of 0 gives
    // an empty badge. The failing rows expect 4, the fixture's first count, which tells a kept
    // value apart from a reset to 0.
    QTest::newRow("150") << FakeAnswer::json(200, R"({"success":true,"data":{"unread_count":150}})") << 150
                         << "99+";
    QTest::newRow("99") << FakeAnswer::json(200, R"({"success":true,"data":{"unread_count":99}})") << 99
                        << "99";
    QTest::newRow("missing count") << FakeAnswer::json(200, R"({"success":true,"data":{}})") << 0 << "";
    QTest::newRow("refused") << FakeAnswer::json(200, R"({"success":false})") << 4 << "4";
    QTest::newRow("status 500") << FakeAnswer::json(500, "{}") << 4 << "4";
    // A count that cannot be had leaves the badge as it was.
    QTest::newRow("count as text") << FakeAnswer::json(200, R"({"success":true,"data":{"unread_count":"3"}})")
                                   << 4 << "4";
    QTest::newRow("dropped") << FakeAnswer::dropped() << 4 << "4";
}

void TestHomeScreen::badgeText()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(int, count);
    QFETCH(QString, badge);
    Fixture f; // its first count is 4
    QTRY_COMPARE(f.home->unreadCount(), 4);
    f.t.service.clearAnswers();
    f.t.service.on("GET", TestContext::api("/notifications"), answer);
    f.home->_loadNotificationCount();
    f.settle(6);
    // In the rows that expect 4 the comparison below would pass even before the answer came, so
    // the pause gives a wrong change time to appear.
    QTest::qWait(200);
    QTRY_COMPARE(f.home->unreadCount(), count);
    QCOMPARE(f.home->badgeText(), badge);
}

void TestHomeScreen::servicesTurnBadListsIntoEmptyOnes()
{
    // The screen is not opened yet, so the bad lists can be programmed in time for its first
    // loads.
    Fixture f(FakeAnswer::json(200, page("[]")), false);
    f.t.service.clearAnswers();
    // One faulty entry empties the whole list: the second category lacks created_at, and the
    // second tag below has its count as text, though the first entry of each is complete.
    f.t.service.on("GET", TestContext::api("/demo/categories"),
                   FakeAnswer::json(200, R"({"success":true,"data":{"categories":[
                       {"id":4,"name":"İş","color":"#10b981","created_at":"2026-01-01"},{"id":5,"name":"Ev","color":"#f59e0b"}]}})"));
    f.t.service.on(
        "GET", TestContext::api("/tags/popular"),
        FakeAnswer::json(
            200, R"({"success":true,"data":{"tags":[{"name":"a","count":1},{"name":"b","count":"2"}]}})"));
    f.t.navigator.replace(f.t.navigator.top(), f.home);
    f.settle();
    // Both lists are empty before any answer arrives, so without this wait the checks could pass
    // too early.
    QTest::qWait(200);
    QVERIFY(f.home->categories().isEmpty());
    QVERIFY(f.home->popularTags().isEmpty());
}

void TestHomeScreen::welcomeMessageOnlyOnAShownScreen()
{
    Fixture f(FakeAnswer::json(200, page("[]")), false);
    f.home->setWelcomeDelayForTesting(200);
    f.t.navigator.replace(f.t.navigator.top(), f.home);
    f.settle();
    QTRY_COMPARE(f.t.messageTexts(), QStringList{"Hoş geldiniz! Bildirim sistemi aktif 🎉"});
    const Message& welcome = f.t.messages.requested().first();
    QVERIFY(welcome.floating);
    QCOMPARE(welcome.color, palette::success);
    QCOMPARE(welcome.durationMs, MessageLine::defaultDurationMs);

    // The second screen is logged out straight after opening, before its 300 ms delay is over.
    // Waiting 600 ms goes past the moment the message would have been due, so an empty list shows
    // that leaving the screen cancelled it.
    Fixture gone(FakeAnswer::json(200, page("[]")), false);
    gone.home->setWelcomeDelayForTesting(300);
    gone.t.navigator.replace(gone.t.navigator.top(), gone.home);
    gone.home->_logout();
    QTest::qWait(600);
    QVERIFY(gone.t.messageTexts().isEmpty());
}

void TestHomeScreen::logoutLeavesOnlyALoginScreen()
{
    Fixture f;
    // A screen is opened over home and closed again first, so the logout runs on a stack that has
    // already changed. Home had replaced the fixture's login screen, so the one found at the end
    // was put there by the logout.
    f.t.navigator.push(new LoginScreen(f.t.context()));
    f.t.navigator.close(f.t.navigator.top());
    f.home->_logout();
    QCOMPARE(f.t.navigator.depth(), 1);
    QVERIFY(qobject_cast<LoginScreen*>(f.t.navigator.top()));
}

} // namespace tst_homescreen

VELMOR_TEST_GUILESS_MAIN(tst_homescreen::TestHomeScreen)
#include "tst_homescreen.moc"
