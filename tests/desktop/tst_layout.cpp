// The notes home and the archive in the real window at the smallest size, at 1280×800 and at
// 1920×1080: cards side by side where the window is wide, no control past an edge, the last cards
// clear of the "+" button, a message above the bars and the button, and a dark dim behind dialogs.
#include "QmlProbe.h"
#include "TestContext.h"
#include "TestMain.h"
#include "WindowFixture.h"
#include "api/Json.h"
#include "app/ConfirmDialog.h"
#include "app/MessageLine.h"
#include "app/Routes.h"
#include "base/Palette.h"
#include "screens/archive/ShelfScreen.h"
#include "screens/notes/HomeScreen.h"
#include "screens/plans/PaymentDialogs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <algorithm>
#include <set>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_layout {

namespace {

// A page of 20 notes like a user's: HTML bodies, tags, a category, dates; every third with files.
QByteArray notesPage()
{
    // Notes 1 to 20, of which only the first is pinned. Both list tests wait for exactly 20
    // entries before they measure, so a change to the loop's end must be carried over to them.
    Json notes = Json::array();
    for (int i = 1; i <= 20; ++i) {
        Json note = Json::object();
        note["id"] = i;
        note["title"] = "Not " + std::to_string(i);
        note["content"] = "<p>Toplantıda <b>sürüm planı</b> konuşuldu; hata listesi gözden geçirildi ve yeni "
                          "görevler dağıtıldı.</p>";
        note["tags"] = Json::array({"iş", "toplantı", "sürüm"});
        note["is_pinned"] = i == 1;
        note["created_at"] = "2026-01-05 09:05:00";
        note["updated_at"] = "2026-01-06 10:00:00";
        note["category"] = Json{{"id", 2}, {"name", "İş"}, {"color", "#10b981"}};
        // True for notes 3, 6, 9, 12, 15 and 18, so six of the 20 carry files. The sizes run from
        // 2048 bytes to 1048576, which is 1 MB, and cardDetails looks for texts that end in " KB"
        // or " MB".
        if (i % 3 == 0)
            note["attachments"] = Json::array(
                {Json{{"id", 1},
                      {"file_name", "rapor-" + std::to_string(i) + ".pdf"},
                      {"file_size", 1048576},
                      {"mime_type", "application/pdf"}},
                 Json{{"id", 2},
                      {"file_name", "tablo.xlsx"},
                      {"file_size", 2048},
                      {"mime_type", "application/vnd.ms-excel"}},
                 Json{
                     {"id", 3}, {"file_name", "foto.png"}, {"file_size", 4096}, {"mime_type", "image/png"}}});
        notes.push_back(note);
    }
    // The pagination says three pages whichever page is asked for. The message test waits for that
    // number before it looks for the page bar.
    const Json page{{"success", true},
                    {"data", Json{{"notes", notes}, {"pagination", Json{{"page", 1}, {"total_pages", 3}}}}}};
    return QByteArray::fromStdString(page.dump());
}

// The QML engine adds a suffix such as _QMLTYPE_12 to the class name of a type written in QML, so
// only the beginning can be compared. "NoteCard" therefore does not match a ShelfNoteCard, but it
// would match any type whose name merely starts with it.
bool isA(const QQuickItem* item, const char* qmlType)
{
    return QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String(qmlType));
}

// Walks the visual tree depth first and puts a parent before its children. An invisible item ends
// its branch. Opacity is not looked at, so dimmed cards are still found, which the reload test
// relies on; pastAnEdge differs here.
void collect(QQuickItem* item, const std::function<bool(QQuickItem*)>& wanted, QList<QQuickItem*>& found)
{
    if (!item->isVisible())
        return;
    if (wanted(item))
        found.append(item);
    for (QQuickItem* child : item->childItems())
        collect(child, wanted, found);
}

// The pointers are a snapshot. A list may destroy and create its cards as it scrolls, so search
// again after scrolling or after a dialog opens or closes, rather than keep an old result.
QList<QQuickItem*> find(QQuickWindow* window, const std::function<bool(QQuickItem*)>& wanted)
{
    QList<QQuickItem*> found;
    collect(window->contentItem(), wanted, found);
    return found;
}

// The first visible item of that name in tree order, or null when there is none. sceneRect reads
// its argument without a check, so ask for a rectangle only once the item is on show.
QQuickItem* named(QQuickWindow* window, const QString& objectName)
{
    const QList<QQuickItem*> found =
        find(window, [&](QQuickItem* item) { return item->objectName() == objectName; });
    return found.isEmpty() ? nullptr : found.first();
}

// The item's bounds in scene coordinates, with scrolling and the offsets of all its parents
// counted in. This makes items under different parents comparable, and the same coordinates serve
// for mouse clicks in the window.
QRectF sceneRect(const QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The cards of the list that show whole within it.
QList<QQuickItem*> wholeCards(QQuickWindow* window, const char* cardType)
{
    QQuickItem* list = named(window, QStringLiteral("content"));
    const QRectF view = sceneRect(list);
    QList<QQuickItem*> cards = find(window, [&](QQuickItem* item) { return isA(item, cardType); });
    // A card cut by the list's upper or lower end is dropped, as are cards the list has made ahead
    // of its view. A card that touches the edge exactly still counts as whole.
    cards.removeIf([&](QQuickItem* card) { return !view.contains(sceneRect(card)); });
    return cards;
}

// Finds the highest top among the whole cards and counts the cards that share it: tops of 100, 100
// and 340 give 2. With no whole card yet the answer is 0, so a caller that polls simply goes on
// waiting.
int cardsInFirstRow(QQuickWindow* window, const char* cardType)
{
    const QList<QQuickItem*> cards = wholeCards(window, cardType);
    if (cards.isEmpty())
        return 0;
    qreal top = sceneRect(cards.first()).top();
    for (QQuickItem* card : cards)
        top = std::min(top, sceneRect(card).top());
    return int(std::count_if(cards.begin(), cards.end(),
                             [&](QQuickItem* card) { return qFuzzyCompare(sceneRect(card).top(), top); }));
}

// Controls and texts outside the window, skipping what a clipping item cuts off.
QStringList pastAnEdge(QQuickWindow* window)
{
    QStringList found;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        // Opacity is tested on the item itself, but returning here leaves out its children too,
        // and these are drawn no stronger than their parent.
        if (!item->isVisible() || item->opacity() <= 0)
            return;
        // Only controls and texts are measured. Plain containers and backgrounds may reach past
        // the window without cutting off anything a user reads or presses.
        const bool drawn = item->inherits("QQuickControl") || item->inherits("QQuickText") ||
                           item->inherits("QQuickTextInput");
        if (drawn && item->width() > 0 && item->height() > 0) {
            const QRectF rect = sceneRect(item);
            // One pixel of slack for rounding on each side: in a window 1280 wide a right edge at
            // 1281 passes and one at 1281.5 is reported.
            if (rect.left() < -1 || rect.top() < -1 || rect.right() > window->width() + 1 ||
                rect.bottom() > window->height() + 1)
                found.append(QStringLiteral("%1 \"%2\" at %3,%4 %5×%6")
                                 .arg(QString::fromLatin1(item->metaObject()->className()),
                                      item->property("text").toString())
                                 .arg(rect.x())
                                 .arg(rect.y())
                                 .arg(rect.width())
                                 .arg(rect.height()));
        }
        // The clipping item has been measured by now, but its children are not visited: the rows
        // of a scrolled list rightly lie beyond the window. The root is excepted, as otherwise a
        // clipping root would end the walk before it began.
        if (item->clip() && item != window->contentItem())
            return;
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    walk(window->contentItem());
    return found;
}

// The dates, sizes and menu buttons of the cards that show within the list.
QList<QQuickItem*> cardDetails(QQuickWindow* window)
{
    // Texts are told apart by their Turkish openings or by the size unit at their end, so a change
    // of wording on the cards has to be made here too. The search covers the whole window;
    // comparing with the list's rectangle then drops tool buttons that stand elsewhere.
    QQuickItem* list = named(window, QStringLiteral("content"));
    const QRectF view = sceneRect(list);
    QList<QQuickItem*> details = find(window, [&](QQuickItem* item) {
        const QString text = item->property("text").toString();
        const bool detail = (item->inherits("QQuickText") &&
                             (text.startsWith(QLatin1String("Oluşturuldu")) ||
                              text.startsWith(QLatin1String("Güncellendi")) ||
                              text.endsWith(QLatin1String(" MB")) || text.endsWith(QLatin1String(" KB")))) ||
                            item->property("Accessible.name").toString() == QLatin1String("Not işlemleri") ||
                            (item->inherits("QQuickToolButton"));
        // Touching the view is enough, unlike in wholeCards, because a detail that shows only in
        // part can still lie under the button.
        return detail && view.intersects(sceneRect(item));
    });
    return details;
}

} // namespace

// Each test opens a window fixture of its own, sets the window's size, puts a screen or dialog
// into it and then measures items in scene coordinates. The functions ending in _data supply the
// rows, and Qt Test runs the function of the same name once for each row.
class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qmlprobe::setUp(); }
    // Runs before each data row, so that warnings left over from one row are not counted against
    // the next; cleanup looks at them when the row ends.
    void init() { qmlprobe::warnings().clear(); }
    void cleanup() { qmlprobe::verifyNoWarnings(); }

    void homeAtEachSize_data();
    void homeAtEachSize();
    void archiveAtEachSize_data();
    void archiveAtEachSize();
    void messageStandsAboveTheBarsAndTheButton();
    void stackedDialogsKeepTheWindowDark();
    void reloadKeepsTheCardsInView();
    void transferDetailsAreOneRowEach_data();
    void transferDetailsAreOneRowEach();
    void dialogMessagesShowInTheDialog_data();
    void dialogMessagesShowInTheDialog();
    void pendingPaymentsKeepEachNumberOnOneLine_data();
    void pendingPaymentsKeepEachNumberOnOneLine();
    void newNoteOpensWithItsBodyInView_data();
    void newNoteOpensWithItsBodyInView();
};

namespace {

void addSizes()
{
    // The column types and names must match the QFETCH lines of the tests that use these rows.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("columns");
    // The smallest window the program allows is its own minimum size.
    QTest::newRow("smallest") << QSize() << 1;
    // This row and the next stand on either side of the step from one column to two: 1099 pixels
    // still give one, 1100 give two.
    QTest::newRow("1099 wide") << QSize(1099, 800) << 1;
    QTest::newRow("1100 wide") << QSize(1100, 800) << 2;
    QTest::newRow("1280x800") << QSize(1280, 800) << 2;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 2;
    // Together with the row above, this puts the step to three columns somewhere after 1920 and no
    // later than 2000.
    QTest::newRow("2000 wide") << QSize(2000, 1200) << 3;
}

// The three sizes a person tries: the smallest window, a laptop's screen and a desktop's.
void addThreeSizes()
{
    // No column count here: the tests that use these rows fetch only the size.
    QTest::addColumn<QSize>("size");
    QTest::newRow("smallest") << QSize();
    QTest::newRow("1280x800") << QSize(1280, 800);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

// A screen of a signed-in user, in the place of the first screen.
template <typename S> S* openSignedIn(WindowFixture& w, const QString& route)
{
    // The answers the screen needs must already be registered with the fake service, since opening
    // the screen starts its loading. The cast gives null when the route creates another type than
    // S, so route and type have to be changed together.
    RouteArgs session;
    session.sessionCookie = QStringLiteral("PHPSESSID=x");
    session.username = QStringLiteral("ayşe");
    auto* screen = qobject_cast<S*>(routes::create(route, w.app.context(), session));
    w.app.navigator().replace(w.app.navigator().top(), screen);
    return screen;
}

void sizeWindow(QQuickWindow* window, QSize size)
{
    // A default QSize is -1 by -1 and so invalid, which is how the "smallest" rows ask for the
    // window's own minimum.
    window->resize(size.isValid() ? size : window->minimumSize());
    // Rendering and keyboard focus are of use only once the window is on show, so this comes
    // before any screen is opened or measured.
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

} // namespace

void TestLayout::homeAtEachSize_data()
{
    addSizes();
}

// Checks columns, edges and the count of whole cards at the top of the list first, then scrolls to
// the middle and to the end to compare the cards with the "+" button. The order matters, as
// cardsInFirstRow is meant for the unscrolled list.
void TestLayout::homeAtEachSize()
{
    QFETCH(QSize, size);
    QFETCH(int, columns);
    WindowFixture w([](FakeService& service) {
        service.on("GET", TestContext::api("/notes"), FakeAnswer::json(200, notesPage()));
    });
    QQuickWindow* window = w.app.window();
    sizeWindow(window, size);
    auto* home = openSignedIn<HomeScreen>(w, routes::home);
    QTRY_COMPARE(home->notes().size(), 20);
    // Grabbing renders a frame, which also carries out pending layout. The picture is thrown away;
    // what counts is that the positions read afterwards are current.
    window->grabWindow();

    QTRY_COMPARE(cardsInFirstRow(window, "NoteCard"), columns);
    const QStringList outside = pastAnEdge(window);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u'\n')));
    if (size == QSize(1920, 1080))
        QVERIFY2(wholeCards(window, "NoteCard").size() >= 4, "fewer than four whole cards at 1920×1080");
    if (size == QSize(1280, 800))
        QVERIFY2(wholeCards(window, "NoteCard").size() >= 3, "fewer than three whole cards at 1280×800");

    // Wherever the list stands, no card lies under the "+" button: it has a gutter of its own.
    auto* list = qobject_cast<QQuickItem*>(named(window, QStringLiteral("content")));
    QVERIFY(list);
    // Cards and rectangles are looked up anew at each call, because scrolling moves the cards and
    // may replace them. The checks return without a value when they fail, so the lambda must
    // return nothing.
    const auto noCardUnderTheButton = [&](const char* where) {
        window->grabWindow();
        const QRectF button = sceneRect(named(window, QStringLiteral("newNoteButton")));
        const QRectF view = sceneRect(list);
        const QList<QQuickItem*> cards = find(window, [](QQuickItem* item) { return isA(item, "NoteCard"); });
        // Without this the loop below would pass on an empty list and prove nothing.
        QVERIFY(!cards.isEmpty());
        for (QQuickItem* card : cards) {
            // Only the part of a card inside the list counts. A card that runs down to 900 in a
            // list ending at 760 is compared with the button as if it ended at 760.
            const QRectF shown = sceneRect(card).intersected(view);
            QVERIFY2(
                shown.isEmpty() || !shown.intersects(button),
                qPrintable(QStringLiteral("a card lies under the + button (%1)").arg(QLatin1String(where))));
        }
    };
    noCardUnderTheButton("top");
    // A list's content need not begin at 0, since originY can shift as rows are made, so the
    // position is counted from there. This scrolls down by half the list's height.
    list->setProperty("contentY", list->property("originY").toReal() + list->height() / 2);
    noCardUnderTheButton("scrolled");
    // As far down as the list goes (rows made later may lengthen it, so until it stands still).
    for (qreal lastEnd = -1;;) {
        window->grabWindow();
        // The content position at which the end of the content and its bottom margin meet the
        // lower edge of the view. With an origin of 0, 4000 of content, a margin of 80 and a
        // height of 700 it is 3380.
        const qreal end = list->property("originY").toReal() + list->property("contentHeight").toReal() +
                          list->property("bottomMargin").toReal() - list->height();
        list->setProperty("contentY", end);
        // Two passes in a row that reach the same end show that the length has settled. The
        // position is set before this test, so the list already stands at its end when the loop
        // stops.
        if (qFuzzyCompare(end, lastEnd))
            break;
        lastEnd = end;
    }
    noCardUnderTheButton("end");
    window->grabWindow();
    const QRectF button = sceneRect(named(window, QStringLiteral("newNoteButton")));
    const QList<QQuickItem*> details = cardDetails(window);
    QVERIFY(!details.isEmpty());
    for (QQuickItem* detail : details)
        QVERIFY2(
            !sceneRect(detail).intersects(button),
            qPrintable(
                QStringLiteral("\"%1\" lies under the + button").arg(detail->property("text").toString())));
    // The row's tag is part of the name, so the sizes do not overwrite each other's pictures.
    qmlprobe::screenshot(window, QStringLiteral("home-") + QString::fromLatin1(QTest::currentDataTag()));
}

void TestLayout::archiveAtEachSize_data()
{
    addSizes();
}

void TestLayout::archiveAtEachSize()
{
    QFETCH(QSize, size);
    QFETCH(int, columns);
    WindowFixture w([](FakeService& service) {
        // The archive gets the same body as the home, so the column counts of addSizes are checked
        // on the same notes.
        service.on("GET", TestContext::api("/notes/archive"), FakeAnswer::json(200, notesPage()));
    });
    QQuickWindow* window = w.app.window();
    sizeWindow(window, size);
    auto* archive = openSignedIn<ShelfScreen>(w, routes::archive);
    QTRY_COMPARE(archive->notesModel()->rowCount(), 20);
    window->grabWindow();

    // The full type name is needed here, as isA compares from the beginning of the name.
    QTRY_COMPARE(cardsInFirstRow(window, "ShelfNoteCard"), columns);
    const QStringList outside = pastAnEdge(window);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u'\n')));
}

void TestLayout::messageStandsAboveTheBarsAndTheButton()
{
    WindowFixture w([](FakeService& service) {
        service.on("GET", TestContext::api("/notes"), FakeAnswer::json(200, notesPage()));
    });
    QQuickWindow* window = w.app.window();
    sizeWindow(window, QSize(1280, 800));
    auto* home = openSignedIn<HomeScreen>(w, routes::home);
    // Waits for the page count and not just for the notes, since the page bar has to be there to
    // be compared with the message.
    QTRY_COMPARE(home->totalPages(), 3);

    for (const bool floating : {false, true}) {
        Message message;
        message.text = QStringLiteral("Hoş geldiniz! Bildirim sistemi aktif 🎉");
        message.floating = floating;
        // The earlier message is taken away first, so that the second round measures the floating
        // one and finds a single bar.
        w.app.messages().dismiss();
        w.app.messages().show(message);
        window->grabWindow();
        const QList<QQuickItem*> bars =
            find(window, [](QQuickItem* item) { return isA(item, "MessageBar"); });
        QTRY_COMPARE(bars.size(), 1);
        window->grabWindow();
        // Searched again after another frame, so that the rectangle is that of the bar as it now
        // stands.
        const QRectF messageRect =
            sceneRect(find(window, [](QQuickItem* item) { return isA(item, "MessageBar"); }).first());
        const QList<QQuickItem*> pagination =
            find(window, [](QQuickItem* item) { return isA(item, "PaginationBar"); });
        QCOMPARE(pagination.size(), 1);
        // Half a pixel is allowed for fractional positions.
        QVERIFY2(messageRect.bottom() <= sceneRect(pagination.first()).top() + 0.5,
                 "the message covers the page bar");
        const QRectF button = sceneRect(named(window, QStringLiteral("newNoteButton")));
        QVERIFY2(!messageRect.intersects(button),
                 floating ? "the floating message hides the +" : "the message hides the +");
        // Stricter than not overlapping: y grows downwards, so the button must stand wholly above
        // the message and not merely beside it.
        QVERIFY(button.bottom() <= messageRect.top());
    }
    // The loop ends with the floating message, so that is the one in the picture.
    qmlprobe::screenshot(window, QStringLiteral("home-message"));
}

void TestLayout::stackedDialogsKeepTheWindowDark()
{
    WindowFixture w;
    QQuickWindow* window = w.app.window();
    sizeWindow(window, QSize(1280, 800));
    // A screen on the dark background, with nothing drawn in its lower corner.
    w.app.navigator().push(routes::create(routes::accountInfo, w.app.context()));
    const auto brightness = [window] {
        // Each call renders a new frame and reads one pixel, 4 in from the left and 4 up from the
        // bottom: (4, 796) in a window 800 high. The value runs from 0 for black to 1 for white.
        const QColor corner = window->grabWindow().pixelColor(4, window->height() - 4);
        return corner.lightnessF();
    };
    // Measured before the first dialog opens, as every later value is held against it.
    const qreal bare = brightness();
    // No dialog is closed between rounds, so the corner is looked at under one, two and then three
    // of them.
    for (int open = 1; open <= 3; ++open) {
        w.showDialog(ConfirmDialog::unsavedChangesQuestion());
        // The condition takes a new picture at every try, which gives an opening animation time to
        // end. The slack is less than one step of a grey pixel, 1/255 or about 0.004, so even one
        // step paler fails.
        QTRY_VERIFY2(brightness() <= bare + 0.001,
                     qPrintable(QStringLiteral("%1 dialogs made the window paler").arg(open)));
    }
}

void TestLayout::reloadKeepsTheCardsInView()
{
    WindowFixture w([](FakeService& service) {
        // The order of these two answers matters: the first fills the home when it opens, the
        // second meets the reload.
        service.on("GET", TestContext::api("/notes"), FakeAnswer::json(200, notesPage()));
        // The reload meets a frozen service.
        service.on("GET", TestContext::api("/notes"), FakeAnswer::never());
    });
    QQuickWindow* window = w.app.window();
    sizeWindow(window, QSize(1280, 800));
    auto* home = openSignedIn<HomeScreen>(w, routes::home);
    QTRY_COMPARE(home->notes().size(), 20);
    QTRY_VERIFY(!wholeCards(window, "NoteCard").isEmpty());
    // As no answer comes, the screen stays in its loading state and the checks below do not race
    // against a reply.
    home->_loadNotes(1);
    QVERIFY(home->isLoading());
    window->grabWindow();
    // The cards stay, dimmed, with a small sign that they are being renewed; no spinner replaces them.
    QVERIFY(!wholeCards(window, "NoteCard").isEmpty());
    QQuickItem* indicator = named(window, QStringLiteral("reloadIndicator"));
    QVERIFY(indicator);
    QVERIFY(named(window, QStringLiteral("content"))->opacity() < 1);
    qmlprobe::screenshot(window, QStringLiteral("home-reloading"));
}

namespace {

// The notes home with a page of notes in the real window at `size` (the smallest for an invalid one).
struct HomeAtSize {
    // Members are initialised in the order they are declared, and the window is taken from the
    // fixture, so the fixture has to stay first.
    WindowFixture w{[](FakeService& service) {
        service.on("GET", TestContext::api("/notes"), FakeAnswer::json(200, notesPage()));
    }};
    QQuickWindow* window = w.app.window();
    HomeScreen* home = nullptr;

    // Returns without waiting for the notes. The tests wait for all 20 themselves, because a
    // constructor cannot hand a failed check back to them.
    explicit HomeAtSize(QSize size)
    {
        sizeWindow(window, size);
        home = openSignedIn<HomeScreen>(w, routes::home);
    }
};

// Shows the details of a recorded bank transfer over the notes home, as the payment leads to them.
PaymentDetailsDialog* showTransferDetails(WindowFixture& w)
{
    // The dialog is tied to whichever screen is on top at the time of the call, so the home must
    // be open already.
    const Json details =
        Json::parse(R"({"payment_id":"PAY-0123456789abcdef","iban":"TR33 0006 1005 1978 6457 8413 26",
        "bank_name":"Velmor Katılım Bankası","account_holder":"Velmor Yazılım Anonim Şirketi","amount":"49.99",
        "payment_instructions":"Açıklama kısmına PAY-0123456789abcdef yazarak ödemeyi yapın."})");
    auto* dialog = PaymentDetailsDialog::forBankTransfer(w.app.context(), details);
    w.app.navigator().showDialog(dialog, false, w.app.navigator().top());
    return dialog;
}

// Sorted from top to bottom, where find gives tree order. This lets a test pair the nth label with
// the nth value; items at the same height come in no fixed order.
QList<QQuickItem*> byName(QQuickWindow* window, const QString& objectName)
{
    QList<QQuickItem*> found =
        find(window, [&](QQuickItem* item) { return item->objectName() == objectName; });
    std::sort(found.begin(), found.end(),
              [](QQuickItem* a, QQuickItem* b) { return sceneRect(a).top() < sceneRect(b).top(); });
    return found;
}

} // namespace

void TestLayout::transferDetailsAreOneRowEach_data()
{
    addThreeSizes();
}

void TestLayout::transferDetailsAreOneRowEach()
{
    QFETCH(QSize, size);
    HomeAtSize h(size);
    WindowFixture& w = h.w;
    QQuickWindow* window = h.window;
    QTRY_COMPARE(h.home->notes().size(), 20);
    PaymentDetailsDialog* dialog = showTransferDetails(w);
    // Opening the dialog takes time, so the rows are awaited first and the lists used for
    // measuring are fetched after a fresh frame.
    QTRY_COMPARE(byName(window, QStringLiteral("detailLabel")).size(), 4);
    window->grabWindow();
    const QList<QQuickItem*> labels = byName(window, QStringLiteral("detailLabel"));
    const QList<QQuickItem*> values = byName(window, QStringLiteral("detailValue"));
    const QList<QQuickItem*> copies = byName(window, QStringLiteral("detailCopy"));
    QCOMPARE(values.size(), 4);
    QCOMPARE(copies.size(), 3); // the bank's name is only read, not typed elsewhere
    for (int row = 0; row < 4; ++row) {
        const QRectF label = sceneRect(labels[row]);
        const QRectF value = sceneRect(values[row]);
        const QString where = labels[row]->property("text").toString();
        // One label, one value, side by side on one row, each in its own column.
        QVERIFY2(value.top() <= label.center().y() && label.center().y() <= value.bottom(),
                 qPrintable(where));
        // The value begins at or after the label's right edge. The two comparisons below hold each
        // row to the left edges of the first, which makes them columns.
        QVERIFY2(value.left() >= label.right(), qPrintable(where));
        QCOMPARE(label.left(), sceneRect(labels[0]).left());
        QCOMPARE(value.left(), sceneRect(values[0]).left());
    }
    for (QQuickItem* copy : copies) {
        const QRectF button = sceneRect(copy);
        // Three buttons face four values, so they cannot be paired by index. A button belongs to
        // the value whose height takes in its centre, with 8 pixels of slack below: for a value
        // from 100 to 120, a centre at 128 still counts.
        const auto row = std::find_if(values.begin(), values.end(), [&](QQuickItem* value) {
            const QRectF rect = sceneRect(value);
            return rect.top() <= button.center().y() && button.center().y() <= rect.bottom() + 8;
        });
        QVERIFY2(row != values.end(), "a copy button beside no value");
        QVERIFY(button.left() >= sceneRect(*row).right());
    }
    const QStringList outside = pastAnEdge(window);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u'\n')));
    qmlprobe::screenshot(window,
                         QStringLiteral("transfer-details-") + QString::fromLatin1(QTest::currentDataTag()));

    // A click on a row's button puts exactly that row's value on the clipboard.
    QGuiApplication::clipboard()->clear();
    // The expected texts come from the dialog's own fields and not from the drawn items, so a
    // value that is drawn shortened or wrapped does not change what is expected.
    QHash<QString, QString> valueOf;
    for (const QVariant& field : dialog->fields())
        valueOf.insert(field.toMap().value(QStringLiteral("label")).toString(),
                       field.toMap().value(QStringLiteral("value")).toString());
    for (QQuickItem* copy : copies) {
        const QPointF centre = sceneRect(copy).center();
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        // The button's text is the label followed by " kopyala", 8 characters with the space, so
        // "IBAN kopyala" leaves "IBAN". The check below catches a text that is put together in
        // another way.
        const QString label = copy->property("text").toString().chopped(QStringLiteral(" kopyala").size());
        QVERIFY2(valueOf.contains(label), qPrintable(label));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), valueOf.value(label));
    }
}

void TestLayout::dialogMessagesShowInTheDialog_data()
{
    addThreeSizes();
}

void TestLayout::dialogMessagesShowInTheDialog()
{
    QFETCH(QSize, size);
    HomeAtSize h(size);
    WindowFixture& w = h.w;
    QQuickWindow* window = h.window;
    QTRY_COMPARE(h.home->notes().size(), 20);
    // A dialog with a field, which has the keyboard's focus.
    h.home->_showSearchDialog();
    // There may be no focus item while the dialog opens, hence the test for null first.
    QTRY_VERIFY(window->activeFocusItem() && window->activeFocusItem()->inherits("QQuickTextInput"));
    QQuickItem* field = window->activeFocusItem();
    w.app.messages().show(QStringLiteral("Şifrenizi girmeniz gerekiyor"), palette::error);
    QTRY_COMPARE(find(window, [](QQuickItem* item) { return isA(item, "MessageBar"); }).size(), 1);
    window->grabWindow();
    const QRectF message =
        sceneRect(find(window, [](QQuickItem* item) { return isA(item, "MessageBar"); }).first());
    // Every open popup has one such item, so finding a single one shows that its rectangle is the
    // search dialog's.
    const QList<QQuickItem*> popups =
        find(window, [](QQuickItem* item) { return isA(item, "QQuickPopupItem"); });
    QCOMPARE(popups.size(), 1);
    const QRectF popup = sceneRect(popups.first());
    QVERIFY2(popup.contains(message), "the message is not in the dialog");
    // The message must not take the focus, or a user would be interrupted while typing.
    QCOMPARE(window->activeFocusItem(), field);
    const QStringList outside = pastAnEdge(window);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u'\n')));
    qmlprobe::screenshot(window,
                         QStringLiteral("dialog-message-") + QString::fromLatin1(QTest::currentDataTag()));

    // Closed, the dialog takes nothing along: a later message is the window's again.
    w.app.navigator().closeDialog(w.app.navigator().dialogs().first());
    w.app.messages().dismiss();
    w.app.messages().show(QStringLiteral("Not arşivlendi!"));
    QTRY_COMPARE(find(window, [](QQuickItem* item) { return isA(item, "MessageBar"); }).size(), 1);
    window->grabWindow();
    const QRectF windowMessage =
        sceneRect(find(window, [](QQuickItem* item) { return isA(item, "MessageBar"); }).first());
    // The message has to end in the lowest quarter of the window: below 600 when the height is
    // 800.
    QVERIFY(windowMessage.bottom() > window->height() * 0.75);
}

void TestLayout::pendingPaymentsKeepEachNumberOnOneLine_data()
{
    addThreeSizes();
}

void TestLayout::pendingPaymentsKeepEachNumberOnOneLine()
{
    QFETCH(QSize, size);
    WindowFixture w([](FakeService& service) {
        // One payment by each of two methods, iban and btc. The dialog has to show them as "Banka
        // Havalesi" and "Bitcoin", which is checked further down.
        service.on("GET", "/api/mobile/payment/pending",
                   FakeAnswer::json(200, R"({"success":true,"data":{"payments":[
            {"payment_id":"PAY-0123456789abcdef","plan_name":"Premium","amount":49.99,"status":"pending",
             "status_text":"Onay bekliyor","created_at":"2026-01-05 09:05:00","payment_method":"iban"},
            {"payment_id":"PAY-fedcba9876543210","plan_name":"Premium","amount":49.99,"status":"pending",
             "status_text":"Onay bekliyor","created_at":"2026-01-06 10:00:00","payment_method":"btc"}]}})"));
    });
    QQuickWindow* window = w.app.window();
    sizeWindow(window, size);
    auto* home = openSignedIn<HomeScreen>(w, routes::home);
    // No notes are registered for this home, so the test waits for the loading to end and not for
    // a number of notes.
    QTRY_VERIFY(!home->isLoading());
    w.showDialog(routes::create(routes::pendingPayments, w.app.context(), {.userId = 7}));
    // The search is part of the polled expression and is made anew at every try, so it sees the
    // rows as they arrive.
    QTRY_COMPARE(find(window,
                      [](QQuickItem* item) {
                          return item->property("text").toString().startsWith(QStringLiteral("Ödeme No: "));
                      })
                     .size(),
                 2);
    window->grabWindow();
    // That there are two such texts was settled above, so this loop cannot pass for want of items.
    // A line count of 1 means the long number was not wrapped.
    for (QQuickItem* number : find(window, [](QQuickItem* item) {
             return item->property("text").toString().startsWith(QStringLiteral("Ödeme No: "));
         }))
        QCOMPARE(number->property("lineCount").toInt(), 1);
    QCOMPARE(find(window,
                  [](QQuickItem* item) {
                      const QString text = item->property("text").toString();
                      return text == QStringLiteral("Yöntem: Banka Havalesi") ||
                             text == QStringLiteral("Yöntem: Bitcoin");
                  })
                 .size(),
             2);
    const QStringList outside = pastAnEdge(window);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u'\n')));
    qmlprobe::screenshot(window, QStringLiteral("pending-") + QString::fromLatin1(QTest::currentDataTag()));
}

void TestLayout::newNoteOpensWithItsBodyInView_data()
{
    addThreeSizes();
}

void TestLayout::newNoteOpensWithItsBodyInView()
{
    QFETCH(QSize, size);
    HomeAtSize h(size);
    QTRY_COMPARE(h.home->notes().size(), 20);
    h.home->_openCreateNote();
    QQuickWindow* window = h.window;
    // The screen opens with the cursor in the body, and the whole body is in view, also in the smallest
    // window.
    QTRY_VERIFY(window->activeFocusItem() && window->activeFocusItem()->inherits("QQuickTextEdit"));
    // The lambda is called at every try, so each one renders a frame and measures the body afresh.
    // It reads the focus item without a test for null, which the wait above allows.
    QTRY_VERIFY([&] {
        window->grabWindow();
        const QRectF body = sceneRect(window->activeFocusItem());
        return body.top() >= 0 && body.bottom() <= window->height() + 1 && body.left() >= 0 &&
               body.right() <= window->width();
    }());
    qmlprobe::screenshot(window, QStringLiteral("new-note-") + QString::fromLatin1(QTest::currentDataTag()));
}

} // namespace tst_layout

// The generated moc file is included after this because the class with Q_OBJECT is declared in a
// source file and not in a header.
VELMOR_TEST_MAIN(tst_layout::TestLayout)
#include "tst_layout.moc"
