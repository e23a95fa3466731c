// Every screen and dialog, shown in the real window, names each control a person can use to
// assistive technology, with a role that says what it is; a disabled control reads as disabled;
// the message line is announced. The same walk checks that on a wide window each screen's content
// keeps its width and stays centred.
#include "FakeService.h"
#include "QmlProbe.h"
#include "TestContext.h"
#include "TestMain.h"
#include "WindowFixture.h"
#include "app/ConfirmDialog.h"
#include "app/MyApp.h"
#include "app/PlatformHelper.h"
#include "app/Routes.h"
#include "base/Palette.h"
#include "screens/account/LoginScreen.h"
#include "screens/notes/AiDialogs.h"
#include "screens/notes/CreateNoteScreen.h"
#include "screens/notes/HomeDialogs.h"
#include "screens/notes/HomeScreen.h"
#include "screens/plans/PaymentDialogs.h"
#include "screens/plans/PaymentFormDialog.h"
#include "screens/plans/PendingPaymentsDialog.h"
#include "screens/profile/SettingsDialogs.h"
#include "screens/profile/SettingsScreen.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSet>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_accessibility {

namespace {

// One set of arguments serves every route in the table below, so a row needs to carry nothing but
// its route. The values are fixed, since the table waits for some of them to be drawn.
RouteArgs routeArgs()
{
    RouteArgs args;
    args.sessionCookie = QStringLiteral("PHPSESSID=abc");
    args.username = QStringLiteral("ayşe");
    // The attachment's file name, "rapor.pdf", is also the text the "note view" row waits for.
    // Change the two together, or that row times out.
    args.note = std::make_shared<Json>(Json::parse(
        R"({"id":7,"title":"Başlık","content":"Gövde","tags":["iş"],
            "attachments":[{"id":1,"file_name":"rapor.pdf","file_size":10,"mime_type":"application/pdf","file_path":"a/rapor.pdf"}]})"));
    args.categories = std::make_shared<const QList<Category>>(QList<Category>{
        Category::fromJson(Json::parse(R"({"id":1,"name":"Kişisel","color":"#3498db","created_at":"x"})"))});
    args.popularTags = std::make_shared<const QList<Tag>>(
        QList<Tag>{Tag::fromJson(Json::parse(R"({"name":"iş","count":4})"))});
    args.profileData = std::make_shared<const Json>(Json::object());
    args.userId = 5;
    args.email = QStringLiteral("a@example.com");
    return args;
}

// The window, its screens on a service that refuses almost every request: each screen shows what
// it shows then (the home its sample notes). A login waits.
struct Window : WindowFixture {
    // The answers are registered by the function handed to the fixture. The login's late answer
    // keeps its screen busy while aDisabledControlReadsAsDisabled() looks for the disabled button;
    // an answer that came at once could end that state before the search sees it.
    Window()
        : WindowFixture([](FakeService& service) {
              service.on("POST", TestContext::api("/auth/login"), FakeAnswer::json(500, "{}").after(20000));
              // Nothing unread: the notifications' "mark all read" is disabled.
              service.on("GET", TestContext::api("/notifications"),
                         FakeAnswer::json(200, R"({"success":true,"data":{"notifications":[]}})"));
          })
    {
    }

    // Makes the route's screen and puts it in place of whatever the navigator held. The returned
    // pointer is the base type, so callers that need the screen's own methods cast it.
    Screen* show(const QString& route, bool editing = false)
    {
        Screen* screen = routes::create(route, app.context(), routeArgs());
        app.navigator().clearAndShow(screen);
        // The method is called by name because only the base type is known here. Qt resolves the
        // name at run time, so renaming _startEditing breaks no build: the "note editor" row would
        // then wait in vain for its text.
        if (editing)
            QMetaObject::invokeMethod(screen, "_startEditing");
        return screen;
    }
};

// What a row shows: a screen, or a dialog over one.
struct Shown {
    // Names the data row in the test output. Its ending also has a meaning:
    // contentStaysCentredOnAWideWindow_data() leaves out the names that end in "dialog".
    const char* name;
    // Gets the window as an argument, because the table outlives the Window that each test builds
    // for itself.
    std::function<void(Window&)> show;
    // Text that is drawn once the screen or dialog is complete.
    QString sign;
};

// The table is built on the first call and shared by both data-driven walks. They store a row's
// index and look it up here again, which works because the list never changes after that.
const QList<Shown>& everything()
{
    // The helpers below return closures that hold copies of their arguments. The static table
    // keeps those closures after this call has returned, so a captured reference to a local would
    // dangle.
    const auto screen = [](const QString& route, bool editing = false) {
        return [route, editing](Window& w) { w.show(route, editing); };
    };
    // Shows a new home, then lets the row open its dialog through the home's own method. The cast
    // relies on routes::home creating a HomeScreen.
    const auto overHome = [](std::function<void(HomeScreen*)> open) {
        return [open](Window& w) { open(qobject_cast<HomeScreen*>(w.show(routes::home))); };
    };
    const auto overSettings = [](std::function<void(SettingsScreen*)> open) {
        return [open](Window& w) { open(qobject_cast<SettingsScreen*>(w.show(routes::settings))); };
    };
    // Here the callback only makes the dialog, with the creation screen under it as an argument;
    // showing it is done in this one place.
    const auto overCreation = [](std::function<Screen*(CreateNoteScreen*)> make) {
        return [make](Window& w) {
            w.showDialog(make(qobject_cast<CreateNoteScreen*>(w.show(routes::createNote))));
        };
    };
    // The plan screen is shown first so the dialog has its usual background. The callback gets the
    // window, not the screen, since these dialogs take the application's context or nothing from
    // it.
    const auto overPlans = [](std::function<Screen*(Window&)> make) {
        return [make](Window& w) {
            w.show(routes::planSelection);
            w.showDialog(make(w));
        };
    };
    // A row without a sign must be a dialog: the control walk then waits for the popup instead.
    // Each row for a plain screen needs a sign, because the wide-window test waits for it without
    // asking whether it is empty.
    static const QList<Shown> table{
        {"login", screen(routes::login), QStringLiteral("Giriş Yap")},
        {"forgot password", screen(routes::forgotPassword), QStringLiteral("Şifre Sıfırla")},
        {"register", screen(routes::registerAccount), QStringLiteral("Şifre Tekrar")},
        {"e-mail verification", screen(routes::emailVerification), QStringLiteral("Kodu Tekrar Gönder")},
        {"home", screen(routes::home), QStringLiteral("Velmor")},
        {"note view", screen(routes::noteDetail), QStringLiteral("rapor.pdf")},
        {"note editor", screen(routes::noteDetail, true), QStringLiteral("Dosya Ekle")},
        {"note creation", screen(routes::createNote), QStringLiteral("Yeni Not")},
        {"archive", screen(routes::archive), QStringLiteral("Arşiv")},
        {"trash", screen(routes::trash), QStringLiteral("Çöp Kutusu")},
        {"notifications", screen(routes::notifications), QStringLiteral("Bildirimler")},
        {"profile", screen(routes::profile), QStringLiteral("Profil")},
        {"account information", screen(routes::accountInfo), QStringLiteral("Hesap Bilgileri")},
        {"settings", screen(routes::settings), QStringLiteral("Ayarlar")},
        {"plan selection", screen(routes::planSelection), QStringLiteral("Plan Seçimi")},
        {"confirmation dialog",
         [](Window& w) { qobject_cast<LoginScreen*>(w.show(routes::login))->_showReactivateAccountDialog(); },
         QStringLiteral("Hesap Deaktif")},
        {"search dialog", overHome([](HomeScreen* home) { home->_showSearchDialog(); }), QString()},
        {"filters dialog", overHome([](HomeScreen* home) { home->_showFiltersDialog(); }), QString()},
        {"share dialog",
         [](Window& w) {
             // The dialog is built here from a ready link, so the row does not depend on an answer
             // from the service.
             w.show(routes::home);
             w.showDialog(new ShareDialog(QStringLiteral("https://velmor.app/s/abc"), w.app.context()));
         },
         QString()},
        {"language dialog", overSettings([](SettingsScreen* s) { s->_showLanguageDialog(); }), QString()},
        {"password dialog", overSettings([](SettingsScreen* s) { s->_showPasswordChangeDialog(); }),
         QString()},
        {"deactivation dialog", overSettings([](SettingsScreen* s) { s->_showDeactivateAccountDialog(); }),
         QString()},
        {"tag suggestions dialog", overCreation([](CreateNoteScreen* c) {
             // The one suggested tag is also the row's sign, so the wait ends once the suggestion
             // itself is drawn.
             return new TagSuggestionsDialog(c, {QStringLiteral("plan")});
         }),
         QStringLiteral("plan")},
        {"summary dialog",
         overCreation([](CreateNoteScreen* c) { return new SummaryDialog(c, QStringLiteral("Kısa özet")); }),
         QStringLiteral("Kısa özet")},
        {"payment dialog", overPlans([](Window& w) {
             // The three callbacks do nothing: the walk reads the form's controls and never
             // submits it.
             return new PaymentFormDialog(
                 w.app.context(), {2, 5, Json::parse(R"({"id":2,"name":"Premium","price":"9.99"})")},
                 [](Screen*) {}, [](Screen*, const QString&) {}, [](Screen*, const QString&) {});
         }),
         QStringLiteral("Ödeme Seçenekleri")},
        {"pending payments dialog",
         overPlans([](Window& w) { return new PendingPaymentsDialog(w.app.context(), 5); }), QString()},
        {"payment details dialog", overPlans([](Window& w) {
             return PaymentDetailsDialog::forBitcoin(w.app.context(),
                                                     Json::parse(R"({"amount":"0.001","payment_id":"p1"})"),
                                                     QStringLiteral("bc1qexample"));
         }),
         QString()},
        {"payment status dialog",
         overPlans([](Window&) { return new PaymentStatusDialog(Json::parse(R"({"status":"pending"})")); }),
         QString()},
        {"progress dialog",
         [](Window& w) {
             // The text passed to the dialog is the row's sign as well, so both have to change
             // together.
             w.show(routes::settings);
             w.showDialog(
                 new ProgressDialog(QStringLiteral("Hesap deaktifleştiriliyor..."), palette::primary));
         },
         QStringLiteral("Hesap deaktifleştiriliyor...")},
    };
    return table;
}

// Walks the item tree depth first, a parent before its children, and appends to the caller's list.
// The set keeps an item from being listed twice. With hiddenToo the walk also goes through items
// that are not visible.
void collect(QQuickItem* item, QSet<QQuickItem*>& seen, QList<QQuickItem*>& items, bool hiddenToo = false)
{
    // A hidden item ends its whole branch. Nothing visible is lost by that, since in Qt Quick the
    // children of a hidden item are not visible either. The null test comes first because the
    // others use the pointer.
    if (!item || (!hiddenToo && !item->isVisible()) || seen.contains(item))
        return;
    seen.insert(item);
    items.append(item);
    for (QQuickItem* child : item->childItems())
        collect(child, seen, items, hiddenToo);
}

// Every visible item of the window, the open dialogs' included.
QList<QQuickItem*> visibleItems(QQuickWindow* window)
{
    // Both collections start empty on each call, so the result is a picture of this moment. Tests
    // that wait for a control call the function again on each try.
    QSet<QQuickItem*> seen;
    QList<QQuickItem*> items;
    // From the root, which holds the screens and the layer the dialogs are drawn on.
    QQuickItem* root = window->contentItem();
    // Climbs until an item has no parent. If the content item is already the top, the loop does
    // not run.
    while (root->parentItem())
        root = root->parentItem();
    collect(root, seen, items);
    return items;
}

// What a person can act on: buttons of every kind, text inputs, drop-downs, and drawn controls that
// answer clicks (cards, rows, chips).
bool isInteractive(const QQuickItem* item)
{
    // The first kind that matches decides. Buttons, text inputs and drop-downs count even when
    // disabled, so that their state is checked too. A QQuickTextEdit with readOnly set is text to
    // read, not a control: it returns false here. Kinds are compared by class name, which also
    // matches types derived from them.
    for (const char* kind : {"QQuickAbstractButton", "QQuickTextInput", "QQuickTextEdit", "QQuickComboBox"}) {
        if (item->inherits(kind))
            return !item->inherits("QQuickTextEdit") || !item->property("readOnly").toBool();
    }
    // A mouse area that is enabled counts. One that is not counts only if its class name starts
    // with "ClickArea"; the prefix is compared because Qt may add a suffix to the class name of a
    // type written in QML. Thus a disabled ClickArea stays in the walk and has to read as
    // disabled.
    return item->inherits("QQuickMouseArea") &&
           (item->isEnabled() || QByteArray(item->metaObject()->className()).startsWith("ClickArea"));
}

// Buttons and drawn controls: what a person presses.
bool isPressable(const QQuickItem* item)
{
    // Text inputs and drop-downs are no match, so the walk does not ask how they read when
    // disabled.
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickMouseArea");
}

// The roles a control of this kind may have.
QList<QAccessible::Role> rolesFor(const QQuickItem* item)
{
    // Check boxes, switches, radio buttons and menu items are buttons by inheritance as well, so
    // the specific kinds are tested first and the general list comes last.
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return {QAccessible::EditableText};
    if (item->inherits("QQuickComboBox"))
        return {QAccessible::ComboBox};
    // Either role is accepted for a control that is switched on and off.
    if (item->inherits("QQuickCheckBox") || item->inherits("QQuickSwitch"))
        return {QAccessible::CheckBox, QAccessible::Button};
    if (item->inherits("QQuickRadioButton"))
        return {QAccessible::RadioButton};
    if (item->inherits("QQuickMenuItem"))
        return {QAccessible::MenuItem};
    // What is left is plain buttons and mouse areas. Cards, rows and chips are drawn as such,
    // hence the tab and list item roles; a role outside this list, such as static text, is a
    // fault.
    return {QAccessible::Button, QAccessible::Link, QAccessible::PageTab, QAccessible::ListItem};
}

// Identifies an item in a failure message. An item without a "text" property, such as a mouse
// area, shows empty quotes after its class name.
QString describe(const QQuickItem* item)
{
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(item->metaObject()->className()), item->property("text").toString());
}

} // namespace

// Each test builds its own Window, so no screen, dialog or message carries over to the next one.
// The QML warnings are shared, and therefore cleared before and checked after each data row.
class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qmlprobe::setUp();
        // Qt leaves accessibility off until an assistive technology asks for it, and Qt Quick's
        // controls fill in their own names and roles only while it is on. Without this line
        // ordinary buttons could be reported as nameless.
        QAccessible::setActive(true);
    }
    void init() { qmlprobe::warnings().clear(); }
    void cleanup() { qmlprobe::verifyNoWarnings(); }

    void everyControlHasANameAndARole_data();
    void everyControlHasANameAndARole();
    void aDisabledControlReadsAsDisabled_data();
    void aDisabledControlReadsAsDisabled();
    void theMessageLineIsAnnounced();
    void contentStaysCentredOnAWideWindow_data();
    void contentStaysCentredOnAWideWindow();
};

void TestAccessibility::everyControlHasANameAndARole_data()
{
    // The column holds an index into everything(), not the entry itself; the entry's name becomes
    // the row's name, so a failure tells which screen it was.
    QTest::addColumn<int>("row");
    for (qsizetype i = 0; i < everything().size(); ++i)
        QTest::newRow(everything()[i].name) << int(i);
}

// Shows the row's screen or dialog, waits until it is really drawn, then checks each control found
// and reports the faults together.
void TestAccessibility::everyControlHasANameAndARole()
{
    QFETCH(int, row);
    const Shown& shown = everything()[row];
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(w.app.window()));
    // Counted before showing, so that a larger number afterwards tells that the row opened a
    // dialog, whatever its name says.
    const qsizetype dialogsBefore = w.app.navigator().dialogs().size();
    shown.show(w);
    if (!shown.sign.isEmpty())
        QTRY_VERIFY2(!qmlprobe::itemsWithText(w.app.window(), shown.sign).isEmpty(), qPrintable(shown.sign));
    // Waits for a visible popup item. For a dialog row without a sign this is the only wait, and
    // without it the walk might cover just the screen underneath.
    if (w.app.navigator().dialogs().size() > dialogsBefore) // a dialog fades in
        QTRY_VERIFY([&] {
            const QList<QQuickItem*> items = visibleItems(w.app.window());
            return std::any_of(items.begin(), items.end(),
                               [](const QQuickItem* item) { return item->inherits("QQuickPopupItem"); });
        }());

    // Faults are gathered rather than failing at the first, so one run lists everything wrong on a
    // screen.
    QStringList faults;
    int controls = 0;
    for (QQuickItem* item : visibleItems(w.app.window())) {
        if (!isInteractive(item))
            continue;
        ++controls;
        // The interface belongs to Qt's accessibility cache and is not deleted here. It may be
        // null, and the checks that follow use it, so such an item is reported and left.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
        if (!accessible) {
            faults.append(describe(item) + QStringLiteral(": no accessible interface"));
            continue;
        }
        // A name made of spaces alone counts as no name.
        if (accessible->text(QAccessible::Name).trimmed().isEmpty())
            faults.append(describe(item) + QStringLiteral(": no accessible name"));
        if (!rolesFor(item).contains(accessible->role()))
            faults.append(describe(item) + QStringLiteral(": role %1").arg(int(accessible->role())));
        if (isPressable(item) && !item->isEnabled() && !accessible->state().disabled)
            faults.append(describe(item) + QStringLiteral(": disabled, yet reads as enabled"));
    }
    // With no controls the fault list would be empty as well, and a screen that drew nothing would
    // pass.
    QVERIFY2(controls > 0, "no control was found");
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestAccessibility::aDisabledControlReadsAsDisabled_data()
{
    // Each row gives the route to show and the accessible name of the control that must be
    // disabled there.
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("control");
    // A filled button and an icon button, each disabled by its screen's state.
    QTest::newRow("busy login button") << routes::login << QStringLiteral("Giriş Yap");
    QTest::newRow("mark all read without unread")
        << routes::notifications << QStringLiteral("Tümünü Okundu İşaretle");
}

void TestAccessibility::aDisabledControlReadsAsDisabled()
{
    QFETCH(QString, route);
    QFETCH(QString, control);
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(w.app.window()));
    Screen* screen = w.show(route);
    // For the notifications row the cast gives null and the block is skipped: the empty answer set
    // up by Window already leaves its button disabled.
    if (auto* login = qobject_cast<LoginScreen*>(screen)) {
        login->setUsername(QStringLiteral("ayşe"));
        login->setPassword(QStringLiteral("parola"));
        login->_login(); // busy while the service takes its time
    }
    QAccessibleInterface* found = nullptr;
    // Looks again on each try until a control with this name is disabled. One that has the name
    // but is still enabled is passed over, so the login row waits for the busy state to reach the
    // button.
    QTRY_VERIFY([&] {
        for (QQuickItem* item : visibleItems(w.app.window())) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
            if (isInteractive(item) && accessible && accessible->text(QAccessible::Name) == control &&
                !item->isEnabled())
                found = accessible;
        }
        return found != nullptr;
    }());
    // The search has shown that the item is disabled; this checks that assistive technology is
    // told the same.
    QVERIFY(found->state().disabled);
}

void TestAccessibility::theMessageLineIsAnnounced()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(w.app.window()));
    w.app.messages().show(QStringLiteral("Kaydedildi"));
    QAccessibleInterface* line = nullptr;
    QTRY_VERIFY([&] {
        for (QQuickItem* item : visibleItems(w.app.window())) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
            // The line is found by its role alone and its text compared afterwards. A line with
            // the right text but another role would never be found, and the wait would fail.
            if (accessible && accessible->role() == QAccessible::AlertMessage)
                line = accessible;
        }
        return line != nullptr;
    }());
    QCOMPARE(line->text(QAccessible::Name), QStringLiteral("Kaydedildi"));
}

void TestAccessibility::contentStaysCentredOnAWideWindow_data()
{
    QTest::addColumn<int>("row");
    for (qsizetype i = 0; i < everything().size(); ++i) {
        // Dialogs are left out by the end of their name: "language dialog" is skipped, "note
        // editor" stays.
        if (!QByteArray(everything()[i].name).endsWith("dialog"))
            QTest::newRow(everything()[i].name) << int(i);
    }
}

void TestAccessibility::contentStaysCentredOnAWideWindow()
{
    QFETCH(int, row);
    const Shown& shown = everything()[row];
    Window w;
    // Resized before the screen is made, so its first layout is already the wide one.
    w.app.window()->resize(1920, 1080);
    QVERIFY(QTest::qWaitForWindowExposed(w.app.window()));
    shown.show(w);
    QTRY_VERIFY2(!qmlprobe::itemsWithText(w.app.window(), shown.sign).isEmpty(), qPrintable(shown.sign));
    // A list that is empty right now is hidden, yet keeps its place.
    QList<QQuickItem*> content;
    // The list is emptied at the start of each try, so no item from an earlier look is measured
    // twice or after it is gone.
    QTRY_VERIFY([&] {
        content.clear();
        QSet<QQuickItem*> seen;
        QList<QQuickItem*> items;
        collect(w.app.window()->contentItem(), seen, items, true);
        for (QQuickItem* item : items) {
            // These object names are an agreement with the QML: an area that is to be measured
            // must bear one of them, and a screen with neither fails the wait.
            if (item->objectName() == QLatin1String("content") ||
                item->objectName() == QLatin1String("noteCard"))
                content.append(item);
        }
        return !content.isEmpty();
    }());
    qmlprobe::screenshot(w.app.window(),
                         QStringLiteral("wide-") + QString::fromLatin1(shown.name).replace(' ', '-'));
    for (QQuickItem* item : content) {
        // Measured in scene coordinates, so the result does not depend on how deeply the area is
        // nested.
        const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // The note lists set their cards side by side in a wide window, in a grid of their own width.
        const bool grid = item->property("columns").isValid();
        // A grid may be as wide as the cards of a 1920 window need, with one spacing left free at
        // each side; other content is held to the common content width.
        const int widest = grid ? PlatformHelper::cardGridWidthFor(1920 - 2 * PlatformHelper::cardSpacing(),
                                                                   PlatformHelper::cardColumnsFor(1920))
                                : PlatformHelper::contentWidth();
        QVERIFY2(area.width() <= widest, qPrintable(QString::number(area.width())));
        // Centred in what the window leaves beside a gutter that a floating button keeps (the home's "+").
        const qreal gutter = grid ? item->property("reservedWidth").toReal() : 0;
        // One pixel of difference is allowed, which covers rounding to whole pixels.
        QVERIFY2(qAbs(area.center().x() - (1920 - gutter) / 2) <= 1,
                 qPrintable(QString::number(area.center().x())));
    }
}

} // namespace tst_accessibility

VELMOR_TEST_MAIN(tst_accessibility::TestAccessibility)
#include "tst_accessibility.moc"
