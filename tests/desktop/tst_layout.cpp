// The notes home and the archive in the real window at the smallest size, at 1280×800 and at
// 1920×1080: cards side by side where the window is wide, no control past an edge, the last cards
// clear of the "+" button, a message above the bars and the button, and a dark dim behind dialogs.
#include "QmlProbe.h"
#include "TestContext.h"
#include "TestMain.h"
#include "WindowFixture.h"
#include "api/Json.h"
#include "app/ConfirmDialog.h"
#include "app/Routes.h"
#include "screens/archive/ShelfScreen.h"
#include "screens/notes/HomeScreen.h"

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
    const Json page{{"success", true},
                    {"data", Json{{"notes", notes}, {"pagination", Json{{"page", 1}, {"total_pages", 3}}}}}};
    return QByteArray::fromStdString(page.dump());
}

bool isA(const QQuickItem* item, const char* qmlType)
{
    return QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String(qmlType));
}

void collect(QQuickItem* item, const std::function<bool(QQuickItem*)>& wanted, QList<QQuickItem*>& found)
{
    if (!item->isVisible())
        return;
    if (wanted(item))
        found.append(item);
    for (QQuickItem* child : item->childItems())
        collect(child, wanted, found);
}

QList<QQuickItem*> find(QQuickWindow* window, const std::function<bool(QQuickItem*)>& wanted)
{
    QList<QQuickItem*> found;
    collect(window->contentItem(), wanted, found);
    return found;
}

QQuickItem* named(QQuickWindow* window, const QString& objectName)
{
    const QList<QQuickItem*> found =
        find(window, [&](QQuickItem* item) { return item->objectName() == objectName; });
    return found.isEmpty() ? nullptr : found.first();
}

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
    cards.removeIf([&](QQuickItem* card) { return !view.contains(sceneRect(card)); });
    return cards;
}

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
        if (!item->isVisible() || item->opacity() <= 0)
            return;
        const bool drawn = item->inherits("QQuickControl") || item->inherits("QQuickText") ||
                           item->inherits("QQuickTextInput");
        if (drawn && item->width() > 0 && item->height() > 0) {
            const QRectF rect = sceneRect(item);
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
        return detail && view.intersects(sceneRect(item));
    });
    return details;
}

} // namespace

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qmlprobe::setUp(); }
    void init() { qmlprobe::warnings().clear(); }
    void cleanup() { qmlprobe::verifyNoWarnings(); }

    void homeAtEachSize_data();
    void homeAtEachSize();
    void archiveAtEachSize_data();
    void archiveAtEachSize();
    void messageStandsAboveTheBarsAndTheButton();
    void stackedDialogsKeepTheWindowDark();
};

namespace {

void addSizes()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("columns");
    // The smallest window the program allows is its own minimum size.
    QTest::newRow("smallest") << QSize() << 1;
    QTest::newRow("1280x800") << QSize(1280, 800) << 1;
    QTest::newRow("1399 wide") << QSize(1399, 900) << 1;
    QTest::newRow("1400 wide") << QSize(1400, 900) << 2;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 2;
    QTest::newRow("2000 wide") << QSize(2000, 1200) << 3;
}

// A screen of a signed-in user, in the place of the first screen.
template <typename S> S* openSignedIn(WindowFixture& w, const QString& route)
{
    RouteArgs session;
    session.sessionCookie = QStringLiteral("PHPSESSID=x");
    session.username = QStringLiteral("ayşe");
    auto* screen = qobject_cast<S*>(routes::create(route, w.app.context(), session));
    w.app.navigator().replace(w.app.navigator().top(), screen);
    return screen;
}

void sizeWindow(QQuickWindow* window, QSize size)
{
    window->resize(size.isValid() ? size : window->minimumSize());
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

} // namespace

void TestLayout::homeAtEachSize_data()
{
    addSizes();
}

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
    window->grabWindow();

    QTRY_COMPARE(cardsInFirstRow(window, "NoteCard"), columns);
    const QStringList outside = pastAnEdge(window);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u'\n')));
    if (size == QSize(1920, 1080))
        QVERIFY2(wholeCards(window, "NoteCard").size() >= 4, "fewer than four whole cards at 1920×1080");

    // At the end of the list no card's dates, sizes or menu lie under the "+" button.
    auto* list = qobject_cast<QQuickItem*>(named(window, QStringLiteral("content")));
    QVERIFY(list);
    // As far down as the list goes (rows made later may lengthen it, so until it stands still).
    for (qreal lastEnd = -1;;) {
        window->grabWindow();
        const qreal end = list->property("originY").toReal() + list->property("contentHeight").toReal() +
                          list->property("bottomMargin").toReal() - list->height();
        list->setProperty("contentY", end);
        if (qFuzzyCompare(end, lastEnd))
            break;
        lastEnd = end;
    }
    window->grabWindow();
    const QRectF button = sceneRect(named(window, QStringLiteral("newNoteButton")));
    const QList<QQuickItem*> details = cardDetails(window);
    QVERIFY(!details.isEmpty());
    for (QQuickItem* detail : details)
        QVERIFY2(
            !sceneRect(detail).intersects(button),
            qPrintable(
                QStringLiteral("\"%1\" lies under the + button").arg(detail->property("text").toString())));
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
        service.on("GET", TestContext::api("/notes/archive"), FakeAnswer::json(200, notesPage()));
    });
    QQuickWindow* window = w.app.window();
    sizeWindow(window, size);
    auto* archive = openSignedIn<ShelfScreen>(w, routes::archive);
    QTRY_COMPARE(archive->notesModel()->rowCount(), 20);
    window->grabWindow();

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
    QTRY_COMPARE(home->totalPages(), 3);

    for (const bool floating : {false, true}) {
        Message message;
        message.text = QStringLiteral("Hoş geldiniz! Bildirim sistemi aktif 🎉");
        message.floating = floating;
        w.app.messages().dismiss();
        w.app.messages().show(message);
        window->grabWindow();
        const QList<QQuickItem*> bars =
            find(window, [](QQuickItem* item) { return isA(item, "MessageBar"); });
        QTRY_COMPARE(bars.size(), 1);
        window->grabWindow();
        const QRectF messageRect =
            sceneRect(find(window, [](QQuickItem* item) { return isA(item, "MessageBar"); }).first());
        const QList<QQuickItem*> pagination =
            find(window, [](QQuickItem* item) { return isA(item, "PaginationBar"); });
        QCOMPARE(pagination.size(), 1);
        QVERIFY2(messageRect.bottom() <= sceneRect(pagination.first()).top() + 0.5,
                 "the message covers the page bar");
        const QRectF button = sceneRect(named(window, QStringLiteral("newNoteButton")));
        QVERIFY2(!messageRect.intersects(button),
                 floating ? "the floating message hides the +" : "the message hides the +");
        QVERIFY(button.bottom() <= messageRect.top());
    }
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
        const QColor corner = window->grabWindow().pixelColor(4, window->height() - 4);
        return corner.lightnessF();
    };
    const qreal bare = brightness();
    for (int open = 1; open <= 3; ++open) {
        w.showDialog(ConfirmDialog::unsavedChangesQuestion());
        QTRY_VERIFY2(brightness() <= bare + 0.001,
                     qPrintable(QStringLiteral("%1 dialogs made the window paler").arg(open)));
    }
}

} // namespace tst_layout

VELMOR_TEST_MAIN(tst_layout::TestLayout)
#include "tst_layout.moc"
