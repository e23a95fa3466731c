// The window title names the screen on top: each screen's own heading after the program's name,
// following pushes, closes, replacements and a heading that changes while the screen is shown.
#include "TestMain.h"
#include "QmlProbe.h"
#include "TestContext.h"
#include "app/MyApp.h"
#include "app/Routes.h"
#include "screens/notes/HomeScreen.h"
#include "screens/notes/NoteDetailScreen.h"

#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_window {

// Checks the title at two levels: everyScreenNamesItself asks a bare Navigator, the other two
// tests start the whole MyApp against a FakeService and look at its real window. A new screen
// needs a row in the data table, while the width test picks up its route by itself.
class TestWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Quick Controls takes its style when the first QML using it is loaded, so the style is
    // chosen before any test creates a screen.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }
    void everyScreenNamesItself_data();
    void everyScreenNamesItself();
    void windowFollowsTheTopScreen();
    void everyScreenFitsTheMinimumWidth();
};

void TestWindow::everyScreenNamesItself_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<QString>("title");

    // An empty value means that the route gets no note at all.
    const QByteArray none;
    // The login screen's heading is the program's own name.
    QTest::newRow("login") << routes::login << none << "Velmor";
    QTest::newRow("forgot password") << routes::forgotPassword << none << "Velmor — Şifremi Unuttum";
    QTest::newRow("register") << routes::registerAccount << none << "Velmor — Kayıt Ol";
    QTest::newRow("e-mail verification") << routes::emailVerification << none << "Velmor — Email Doğrulama";
    QTest::newRow("home") << routes::home << none << "Velmor — Notlarım";
    QTest::newRow("note detail") << routes::noteDetail << QByteArray(R"({"id":3,"title":"Alışveriş"})")
                                 << "Velmor — Alışveriş";
    // A note without a title still gives the window a heading, the placeholder "Başlıksız".
    QTest::newRow("note detail, no title")
        << routes::noteDetail << QByteArray(R"({"id":3,"content":"x"})") << "Velmor — Başlıksız";
    QTest::newRow("create note") << routes::createNote << none << "Velmor — Yeni Not";
    QTest::newRow("archive") << routes::archive << none << "Velmor — Arşiv";
    QTest::newRow("trash") << routes::trash << none << "Velmor — Çöp Kutusu";
    QTest::newRow("notifications") << routes::notifications << none << "Velmor — Bildirimler";
    QTest::newRow("profile") << routes::profile << none << "Velmor — Profil";
    QTest::newRow("account info") << routes::accountInfo << none << "Velmor — Hesap Bilgileri";
    QTest::newRow("settings") << routes::settings << none << "Velmor — Ayarlar";
    QTest::newRow("plan selection") << routes::planSelection << none << "Velmor — Plan Seçimi";
}

void TestWindow::everyScreenNamesItself()
{
    QFETCH(QString, route);
    QFETCH(QByteArray, note);
    QFETCH(QString, title);

    TestContext t;
    // With no screen pushed yet, the title is the program's name alone.
    QCOMPARE(t.navigator.windowTitle(), QStringLiteral("Velmor"));
    // The same arguments go to each route, whether or not its screen needs them. Only the note
    // depends on the row.
    RouteArgs args;
    args.sessionCookie = QStringLiteral("PHPSESSID=x");
    args.username = QStringLiteral("ayşe");
    args.userId = 7;
    if (!note.isEmpty())
        args.note = std::make_shared<Json>(Json::parse(note.constData()));
    // The spy is created before the push, since it records only signals emitted after its
    // construction.
    QSignalSpy changed(&t.navigator, &Navigator::windowTitleChanged);
    t.navigator.push(routes::create(route, t.context(), args));
    QCOMPARE(t.navigator.windowTitle(), title);
    // Asks for at least one signal, not exactly one, so a screen may announce its title more than
    // once while it is pushed.
    QVERIFY(!changed.isEmpty());
}

void TestWindow::windowFollowsTheTopScreen()
{
    MyApp app;
    FakeService service;
    // The certificate and the service's origin are set before start, so that requests made while
    // starting already go to the fake service.
    app.http().addTrustedCertificates(FakeService::caFile());
    ApiConfig::configure(service.origin());
    QVERIFY(app.start());
    QQuickWindow* window = app.window();
    QCOMPARE(window->title(), QStringLiteral("Velmor"));

    Navigator& navigator = app.navigator();
    RouteArgs session;
    session.sessionCookie = QStringLiteral("PHPSESSID=x");
    session.username = QStringLiteral("ayşe");
    // Replacing the top screen must change the title just as a push does.
    navigator.replace(navigator.top(), routes::create(routes::home, app.context(), session));
    QCOMPARE(window->title(), QStringLiteral("Velmor — Notlarım"));
    navigator.push(routes::create(routes::archive, app.context(), session));
    QCOMPARE(window->title(), QStringLiteral("Velmor — Arşiv"));
    Screen* trash = routes::create(routes::trash, app.context(), session);
    navigator.push(trash);
    QCOMPARE(window->title(), QStringLiteral("Velmor — Çöp Kutusu"));
    // Closing the trash uncovers the archive, whose heading has to come back without the archive
    // doing anything itself.
    trash->requestClose();
    QCOMPARE(window->title(), QStringLiteral("Velmor — Arşiv"));

    // The editor's heading is its note's title, which a manual save changes.
    RouteArgs opened = session;
    opened.note = std::make_shared<Json>(Json::parse(R"({"id":9,"title":"Taslak","content":"metin"})"));
    auto* editor = qobject_cast<NoteDetailScreen*>(routes::create(routes::noteDetail, app.context(), opened));
    navigator.push(editor);
    QCOMPARE(window->title(), QStringLiteral("Velmor — Taslak"));
    // The answer is registered before the save that asks for it. The 9 in the path is the id of
    // the note opened above.
    service.on("PUT", TestContext::api("/notes/9"), FakeAnswer::json(200, R"({"success":true})"));
    editor->_startEditing();
    editor->setTitleText(QStringLiteral("Toplantı notları"));
    editor->_saveNote();
    // The save is answered through the event loop, so the new title is waited for and not compared
    // at once.
    QTRY_COMPARE(window->title(), QStringLiteral("Velmor — Toplantı notları"));
    // A heading change of a covered screen leaves the title alone.
    navigator.push(routes::create(routes::profile, app.context(), session));
    QCOMPARE(window->title(), QStringLiteral("Velmor — Profil"));
    // Emitted by hand while the profile covers the editor. A window still listening to the covered
    // screen would now go back to the note's title.
    emit editor->noteChanged();
    QCOMPARE(window->title(), QStringLiteral("Velmor — Profil"));

    navigator.clearAndShow(routes::create(routes::login, app.context()));
    QCOMPARE(window->title(), QStringLiteral("Velmor"));
    // The origin belongs to ApiConfig and not to this app, so it would outlive the test and keep
    // pointing at a service that is gone.
    ApiConfig::configure(QStringLiteral("https://velmor.app"));
}

namespace {

// What a person reads or uses: controls, texts and images. Decorations (shadows, ripples) may
// reach past their item by design, and what a clipping item holds beyond it is not drawn.
void collectItems(QQuickItem* item, QList<QQuickItem*>& items)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    // inherits compares class names from the meta-object, so Qt's private item classes can be
    // named without their headers, and types derived from them match too. The break keeps an item
    // matching two names from being added twice.
    for (const char* kind :
         {"QQuickControl", "QQuickText", "QQuickTextInput", "QQuickTextEdit", "QQuickImage"}) {
        if (item->inherits(kind)) {
            items.append(item);
            break;
        }
    }
    // A clipping item has already been considered itself and only its children are skipped. The
    // window's content item is the exception: it is the root of the walk, and stopping there would
    // leave nothing to check.
    if (item->clip() && item != item->window()->contentItem())
        return;
    for (QQuickItem* child : item->childItems())
        collectItems(child, items);
}

// The visible items that reach past the window's right edge, by type and text.
QStringList itemsPastTheRightEdge(QQuickWindow* window)
{
    QList<QQuickItem*> items;
    collectItems(window->contentItem(), items);
    QStringList found;
    for (QQuickItem* item : items) {
        // An item without width or height draws no area of its own, so where it ends does not
        // matter.
        if (item->width() <= 0 || item->height() <= 0)
            continue;
        // Positions are relative to the parent, so the rectangle is mapped to the scene, where x
        // can be compared with the window's width.
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // One pixel of tolerance absorbs fractional layout positions. In a window 540 wide an item
        // ending at 540.6 passes, and one ending at 541.5 is reported.
        if (rect.right() > window->width() + 1)
            found.append(QStringLiteral("%1 \"%2\" ends at %3")
                             .arg(QString::fromLatin1(item->metaObject()->className()),
                                  item->property("text").toString())
                             .arg(rect.right()));
    }
    return found;
}

} // namespace

void TestWindow::everyScreenFitsTheMinimumWidth()
{
    MyApp app;
    FakeService service;
    app.http().addTrustedCertificates(FakeService::caFile());
    ApiConfig::configure(service.origin());
    // Full lists, so that cards, chips and page buttons are drawn too.
    const QString longTitle =
        QStringLiteral("Uzun bir başlık, çok uzun, daha da uzun bir başlık ki satıra sığmasın");
    // The raw string is interrupted to insert the long title as UTF-8. Page 5 of 9 puts the
    // current page in the middle, with pages on both sides of it.
    service.on("GET", TestContext::api("/notes"), FakeAnswer::json(200, R"({"success":true,"data":{"notes":[
        {"id":1,"title":")" + longTitle.toUtf8() + R"(","content":"<p>Metin</p>",
         "tags":["iş","toplantı","acil"],"is_pinned":true,"created_at":"2026-01-05 09:05:00",
         "category":{"id":2,"name":"İş","color":"#10b981"},
         "attachments":[{"id":1,"file_name":"çok-uzun-bir-dosya-adı-ki-kartın-genişliğini-aşsın.pdf","file_size":1048576}]}],
        "pagination":{"page":5,"total_pages":9}}})"));
    // An unread count of three digits, wider than the usual one or two.
    service.on("GET", TestContext::api("/notifications"),
               FakeAnswer::json(200, R"({"success":true,"data":{"unread_count":150}})"));
    QVERIFY(app.start());
    QQuickWindow* window = app.window();
    // The narrowest size the window allows is the hardest case for the layout.
    window->resize(window->minimumSize());
    QVERIFY(QTest::qWaitForWindowExposed(window));

    RouteArgs args;
    args.sessionCookie = QStringLiteral("PHPSESSID=x");
    args.username = QStringLiteral("kullanıcı-adı-uzun");
    args.userId = 7;
    args.note = std::make_shared<Json>(Json::parse(R"({"id":1,"title":"Başlık","content":"<p>Metin</p>"})"));
    QStringList overflows;
    // Goes through the route table itself, so a route added there is measured without a change
    // here.
    for (const QString& route : routes::table().keys()) {
        app.navigator().clearAndShow(routes::create(route, app.context(), args));
        // The notes arrive after the screen is shown. Measuring earlier would find an empty home,
        // without the long title and file name that are meant to strain it.
        if (auto* home = qobject_cast<HomeScreen*>(app.navigator().top()))
            QTRY_VERIFY(!home->notes().isEmpty());
        // Drawing lays everything out.
        window->grabWindow();
        for (const QString& item : itemsPastTheRightEdge(window))
            overflows.append(route + QStringLiteral(": ") + item);
    }
    // Findings are gathered over all routes and checked once, so one run names each screen that is
    // too wide.
    QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join(u'\n')));
    ApiConfig::configure(QStringLiteral("https://velmor.app"));
}

} // namespace tst_window

VELMOR_TEST_MAIN(tst_window::TestWindow)
#include "tst_window.moc"
