// The navigator's stack and dialogs, and the window's message line.
#include "TestContext.h"
#include "TestMain.h"
#include "app/MessageLine.h"
#include "app/Navigator.h"
#include "app/Routes.h"
#include "model/NoteRecords.h"

#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_navigation {

namespace {

// A screen with an empty QML address, so the navigator's stack can be tested without loading any
// view. Its object name is its identity in these tests: names() reads it back. The tests hand each
// one to a navigator and never delete it themselves.
class PlainScreen : public Screen {
public:
    // The counter is borrowed, not owned. It may be null, and then the first showing is simply not
    // counted.
    explicit PlainScreen(QString name, int* loads = nullptr) : m_loads(loads) { setObjectName(name); }
    QUrl qmlSource() const override { return {}; }

protected:
    // Counts how often the base class calls this hook. firstShownRunsOnce() relies on the count to
    // tell a first showing from a return to the top.
    void onFirstShown() override
    {
        if (m_loads)
            ++*m_loads;
    }

private:
    int* m_loads;
};

// Keeps the order of the list it is given. For the navigator's stack that is bottom first, so
// pushing home and then editor gives {"home", "editor"}.
QStringList names(const QList<Screen*>& screens)
{
    QStringList list;
    for (const Screen* s : screens)
        list.append(s->objectName());
    return list;
}

} // namespace

class TestNavigation : public QObject {
    Q_OBJECT
private slots:
    void messagesEndWithTheirScreen_data();
    void messagesEndWithTheirScreen();
    void pushRunsTheFollowUpOnceOnClose();
    void replaceDiscardsTheOldScreen();
    void clearAndShowLeavesOneScreen();
    void logoutOverAStackedScreenKeepsTheOnesBelow();
    void followUpOfAGoneOpenerDoesNotRun();
    void dialogsHandBackValuesAndOutsideClicks();
    void closeRequestFromTheScreenItself();
    void firstShownRunsOnce();
    void removedScreenIsReleasedAndDeleted();
    void coveredScreensMoveNothing();
    void everyRouteOpensItsScreen_data();
    void everyRouteOpensItsScreen();

    void messagesQueueInOrderWithTheirDurations();
    void messageOutlivesAScreenChange();
    void actionRunsOnceAndEndsTheMessage();
    void historyKeepsOnlyTheLatestMessages_data();
    void historyKeepsOnlyTheLatestMessages();
};

// The column holds plain words that messagesEndWithTheirScreen() compares one by one. A word it
// does not know ends in its last branch, clearAndShow, so a new kind of move needs a branch there
// as well as a row here.
void TestNavigation::messagesEndWithTheirScreen_data()
{
    QTest::addColumn<QString>("move");
    QTest::newRow("replaced") << "replace";
    QTest::newRow("covered") << "push";
    QTest::newRow("left") << "close";
    QTest::newRow("stack cleared") << "clearAndShow";
}

void TestNavigation::messagesEndWithTheirScreen()
{
    QFETCH(QString, move);
    Navigator navigator;
    MessageLine messages;
    // This ties the message line to the navigator: without it, the moves below would have no
    // effect on the messages.
    messages.followScreensOf(navigator);
    auto* first = new PlainScreen("first");
    auto* second = new PlainScreen("second");
    navigator.push(first);
    navigator.push(second);
    messages.show(QStringLiteral("Doğrulama kodu hatalı."));
    // The second message waits behind the first, so the move has to drop a queued message as well
    // as the one on display.
    messages.show(QStringLiteral("Sıradaki eski mesaj"));
    // Once the event loop has run, they belong to the screen they were shown over.
    QTRY_VERIFY(messages.current().settled);
    // What leads to the next screen is told in the same turn as the move: it stays.
    messages.show(QStringLiteral("Doğrulandı"));
    // Before the move one message is on display and two are queued, the last of them told in this
    // turn. Each branch changes the top screen, which drops the two settled ones and brings the
    // new one forward. The checks below hold for all four moves: "Doğrulandı" is showing and
    // nothing is queued.
    if (move == QLatin1String("replace"))
        navigator.replace(second, new PlainScreen("next"));
    else if (move == QLatin1String("push"))
        navigator.push(new PlainScreen("next"));
    else if (move == QLatin1String("close"))
        navigator.close(second);
    else
        navigator.clearAndShow(new PlainScreen("next"));
    QVERIFY(messages.showing());
    QCOMPARE(messages.text(), QStringLiteral("Doğrulandı"));
    QVERIFY(messages.queued().isEmpty());
    // The history still holds all three (what a test reads).
    QCOMPARE(messages.requestedTexts().size(), 3);
    // A move with nothing new ends the last message too, once it has settled.
    QTRY_VERIFY(messages.current().settled);
    // By now the remaining message has settled and no newer one was told in this turn, so the push
    // leaves the line empty.
    navigator.push(new PlainScreen("later"));
    QVERIFY(!messages.showing());
}

void TestNavigation::pushRunsTheFollowUpOnceOnClose()
{
    Navigator navigator;
    auto* home = new PlainScreen("home");
    navigator.push(home);
    QVariantList seen;
    auto* editor = new PlainScreen("editor");
    // The second argument is the opener that the follow-up belongs to; the third runs when the
    // editor closes and gets the value passed to close().
    navigator.push(editor, home, [&](const QVariant& value) { seen.append(value); });
    QCOMPARE(names(navigator.screens()), QStringList({"home", "editor"}));
    QCOMPARE(navigator.top(), editor);

    navigator.close(editor, 42);
    QCOMPARE(names(navigator.screens()), QStringList({"home"}));
    QCOMPARE(seen, QVariantList{42});
    // Closing a screen that has left the stack must not run its follow-up again, so 43 never
    // reaches the list. The pointer can still be passed because removed screens are deleted later,
    // from the event loop, and nothing has run that loop since the first close.
    navigator.close(editor, 43); // already gone
    QCOMPARE(seen.size(), 1);
}

void TestNavigation::replaceDiscardsTheOldScreen()
{
    Navigator navigator;
    auto* login = new PlainScreen("login");
    navigator.push(login);
    // A QPointer turns null when its object is deleted, which a raw pointer cannot show.
    QPointer<Screen> old = login;
    navigator.replace(login, new PlainScreen("home"));
    QCOMPARE(names(navigator.screens()), QStringList({"home"}));
    // This reads the old screen after it was replaced, which works only because its deletion waits
    // for the event loop. It has to stay ahead of the QTRY below, which runs that loop and lets
    // the screen go.
    QVERIFY(!login->isShown());
    QTRY_VERIFY(old.isNull());
}

void TestNavigation::clearAndShowLeavesOneScreen()
{
    Navigator navigator;
    navigator.push(new PlainScreen("home"));
    navigator.push(new PlainScreen("profile"));
    navigator.push(new PlainScreen("settings"));
    navigator.showDialog(new PlainScreen("dialog"), true);
    // Created after the setup, so the spy counts only what clearAndShow() emits. Three screens and
    // a dialog go, yet the reset is announced once, not once per removed screen.
    QSignalSpy reset(&navigator, &Navigator::stackReset);
    navigator.clearAndShow(new PlainScreen("login"));
    QCOMPARE(names(navigator.screens()), QStringList({"login"}));
    QVERIFY(navigator.dialogs().isEmpty());
    QCOMPARE(reset.count(), 1);
}

void TestNavigation::logoutOverAStackedScreenKeepsTheOnesBelow()
{
    Navigator navigator;
    navigator.push(new PlainScreen("home"));
    auto* archive = new PlainScreen("archive");
    navigator.push(archive);
    // replace() touches only the screen it names. Home stays beneath the login here, whereas
    // clearAndShow() would have left the login alone.
    navigator.replace(archive, new PlainScreen("login"));
    QCOMPARE(names(navigator.screens()), QStringList({"home", "login"}));
}

void TestNavigation::followUpOfAGoneOpenerDoesNotRun()
{
    Navigator navigator;
    auto* home = new PlainScreen("home");
    navigator.push(home);
    bool ran = false;
    auto* editor = new PlainScreen("editor");
    navigator.push(editor, home, [&](const QVariant&) { ran = true; });
    // The opener goes first, from under the editor that covers it. When the editor then closes,
    // the follow-up has no opener left to report to and is dropped, so a callback can count on its
    // opener being there.
    navigator.close(home);
    navigator.close(editor);
    QVERIFY(!ran);
}

void TestNavigation::dialogsHandBackValuesAndOutsideClicks()
{
    Navigator navigator;
    auto* login = new PlainScreen("login");
    navigator.push(login);
    QVariantList answers;
    // All three dialogs share this recorder, so the list shows the order of the answers as well as
    // their values.
    auto record = [&](const QVariant& value) { answers.append(value); };

    auto* confirm = new PlainScreen("confirm");
    navigator.showDialog(confirm, true, login, record);
    QCOMPARE(navigator.dialogs().size(), 1);
    navigator.closeDialog(confirm, true);

    auto* outside = new PlainScreen("outside");
    navigator.showDialog(outside, true, login, record);
    // A click outside counts as an answer without a value: the follow-up runs with an invalid
    // QVariant. Callers can tell that apart from an explicit false.
    navigator.dismissDialog(outside);

    auto* sticky = new PlainScreen("sticky");
    navigator.showDialog(sticky, false, login, record);
    // The false given to showDialog() forbids outside clicks, so this neither closes the dialog
    // nor records an answer.
    navigator.dismissDialog(sticky);
    QCOMPARE(navigator.dialogs().size(), 1); // only its own buttons close it
    navigator.closeDialog(sticky, false);

    // One entry for each dialog: true from confirm, the empty value from the dismissed one, and
    // false from sticky's closeDialog(). Had the refused dismissal been recorded, there would be
    // four.
    QCOMPARE(answers, QVariantList({true, QVariant(), false}));
    QVERIFY(navigator.dialogs().isEmpty());
    QCOMPARE(names(navigator.screens()), QStringList({"login"}));
}

void TestNavigation::closeRequestFromTheScreenItself()
{
    Navigator navigator;
    navigator.push(new PlainScreen("login"));
    auto* forgot = new PlainScreen("forgot");
    navigator.push(forgot);
    // The screen knows no navigator; it only asks to be closed. The stack is checked without
    // running the event loop, so the request has to take effect before this call returns.
    forgot->requestClose();
    QCOMPARE(names(navigator.screens()), QStringList({"login"}));

    auto* dialog = new PlainScreen("dialog");
    QVariant answer;
    navigator.showDialog(dialog, true, navigator.top(), [&](const QVariant& v) { answer = v; });
    // The same request from a dialog removes it from the dialogs instead of the stack, and its
    // argument becomes the value the follow-up receives.
    dialog->requestClose(true);
    QVERIFY(navigator.dialogs().isEmpty());
    QCOMPARE(answer, QVariant(true));
}

void TestNavigation::firstShownRunsOnce()
{
    Navigator navigator;
    int loads = 0;
    auto* home = new PlainScreen("home", &loads);
    navigator.push(home);
    navigator.push(new PlainScreen("editor"));
    // Closes the editor, so home is on top for the second time. Its hook ran at the first push and
    // must not run again, or a screen would load its data anew on each return.
    navigator.close(navigator.top());
    QCOMPARE(loads, 1);
}

void TestNavigation::removedScreenIsReleasedAndDeleted()
{
    Navigator navigator;
    auto* screen = new PlainScreen("timed");
    navigator.push(screen);
    auto* timer = new QTimer(screen);
    // Ten seconds is far longer than the test needs, so a stopped timer can only mean that close()
    // stopped it, not that it ran out.
    timer->start(10000);
    QPointer<Screen> guard = screen;
    navigator.close(screen);
    // Checked before the event loop runs: the screen's timers stop at once on removal, while the
    // deletion itself comes later. Nothing of a closed screen may fire in between.
    QVERIFY(!timer->isActive());
    QTRY_VERIFY(guard.isNull());
}

void TestNavigation::coveredScreensMoveNothing()
{
    Navigator navigator;
    auto* login = new PlainScreen("login");
    navigator.push(login);
    navigator.push(new PlainScreen("forgot"));
    // The spy starts after the two pushes, so its count of 0 further down means that none of the
    // refused moves announced a change.
    QSignalSpy changes(&navigator, &Navigator::stackChanged);

    QPointer<Screen> home = new PlainScreen("home");
    // Login is covered by forgot, so it may not replace itself. The navigator still takes charge
    // of the refused screen and deletes it at once: the QPointer is null without a turn of the
    // event loop. Callers must not use a screen after a false result.
    QVERIFY(!navigator.replace(login, home));
    QVERIFY(home.isNull());
    QPointer<Screen> editor = new PlainScreen("editor");
    // The same rule for a push: an opener that is not on top cannot put a screen over the one
    // covering it.
    QVERIFY(!navigator.push(editor, login));
    QVERIFY(editor.isNull());
    QPointer<Screen> stray = new PlainScreen("stray");
    // A null old screen is refused too, rather than taken to mean the top one.
    QVERIFY(!navigator.replace(nullptr, stray));
    QVERIFY(stray.isNull());

    QCOMPARE(names(navigator.screens()), QStringList({"login", "forgot"}));
    QCOMPARE(changes.count(), 0);
    QVERIFY(login->isShown());

    // Once uncovered, the same screen moves the stack again.
    navigator.close(navigator.top());
    QVERIFY(navigator.push(new PlainScreen("editor"), login));
    QCOMPARE(names(navigator.screens()), QStringList({"login", "editor"}));
}

// Pairs each route with the class name expected of its screen, as text, so this file needs none of
// the screens' headers. A new route is tested only once it has a row here.
void TestNavigation::everyRouteOpensItsScreen_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QByteArray>("screenClass");
    QTest::newRow("login") << routes::login << QByteArray("LoginScreen");
    QTest::newRow("forgot password") << routes::forgotPassword << QByteArray("ForgotPasswordScreen");
    QTest::newRow("home") << routes::home << QByteArray("HomeScreen");
    QTest::newRow("note detail") << routes::noteDetail << QByteArray("NoteDetailScreen");
    QTest::newRow("create note") << routes::createNote << QByteArray("CreateNoteScreen");
    QTest::newRow("archive") << routes::archive << QByteArray("ArchiveScreen");
    QTest::newRow("trash") << routes::trash << QByteArray("TrashScreen");
    QTest::newRow("notifications") << routes::notifications << QByteArray("NotificationListScreen");
    QTest::newRow("profile") << routes::profile << QByteArray("ProfileScreen");
    QTest::newRow("account info") << routes::accountInfo << QByteArray("AccountInfoScreen");
    QTest::newRow("settings") << routes::settings << QByteArray("SettingsScreen");
    QTest::newRow("register") << routes::registerAccount << QByteArray("RegisterScreen");
    QTest::newRow("e-mail verification")
        << routes::emailVerification << QByteArray("EmailVerificationScreen");
    QTest::newRow("plan selection") << routes::planSelection << QByteArray("PlanSelectionScreen");
}

void TestNavigation::everyRouteOpensItsScreen()
{
    QFETCH(QString, route);
    QFETCH(QByteArray, screenClass);
    // Declared before the screen, so it is destroyed after it: the screen is built on this
    // context.
    TestContext t;
    RouteArgs args{.sessionCookie = QStringLiteral("PHPSESSID=abc"), .username = QStringLiteral("ayse")};
    // One set of arguments serves all rows. The values are picked so that the property checks
    // below can recognise them once they have passed through a screen's constructor.
    args.note = std::make_shared<Json>(Json::parse(R"({"id":4,"title":"Başlık"})"));
    args.categories = std::make_shared<const QList<Category>>(QList<Category>{
        Category::fromJson(Json::parse(R"({"id":1,"name":"İş","color":"#10b981","created_at":"x"})"))});
    args.popularTags = std::make_shared<const QList<Tag>>(
        QList<Tag>{Tag::fromJson(Json::parse(R"({"name":"a","count":1})"))});
    // No navigator is involved here, so the test itself owns the screen.
    std::unique_ptr<Screen> screen(routes::create(route, t.context(), args));
    QVERIFY(screen);
    // The meta object gives the class of the actual object, not of the Screen pointer that
    // create() returns.
    QCOMPARE(QByteArray(screen->metaObject()->className()), screenClass);
    // The right class alone does not prove that the arguments arrived. These checks read them back
    // by property name, for instance the tag "a" with count 1 as the chip "a (1)".
    if (route == routes::home || route == routes::archive || route == routes::trash)
        QCOMPARE(screen->property("username").toString(), QStringLiteral("ayse"));
    if (route == routes::noteDetail)
        QCOMPARE(screen->property("noteTitle").toString(), QStringLiteral("Başlık"));
    if (route == routes::createNote) {
        QCOMPARE(screen->property("categoryOptions").toList().size(), 1);
        QCOMPARE(screen->property("popularTagChips").toList(), QVariantList{"a (1)"});
    }
    if (route == routes::profile)
        QCOMPARE(screen->property("displayName").toString(), QStringLiteral("ayse"));
}

void TestNavigation::messagesQueueInOrderWithTheirDurations()
{
    MessageLine line;
    // Shown at once because the line is empty. The 100 ms let it run out by itself, while the two
    // after it wait in the queue.
    line.show(QStringLiteral("bir"), Qt::green, 100);
    line.show(QStringLiteral("iki"));
    Message floating;
    floating.text = QStringLiteral("üç");
    floating.floating = true;
    line.show(floating);

    QVERIFY(line.showing());
    QCOMPARE(line.text(), QStringLiteral("bir"));
    QCOMPARE(line.color(), QColor(Qt::green));
    QCOMPARE(line.queued().size(), 2);
    // Nothing dismisses the first message: only its own duration can bring the second forward. The
    // green must not carry over to it, and as it was given no duration it gets the default.
    QTRY_COMPARE_WITH_TIMEOUT(line.text(), QStringLiteral("iki"), 1000);
    QVERIFY(!line.hasColor());
    QCOMPARE(line.current().durationMs, MessageLine::defaultDurationMs);
    line.dismiss();
    QCOMPARE(line.text(), QStringLiteral("üç"));
    QVERIFY(line.floating());
    line.dismiss();
    QVERIFY(!line.showing());
    // The history lists what was asked for, in order, whether or not the message is still on
    // display.
    QCOMPARE(line.requestedTexts(), QStringList({"bir", "iki", "üç"}));
}

void TestNavigation::messageOutlivesAScreenChange()
{
    Navigator navigator;
    MessageLine line;
    line.followScreensOf(navigator);
    auto* forgot = new PlainScreen("forgot");
    navigator.push(new PlainScreen("login"));
    navigator.push(forgot);
    line.show(QStringLiteral("gönderildi"));
    // The event loop has not run since show(), so the message is not settled and does not yet
    // belong to the closing screen. messagesEndWithTheirScreen() covers the opposite case.
    navigator.close(forgot);
    QVERIFY(line.showing());
    QCOMPARE(line.text(), QStringLiteral("gönderildi"));
}

void TestNavigation::actionRunsOnceAndEndsTheMessage()
{
    MessageLine line;
    int runs = 0;
    Message message;
    message.text = QStringLiteral("İndirildi");
    message.actionText = QStringLiteral("Klasörü Aç");
    message.durationMs = 5000;
    message.action = [&] { ++runs; };
    line.show(message);
    QCOMPARE(line.actionText(), QStringLiteral("Klasörü Aç"));
    line.triggerAction();
    // The first call ran the action and ended the message, so the second finds none to act on. A
    // double click therefore runs the action once.
    line.triggerAction();
    QCOMPARE(runs, 1);
    QVERIFY(!line.showing());
}

void TestNavigation::historyKeepsOnlyTheLatestMessages_data()
{
    constexpr int limit = int(MessageLine::historyLimit);
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("oldestKept");
    // With nothing kept there is no oldest text. The -1 is only a filler, as the test returns
    // before it would read it.
    QTest::newRow("none") << 0 << 0 << -1;
    QTest::newRow("one") << 1 << 1 << 0;
    QTest::newRow("one below the limit") << limit - 1 << limit - 1 << 0;
    QTest::newRow("at the limit") << limit << limit << 0;
    QTest::newRow("one over") << limit + 1 << limit << 1;
    // The oldest text kept is the number shown less the limit. With a limit of 10, say, 257
    // messages are shown, numbered 0 to 256, and 247 to 256 remain.
    QTest::newRow("a working day") << 25 * limit + 7 << limit << 24 * limit + 7;
}

void TestNavigation::historyKeepsOnlyTheLatestMessages()
{
    QFETCH(int, shown);
    QFETCH(int, kept);
    QFETCH(int, oldestKept);
    MessageLine line;
    // Each text is its own index, so the checks can tell which ones were kept. The 1 ms durations
    // cannot run out during the loop, since the event loop does not run; one message is on display
    // and the rest are queued.
    for (int i = 0; i < shown; ++i)
        line.show(QString::number(i), {}, 1);
    // The queue is what is still to be shown: the bound is on the history only.
    QCOMPARE(line.queued().size(), qMax(0, shown - 1));
    const QStringList texts = line.requestedTexts();
    QCOMPARE(texts.size(), kept);
    // first() and last() below must not be called on an empty list.
    if (kept == 0)
        return;
    QCOMPARE(texts.first(), QString::number(oldestKept));
    QCOMPARE(texts.last(), QString::number(shown - 1));
}

} // namespace tst_navigation

VELMOR_TEST_GUILESS_MAIN(tst_navigation::TestNavigation)
#include "tst_navigation.moc"
