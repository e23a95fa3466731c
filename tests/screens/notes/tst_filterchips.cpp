// The chip row above a note list names the active search and filters, each chip clears its own
// filter, and an empty list under a filter says that nothing matches it.
#include "TestContext.h"
#include "TestMain.h"
#include "app/ActiveFilters.h"
#include "screens/account/LoginScreen.h"
#include "screens/notes/HomeScreen.h"

#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_filterchips {

namespace {

// The fake answers and the request counts share this path, so a count of zero cannot come from
// looking at another address.
const QByteArray notesPath = TestContext::api("/notes");
// The titles matter to the search tests: "top" matches only "Toplantı", so a search leaves one row
// of the two.
const QByteArray twoNotes =
    R"({"success":true,"data":{"notes":[{"id":1,"title":"Toplantı","content":"x"},{"id":2,"title":"Liste","content":"y"}]}})";

// Flattens each chip to "kind|label", so one comparison checks the kinds, the labels and their
// order. A chip of kind "tag" labelled "Etiket: acil" becomes "tag|Etiket: acil"; a missing key
// shows up as an empty part.
QStringList labels(const QVariantList& chips)
{
    QStringList found;
    for (const QVariant& chip : chips)
        found.append(chip.toMap().value(QStringLiteral("kind")).toString() + u'|' +
                     chip.toMap().value(QStringLiteral("label")).toString());
    return found;
}

// A notes home whose first loads are over, so that a test can count requests and signals from a
// known state.
struct Home {
    TestContext t;
    HomeScreen* home = nullptr;

    Home()
    {
        // The answers are in place before the screen exists, so its first loads find them whenever
        // they start.
        t.service.on("GET", notesPath, FakeAnswer::json(200, twoNotes));
        t.service.on("GET", TestContext::api("/demo/categories"),
                     FakeAnswer::json(200, R"({"success":true,"data":{"categories":[
                         {"id":4,"name":"İş","color":"#10b981","created_at":"2026-01-01"}]}})"));
        // The home takes the place of the screen on top, so one has to be on the stack first.
        t.navigator.push(new LoginScreen(t.context()));
        home = new HomeScreen(t.context(), QStringLiteral("PHPSESSID=abc"), QStringLiteral("ayse"));
        // The long delay keeps the welcome from falling into a running test.
        home->setWelcomeDelayForTesting(60000);
        t.navigator.replace(t.navigator.top(), home);
        // All three waits are needed: the notes and the category are used by the tests, and a load
        // still running would be mistaken for the one that loadAfter() waits for.
        QTRY_COMPARE(home->notes().size(), 2);
        QTRY_COMPARE(home->categories().size(), 1);
        QTRY_VERIFY(!home->isLoading());
    }

    // The query of the latest page load, once it has been answered.
    QByteArray loadAfter(const std::function<void()>& change)
    {
        // Emptied before the change runs, so that a count of 1 means the load which this change
        // started.
        t.service.clearRequests();
        change();
        // The count alone would be reached while the answer is still on its way. A change that
        // loads twice does not pass either, since the count has to be exactly 1. The text returned
        // on a timeout equals no expected query, so the caller's comparison fails and shows it.
        if (!QTest::qWaitFor(
                [&] { return t.service.requestCount("GET", notesPath) == 1 && !home->isLoading(); }))
            return "no page load";
        // This is the latest request to any path, so the change must not send another one after
        // its page load.
        return t.service.lastRequest().rawQuery;
    }
};

} // namespace

// Checks the chips at two levels: first the function that makes them from plain values, then a
// loaded HomeScreen that shows and clears them. Qt Test pairs each function with the one of the
// same name ending in _data and runs it once per row.
class TestFilterChips : public QObject {
    Q_OBJECT
private slots:
    void chipsNameWhatIsActive_data();
    void chipsNameWhatIsActive();
    void eachChipClearsItsOwnFilter_data();
    void eachChipClearsItsOwnFilter();
    void emptyListUnderAFilterSaysNothingMatches();
};

void TestFilterChips::chipsNameWhatIsActive_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("category"); // empty: none
    // The tag needs a marker of its own for "none", because an empty tag is one of the cases.
    QTest::addColumn<QString>("tag");      // "-": none
    QTest::addColumn<QStringList>("chips");

    QTest::newRow("nothing active") << ""
                                    << ""
                                    << "-" << QStringList{};
    QTest::newRow("search") << "toplantı"
                            << ""
                            << "-" << QStringList{"search|Arama: “toplantı”"};
    // The search text is not trimmed: two spaces still make a chip, with both spaces inside the
    // quotes.
    QTest::newRow("search of spaces counts as typed") << "  "
                                                      << ""
                                                      << "-" << QStringList{"search|Arama: “  ”"};
    QTest::newRow("category") << ""
                              << "İş"
                              << "-" << QStringList{"category|Kategori: İş"};
    QTest::newRow("tag") << ""
                         << ""
                         << "iş & ev" << QStringList{"tag|Etiket: iş & ev"};
    // Here the tag is present but empty, which differs from "-", and still makes no chip.
    QTest::newRow("empty tag is no filter") << ""
                                            << ""
                                            << "" << QStringList{};
    // The order is fixed as search, category, tag.
    QTest::newRow("all three, in order")
        << "a"
        << "Ev"
        << "acil" << QStringList{"search|Arama: “a”", "category|Kategori: Ev", "tag|Etiket: acil"};
}

void TestFilterChips::chipsNameWhatIsActive()
{
    QFETCH(QString, search);
    QFETCH(QString, category);
    QFETCH(QString, tag);
    QFETCH(QStringList, chips);
    // The markers become missing values here: "" for the category and "-" for the tag. An empty
    // tag is passed on as a value that is set and holds "".
    const QVariantList made = activefilters::toVariantList(
        activefilters::chips(search, category.isEmpty() ? std::nullopt : std::optional<QString>(category),
                             tag == QLatin1String("-") ? std::nullopt : std::optional<QString>(tag)));
    QCOMPARE(labels(made), chips);
    // Each clear control is named after its chip, for assistive technology.
    for (const QVariant& chip : made)
        QCOMPARE(chip.toMap().value(QStringLiteral("clearName")).toString(),
                 QStringLiteral("Filtreyi kaldır: ") +
                     chip.toMap().value(QStringLiteral("label")).toString());
}

// Each row starts from the same three filters, search "top", category 4 and tag "acil", and names
// the one to clear. The other two must stay, both as chips and in the query.
void TestFilterChips::eachChipClearsItsOwnFilter_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("chipsLeft");
    // The query of the page load that the clearing starts; empty when it loads nothing.
    QTest::addColumn<QByteArray>("query");

    // The search works on the notes already loaded, so clearing it asks the service for nothing.
    QTest::newRow("search") << "search" << QStringList{"category|Kategori: İş", "tag|Etiket: acil"}
                            << QByteArray();
    // The reload starts at page 1 and still carries the tag; only the category is gone from the
    // query.
    QTest::newRow("category") << "category" << QStringList{"search|Arama: “top”", "tag|Etiket: acil"}
                              << QByteArray("page=1&tag=acil");
    QTest::newRow("tag") << "tag" << QStringList{"search|Arama: “top”", "category|Kategori: İş"}
                         << QByteArray("page=1&category=4");
}

void TestFilterChips::eachChipClearsItsOwnFilter()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, chipsLeft);
    QFETCH(QByteArray, query);

    Home h;
    // Made after the fixture has settled, so signals from the first loads are not counted.
    QSignalSpy changed(h.home, &HomeScreen::filtersChanged);
    // The category goes into the query by its id, 4, and the tag by its name.
    QCOMPARE(h.loadAfter([&] { h.home->applyFilters(h.home->categories().first(), QStringLiteral("acil")); }),
             QByteArray("page=1&category=4&tag=acil"));
    // The search ignores case here, as "top" finds "Toplantı", and it narrows the rows without a
    // load.
    h.home->_filterNotes(QStringLiteral("top"));
    QCOMPARE(h.home->visibleNotes()->rowCount(), 1);
    QVERIFY(h.home->filtersActive());
    // One signal for the category and tag together, and one for the search.
    QCOMPARE(changed.size(), 2);

    if (query.isEmpty()) {
        h.t.service.clearRequests();
        h.home->_clearFilter(kind);
        // Both rows return, since the service answers with the same two notes whatever the query
        // holds.
        QCOMPARE(h.home->visibleNotes()->rowCount(), 2);
        QCOMPARE(h.home->searchText(), QString());
        // That no request comes cannot be waited for, so a short pause gives a stray load the time
        // to show itself.
        QTest::qWait(50);
        QCOMPARE(h.t.service.requestCount("GET", notesPath), 0);
    } else {
        QCOMPARE(h.loadAfter([&] { h.home->_clearFilter(kind); }), query);
    }
    QCOMPARE(labels(h.home->filterChips()), chipsLeft);
    // Clearing one filter adds exactly one signal to the two before it.
    QCOMPARE(changed.size(), 3);
}

void TestFilterChips::emptyListUnderAFilterSaysNothingMatches()
{
    Home h;
    QVERIFY(!h.home->filtersActive());
    // The text is in neither a title nor a body, so the list is empty because of the filter and
    // not for want of notes.
    h.home->_filterNotes(QStringLiteral("hiçbir notta yok"));
    QCOMPARE(h.home->visibleNotes()->rowCount(), 0);
    QVERIFY(h.home->filtersActive());
    QCOMPARE(h.home->noMatchTitle(), QStringLiteral("Eşleşen not yok"));
    // With its only filter gone the home counts as unfiltered again, and both notes are back
    // without a new load.
    h.home->_clearFilter(QStringLiteral("search"));
    QVERIFY(!h.home->filtersActive());
    QCOMPARE(h.home->visibleNotes()->rowCount(), 2);
}

} // namespace tst_filterchips

VELMOR_TEST_MAIN(tst_filterchips::TestFilterChips)
#include "tst_filterchips.moc"
