// Every shortcut of every screen, pressed in the real window, reaches the operation its control
// runs; Enter and Return press a focused button; Enter in a login field does not log in.
#include "QmlProbe.h"
#include "TestContext.h"
#include "TestMain.h"
#include "WindowFixture.h"
#include "app/MyApp.h"
#include "app/Routes.h"
#include "screens/account/LoginScreen.h"
#include "screens/notes/NoteDetailScreen.h"
#include "screens/plans/PaymentDialogs.h"
#include "screens/plans/PaymentFormDialog.h"

#include <QAccessible>
#include <QPointer>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_keyboard {

namespace {

// What a key press must bring about.
enum class Outcome {
    // A request whose method is `method` and whose path ends with `path`, for the `count`-th time.
    Request,
    // The screen has left the stack.
    Closed,
    // A dialog of the class `className` is open over the screen.
    Dialog,
    // A screen of the class `className` is on top.
    Pushed,
};

struct Case {
    const char* name;
    QString route;
    QKeyCombination key;
    Outcome outcome;
    const char* className = "";
    QByteArray method{};
    QByteArray path{};
    int count = 1;
    // Brings the screen into the state the shortcut needs.
    std::function<void(Screen*)> prepare{};
};

const QList<Case>& cases()
{
    const auto editing = [](Screen* screen) { qobject_cast<NoteDetailScreen*>(screen)->_startEditing(); };
    const auto withNewTag = [](Screen* screen) {
        auto* editor = qobject_cast<NoteDetailScreen*>(screen);
        editor->_startEditing();
        editor->_addTag(QStringLiteral("yeni"));
    };
    const auto withText = [](Screen* screen) { screen->setProperty("bodyText", QStringLiteral("Yeni bir not")); };
    static const QList<Case> table{
        {"home: Ctrl+N new note", routes::home, Qt::CTRL | Qt::Key_N, Outcome::Pushed, "CreateNoteScreen"},
        {"home: Ctrl+F search", routes::home, Qt::CTRL | Qt::Key_F, Outcome::Dialog, "SearchDialog"},
        {"home: F5 reloads", routes::home, QKeyCombination(Qt::Key_F5), Outcome::Request, "", "GET", "/notes",
         2},
        {"home: Ctrl+R reloads", routes::home, Qt::CTRL | Qt::Key_R, Outcome::Request, "", "GET", "/notes",
         2},
        {"archive: Ctrl+F search", routes::archive, Qt::CTRL | Qt::Key_F, Outcome::Dialog, "SearchDialog"},
        {"archive: F5 reloads", routes::archive, QKeyCombination(Qt::Key_F5), Outcome::Request, "", "GET",
         "/notes/archive", 2},
        {"archive: Escape goes back", routes::archive, QKeyCombination(Qt::Key_Escape), Outcome::Closed},
        {"trash: Ctrl+F search", routes::trash, Qt::CTRL | Qt::Key_F, Outcome::Dialog, "SearchDialog"},
        {"trash: Ctrl+R reloads", routes::trash, Qt::CTRL | Qt::Key_R, Outcome::Request, "", "GET",
         "/notes/trash", 2},
        {"trash: Alt+Left goes back", routes::trash, Qt::ALT | Qt::Key_Left, Outcome::Closed},
        // The home under it asks for its unread count too.
        {"notifications: F5 reloads", routes::notifications, QKeyCombination(Qt::Key_F5), Outcome::Request,
         "", "GET", "/notifications", 3},
        {"notifications: Escape goes back", routes::notifications, QKeyCombination(Qt::Key_Escape),
         Outcome::Closed},
        {"editor: Ctrl+S saves", routes::noteDetail, Qt::CTRL | Qt::Key_S, Outcome::Request, "", "PUT",
         "/notes/7", 1, editing},
        {"editor: Escape goes back", routes::noteDetail, QKeyCombination(Qt::Key_Escape), Outcome::Closed},
        // A change that no auto-save carries is asked about before leaving.
        {"editor with a new tag: Escape asks first", routes::noteDetail, QKeyCombination(Qt::Key_Escape),
         Outcome::Dialog, "ConfirmDialog", {}, {}, 1, withNewTag},
        {"creation: Ctrl+S saves", routes::createNote, Qt::CTRL | Qt::Key_S, Outcome::Request, "", "POST",
         "/notes", 1, withText},
        {"creation: Alt+Left goes back", routes::createNote, Qt::ALT | Qt::Key_Left, Outcome::Closed},
        {"creation with text: Alt+Left asks first", routes::createNote, Qt::ALT | Qt::Key_Left,
         Outcome::Dialog, "ConfirmDialog", {}, {}, 1, withText},
        {"profile: Escape goes back", routes::profile, QKeyCombination(Qt::Key_Escape), Outcome::Closed},
        {"account info: Escape goes back", routes::accountInfo, QKeyCombination(Qt::Key_Escape),
         Outcome::Closed},
        {"settings: Alt+Left goes back", routes::settings, Qt::ALT | Qt::Key_Left, Outcome::Closed},
        {"plans: Escape goes back", routes::planSelection, QKeyCombination(Qt::Key_Escape), Outcome::Closed},
        {"register: Escape goes back", routes::registerAccount, QKeyCombination(Qt::Key_Escape),
         Outcome::Closed},
        {"verification: Escape goes back", routes::emailVerification, QKeyCombination(Qt::Key_Escape),
         Outcome::Closed},
        {"forgot password: Alt+Left goes back", routes::forgotPassword, Qt::ALT | Qt::Key_Left,
         Outcome::Closed},
    };
    return table;
}

// The window with its screens, in front, talking to a fake service that refuses whatever it has no
// answer for.
struct Window : WindowFixture {
    Window()
    {
        if (!activate())
            qWarning("the window did not become active");
    }

    RouteArgs args() const
    {
        RouteArgs args;
        args.sessionCookie = QStringLiteral("PHPSESSID=abc");
        args.username = QStringLiteral("ayşe");
        args.note = std::make_shared<Json>(Json::parse(R"({"id":7,"title":"Başlık","content":"Gövde"})"));
        args.categories = std::make_shared<const QList<Category>>();
        args.popularTags = std::make_shared<const QList<Tag>>();
        args.profileData = std::make_shared<const Json>(Json::object());
        args.userId = 5;
        args.email = QStringLiteral("a@example.com");
        return args;
    }

    // The route's screen over a notes home (or the home alone), shown and drawn.
    Screen* show(const QString& route)
    {
        Screen* home = routes::create(routes::home, app.context(), args());
        app.navigator().clearAndShow(home);
        if (route == routes::home)
            return home;
        Screen* screen = routes::create(route, app.context(), args());
        app.navigator().push(screen, home);
        return screen;
    }
};

QStringList classesOf(const QList<Screen*>& screens)
{
    QStringList names;
    for (const Screen* screen : screens)
        names.append(QString::fromLatin1(screen->metaObject()->className()));
    return names;
}

bool isDrawn(QQuickItem* item, const Screen* screen)
{
    if (item->isVisible() && item->property("screen").value<QObject*>() == screen)
        return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.begin(), children.end(),
                       [screen](QQuickItem* child) { return isDrawn(child, screen); });
}

// The visible item of this class showing this text.
QQuickItem* itemOf(QQuickWindow* window, const char* className, const QString& text)
{
    for (QQuickItem* item : qmlprobe::itemsWithText(window, text)) {
        if (item->inherits(className))
            return item;
    }
    return nullptr;
}

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qmlprobe::setUp(); }
    void init() { qmlprobe::warnings().clear(); }
    void cleanup() { qmlprobe::verifyNoWarnings(); }

    void shortcutReachesItsOperation_data();
    void shortcutReachesItsOperation();
    void escapeClosesTheDialogBeforeTheScreen();
    void escapeLeavesTheRegistrationsPlansOnceATransferWaits();
    void returnAndEnterPressTheFocusedButton();
    void enterInALoginFieldDoesNotLogIn();
    void tabReachesEveryControlOfAForm();
    void screenOpensInItsFirstField_data();
    void screenOpensInItsFirstField();
    void tabToACardOutOfViewScrollsToIt_data();
    void tabToACardOutOfViewScrollsToIt();
    void shiftTabWalksTheCardsBackInReadingOrder_data();
    void shiftTabWalksTheCardsBackInReadingOrder();
};

void TestKeyboard::shortcutReachesItsOperation_data()
{
    QTest::addColumn<int>("row");
    for (qsizetype i = 0; i < cases().size(); ++i)
        QTest::newRow(cases()[i].name) << int(i);
}

void TestKeyboard::shortcutReachesItsOperation()
{
    QFETCH(int, row);
    const Case& c = cases()[row];
    Window w;
    QPointer<Screen> screen = w.show(c.route);
    QTRY_VERIFY(isDrawn(w.app.window()->contentItem(), screen));
    if (c.prepare)
        c.prepare(screen);
    if (c.outcome == Outcome::Request && c.count > 1) // the screen's own first load comes first
        QTRY_COMPARE(w.requestsTo(c.method, c.path), c.count - 1);
    QTest::keyClick(w.app.window(), c.key.key(), c.key.keyboardModifiers());

    switch (c.outcome) {
    case Outcome::Request:
        QTRY_COMPARE(w.requestsTo(c.method, c.path), c.count);
        QVERIFY(w.app.navigator().screens().contains(screen.data()));
        break;
    case Outcome::Closed:
        QTRY_VERIFY(screen.isNull() || !w.app.navigator().screens().contains(screen.data()));
        QCOMPARE(w.app.navigator().depth(), 1);
        break;
    case Outcome::Dialog:
        QTRY_COMPARE(classesOf(w.app.navigator().dialogs()), QStringList{QString::fromLatin1(c.className)});
        QCOMPARE(w.app.navigator().top(), screen.data());
        break;
    case Outcome::Pushed:
        QTRY_COMPARE(QString::fromLatin1(w.app.navigator().top()->metaObject()->className()),
                     QString::fromLatin1(c.className));
        break;
    }
}

void TestKeyboard::escapeClosesTheDialogBeforeTheScreen()
{
    Window w;
    QPointer<Screen> shelf = w.show(routes::archive);
    QTRY_VERIFY(isDrawn(w.app.window()->contentItem(), shelf));
    QTest::keyClick(w.app.window(), Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(w.app.navigator().dialogs().size(), 1);

    QTest::keyClick(w.app.window(), Qt::Key_Escape);
    QTRY_VERIFY(w.app.navigator().dialogs().isEmpty());
    QCOMPARE(w.app.navigator().top(), shelf.data());
    QTest::keyClick(w.app.window(), Qt::Key_Escape);
    QTRY_VERIFY(!w.app.navigator().screens().contains(shelf.data()));
}

void TestKeyboard::escapeLeavesTheRegistrationsPlansOnceATransferWaits()
{
    Window w;
    w.service.on(
        "GET", TestContext::api("/plans"),
        FakeAnswer::json(200, R"({"success":true,"data":{"plans":[{"id":2,"name":"Premium","price":9}]}})"));
    w.service.on("POST", TestContext::api("/payment/create"),
                 FakeAnswer::json(200, R"({"success":true,"data":{"payment_id":"PAY-5","amount":"9.00"}})"));
    RouteArgs args = w.args();
    args.registrationStep = true;
    QPointer<Screen> plans = routes::create(routes::planSelection, w.app.context(), args);
    w.app.navigator().clearAndShow(plans);
    QTRY_VERIFY(isDrawn(w.app.window()->contentItem(), plans));
    // The last step of a registration: Escape and Alt+Left lead nowhere yet.
    QTest::keyClick(w.app.window(), Qt::Key_Escape);
    QTest::keyClick(w.app.window(), Qt::Key_Left, Qt::AltModifier);
    QTest::qWait(100);
    QCOMPARE(w.app.navigator().top(), plans.data());

    QTRY_VERIFY(plans->property("planCards").toList().size() == 1);
    QMetaObject::invokeMethod(plans, "_selectPlanAt", Q_ARG(int, 0));
    auto* payment = qobject_cast<PaymentFormDialog*>(w.app.navigator().dialogs().value(0));
    QVERIFY(payment);
    payment->_createIbanPayment();
    QTRY_COMPARE(w.app.navigator().dialogs().size(), 2);
    qobject_cast<PaymentDetailsDialog*>(w.app.navigator().dialogs().last())
        ->choose(PaymentDetailsDialog::Choice::PendingPayments);
    w.app.navigator().closeDialog(w.app.navigator().dialogs().last());
    payment->requestClose();
    QTRY_VERIFY(w.app.navigator().dialogs().isEmpty());
    QVERIFY(plans->property("canGoBack").toBool());
    // The transfer waits for approval: the way on, to the login, is open (once the closed dialogs
    // have let go of the keyboard).
    QVERIFY(w.activate());
    QTest::qWait(300);
    QTest::keyClick(w.app.window(), Qt::Key_Escape);
    QTRY_VERIFY(qobject_cast<LoginScreen*>(w.app.navigator().top()));
    QCOMPARE(w.app.navigator().depth(), 1);
}

void TestKeyboard::returnAndEnterPressTheFocusedButton()
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        Window w;
        auto* login = qobject_cast<LoginScreen*>(w.app.navigator().top());
        QVERIFY(login);
        QQuickItem* forgot = nullptr;
        QTRY_VERIFY(
            (forgot = itemOf(w.app.window(), "QQuickAbstractButton", QStringLiteral("Şifremi Unuttum"))));
        forgot->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(w.app.window(), key);
        QTRY_COMPARE(QString::fromLatin1(w.app.navigator().top()->metaObject()->className()),
                     QStringLiteral("ForgotPasswordScreen"));
    }
}

void TestKeyboard::enterInALoginFieldDoesNotLogIn()
{
    Window w;
    auto* login = qobject_cast<LoginScreen*>(w.app.navigator().top());
    QVERIFY(login);
    QTRY_VERIFY(itemOf(w.app.window(), "QQuickAbstractButton", QStringLiteral("Giriş Yap")));
    // Both fields filled, so that a login would be sent; Enter and Return in each send nothing. The
    // screen opens in the user name; Tab leads on to the password.
    for (const char* text : {"ayse", "gizli-parola"}) {
        if (*text == 'g')
            QTest::keyClick(w.app.window(), Qt::Key_Tab);
        QQuickItem* field = w.app.window()->activeFocusItem();
        QVERIFY(field && field->inherits("QQuickTextInput"));
        for (const char* letter = text; *letter; ++letter)
            QTest::keyClick(w.app.window(), *letter);
        QTest::keyClick(w.app.window(), Qt::Key_Return);
        QTest::keyClick(w.app.window(), Qt::Key_Enter);
        QCOMPARE(w.app.window()->activeFocusItem(), field);
    }
    // A login starts at once: it would be loading, or would have told what was missing.
    QCOMPARE(login->property("isLoading").toBool(), false);
    QCOMPARE(w.app.messages().requestedTexts(), QStringList());
    QCOMPARE(w.service.requestCount(), 0);
    QCOMPARE(w.app.navigator().top(), login);
}

// Tab walks the login form in reading order and comes round again.
void TestKeyboard::tabReachesEveryControlOfAForm()
{
    Window w;
    QVERIFY(qobject_cast<LoginScreen*>(w.app.navigator().top()));
    QTRY_VERIFY(itemOf(w.app.window(), "QQuickAbstractButton", QStringLiteral("Giriş Yap")));
    QStringList names;
    // The form opens with the cursor in its first field.
    QQuickItem* first = nullptr;
    QTRY_VERIFY((first = w.app.window()->activeFocusItem()));
    QAccessibleInterface* firstAccessible = QAccessible::queryAccessibleInterface(first);
    names.append(firstAccessible ? firstAccessible->text(QAccessible::Name) : QString());
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(w.app.window(), Qt::Key_Tab);
        QQuickItem* focused = w.app.window()->activeFocusItem();
        QVERIFY(focused);
        if (focused == first)
            break;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(focused);
        names.append(accessible ? accessible->text(QAccessible::Name) : QString());
    }
    QCOMPARE(names, (QStringList{QStringLiteral("Kullanıcı Adı"), QStringLiteral("Şifre"),
                                 QStringLiteral("Giriş Yap"), QStringLiteral("Kayıt Ol"),
                                 QStringLiteral("Şifremi Unuttum")}));
}

namespace {

// The accessible name of the item that has the keyboard's focus.
QString focusedName(QQuickWindow* window)
{
    QQuickItem* focused = window->activeFocusItem();
    QAccessibleInterface* accessible = focused ? QAccessible::queryAccessibleInterface(focused) : nullptr;
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

void addCardGridSizes()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("columns");
    QTest::newRow("1099x800, one column") << QSize(1099, 800) << 1;
    QTest::newRow("1280x800, two columns") << QSize(1280, 800) << 2;
    QTest::newRow("1920x1080, two columns") << QSize(1920, 1080) << 2;
}

// A creation day of its own for each card, so that each card has a name of its own.
std::string creationDay(int card)
{
    if (card <= 20)
        return "2026-01-" + std::to_string(10 + card);
    const int month = 2 + (card - 21) / 28;
    const int day = 1 + (card - 21) % 28;
    return "2026-0" + std::to_string(month) + (day < 10 ? "-0" : "-") + std::to_string(day);
}

// The notes home at `size` with a page of `count` cards, longer than the view; its card grid.
QQuickItem* showLongHome(Window& w, QSize size, int count = 20)
{
    Json notes = Json::array();
    for (int i = 1; i <= count; ++i)
        notes.push_back(Json{{"id", i},
                             {"content", "<p>Bir not</p>"},
                             {"tags", Json::array({"iş"})},
                             {"created_at", creationDay(i) + " 09:05:00"}});
    const Json page{{"success", true}, {"data", Json{{"notes", notes}}}};
    w.service.on("GET", TestContext::api("/notes"),
                 FakeAnswer::json(200, QByteArray::fromStdString(page.dump())));
    w.app.window()->resize(size);
    Screen* home = w.show(routes::home);
    QQuickItem* list = nullptr;
    const auto shown = [&] {
        return isDrawn(w.app.window()->contentItem(), home) &&
               (list = qmlprobe::itemNamed(w.app.window()->contentItem(), QStringLiteral("content"))) &&
               list->property("cardCount").toInt() == count && list->height() > 0;
    };
    return QTest::qWaitFor(shown) ? list : nullptr;
}

} // namespace

void TestKeyboard::screenOpensInItsFirstField_data()
{
    QTest::addColumn<QString>("route");
    // Opens a dialog over the screen; none when empty.
    QTest::addColumn<QString>("dialogMethod");
    QTest::addColumn<QString>("field");

    QTest::newRow("login: user name") << routes::login << QString() << "Kullanıcı Adı";
    QTest::newRow("registration: user name") << routes::registerAccount << QString() << "Kullanıcı Adı";
    QTest::newRow("password reset: e-mail") << routes::forgotPassword << QString() << "E-posta";
    QTest::newRow("e-mail verification: code")
        << routes::emailVerification << QString() << "6 Haneli Doğrulama Kodu";
    QTest::newRow("new note: body") << routes::createNote << QString() << "İçerik";
    QTest::newRow("notes home: search field") << routes::home << "_showSearchDialog"
                                              << "Arama";
    QTest::newRow("archive: search field") << routes::archive << "showSearchDialog"
                                           << "Arşivde Arama";
    QTest::newRow("trash: search field") << routes::trash << "showSearchDialog"
                                         << "Çöp Kutusunda Arama";
    QTest::newRow("settings: password change") << routes::settings << "_showPasswordChangeDialog"
                                               << "Mevcut Şifre";
}

void TestKeyboard::screenOpensInItsFirstField()
{
    QFETCH(QString, route);
    QFETCH(QString, dialogMethod);
    QFETCH(QString, field);

    Window w;
    Screen* screen = w.show(route);
    QTRY_VERIFY(isDrawn(w.app.window()->contentItem(), screen));
    if (!dialogMethod.isEmpty()) {
        QVERIFY(QMetaObject::invokeMethod(screen, dialogMethod.toLatin1().constData()));
        QTRY_COMPARE(w.app.navigator().dialogs().size(), 1);
    }
    QTRY_COMPARE(focusedName(w.app.window()), field);
    QVERIFY(w.app.window()->activeFocusItem()->inherits("QQuickTextInput") ||
            w.app.window()->activeFocusItem()->inherits("QQuickTextEdit"));
}

// Tab walks the cards of a long page, in one column and in two; a card outside the view scrolls
// into it when it takes the focus.
void TestKeyboard::tabToACardOutOfViewScrollsToIt_data()
{
    addCardGridSizes();
}

void TestKeyboard::tabToACardOutOfViewScrollsToIt()
{
    QFETCH(QSize, size);
    QFETCH(int, columns);
    Window w;
    QQuickItem* list = showLongHome(w, size);
    QVERIFY(list);
    QCOMPARE(list->property("columns").toInt(), columns);
    w.app.window()->grabWindow();
    const QRectF view = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));

    QSet<QString> reached;
    bool scrolled = false;
    for (int i = 0; i < 200 && reached.size() < 20; ++i) {
        QTest::keyClick(w.app.window(), Qt::Key_Tab);
        QQuickItem* focused = w.app.window()->activeFocusItem();
        QVERIFY(focused);
        const QString name = focusedName(w.app.window());
        if (!name.startsWith(QStringLiteral("Notu aç")))
            continue;
        reached.insert(name);
        const QRectF card = focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()));
        QVERIFY2(view.contains(card), qPrintable(name + QStringLiteral(" is out of view")));
        scrolled = scrolled || list->property("contentY").toReal() > list->property("originY").toReal();
    }
    QCOMPARE(reached.size(), 20);
    QVERIFY(scrolled);
}

// Shift+Tab from the last card of a long page walks back through every card in the reverse of Tab's
// order, though the rows at the top were let go on the way down and made again on the way back.
void TestKeyboard::shiftTabWalksTheCardsBackInReadingOrder_data()
{
    addCardGridSizes();
}

void TestKeyboard::shiftTabWalksTheCardsBackInReadingOrder()
{
    QFETCH(QSize, size);
    Window w;
    const int count = 100;
    QVERIFY(showLongHome(w, size, count));
    w.app.window()->grabWindow();
    // The cards in the order that the key reaches them first.
    const auto walk = [&](Qt::KeyboardModifiers modifiers, QStringList reached) {
        for (int i = 0; i < 10 * count && reached.size() < count; ++i) {
            QTest::keyClick(w.app.window(), Qt::Key_Tab, modifiers);
            const QString name = focusedName(w.app.window());
            if (name.startsWith(QStringLiteral("Notu aç")) && !reached.contains(name))
                reached.append(name);
        }
        return reached;
    };
    const QStringList forward = walk(Qt::NoModifier, {});
    QCOMPARE(forward.size(), count);
    QCOMPARE(focusedName(w.app.window()), forward.last());
    QStringList backward = walk(Qt::ShiftModifier, {forward.last()});
    std::reverse(backward.begin(), backward.end());
    QCOMPARE(backward, forward);
}

} // namespace tst_keyboard

VELMOR_TEST_MAIN(tst_keyboard::TestKeyboard)
#include "tst_keyboard.moc"
