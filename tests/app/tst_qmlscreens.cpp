// Every screen's QML loads with its object in the real window without a single QML warning, and
// the window mirrors the navigator.
#include "TestMain.h"
#include "QmlProbe.h"
#include "TestContext.h"
#include "app/MyApp.h"
#include "app/ConfirmDialog.h"
#include "screens/account/ForgotPasswordScreen.h"
#include "screens/account/LoginScreen.h"
#include "screens/notes/HomeScreen.h"
#include "screens/notes/NoteDetailScreen.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_qmlscreens {

namespace {

// A reference to the list that qmlprobe holds, not a copy: clearing it here clears what the checks
// read.
QStringList& g_warnings = qmlprobe::warnings();
using qmlprobe::collect;
using qmlprobe::itemsWithText;

} // namespace

// init() and cleanup() run around each test, so a warning left in the shared list fails the test
// that caused it, even where the test checks nothing about warnings. A test that expects one has
// to clear the list before it returns.
class TestQmlScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startsWithTheLoginScreen();
    void everyScreenLoadsWithoutWarnings();
    void buttonTextsAreNotUpperCased();
    void dialogsFollowTheNavigator();
    void logoIsReadAfterAFrameAndFallsBackWhenMissing();
    void buttonSpinnerExistsOnlyWhileBusy();
    void fileDialogOpensAndCancels();
    void coloursComeFromThePalette();

private:
    void screenshot(MyApp& app, const QString& name);
};

void TestQmlScreens::initTestCase()
{
    // The style has to be chosen before the first QML that uses Qt Quick Controls is loaded, so it
    // is set once here, ahead of all tests.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // The handler is installed for the whole process, so it also sees messages from engines that a
    // test creates itself, without MyApp.
    qInstallMessageHandler(collect);
}

void TestQmlScreens::init()
{
    g_warnings.clear();
}

// Runs after the test function has returned and its locals are gone, so warnings raised while the
// window and the screens are torn down count too. The joined texts become the failure message.
void TestQmlScreens::cleanup()
{
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));
}

void TestQmlScreens::screenshot(MyApp& app, const QString& name)
{
    qmlprobe::screenshot(app.window(), name);
}

void TestQmlScreens::startsWithTheLoginScreen()
{
    MyApp app;
    QVERIFY(app.start());
    QCOMPARE(app.window()->title(), QStringLiteral("Velmor"));
    QCOMPARE(app.navigator().depth(), 1);
    QVERIFY(qobject_cast<LoginScreen*>(app.navigator().top()));
    // Waits until the window is really on display before its items are searched and its picture is
    // taken.
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    QVERIFY(!itemsWithText(app.window(), QStringLiteral("Notlarınıza her yerden erişin")).isEmpty());
    screenshot(app, QStringLiteral("login"));
}

void TestQmlScreens::everyScreenLoadsWithoutWarnings()
{
    MyApp app;
    QVERIFY(app.start());
    auto* login = qobject_cast<LoginScreen*>(app.navigator().top());
    login->_openForgotPassword();
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    QVERIFY(!itemsWithText(app.window(), QStringLiteral("Şifrenizi mi unuttunuz?")).isEmpty());
    screenshot(app, QStringLiteral("forgot-password"));

    // The notes home with a page of the fake service: cards with tags, files and a category.
    FakeService service;
    // Both steps come before the home screen exists: the app's client has to accept the fake
    // service's certificate, and requests have to go to its address, by the time the screen asks
    // for its notes.
    app.http().addTrustedCertificates(FakeService::caFile());
    ApiConfig::configure(service.origin());
    // The first note goes past what a card shows: four tags, three files and a long body with
    // markup. The second gives its tags as one text and its pin as 1 instead of true, so both
    // forms have to load without a warning.
    service.on("GET", TestContext::api("/notes"), FakeAnswer::json(200, R"({"success":true,"data":{"notes":[
        {"id":1,"title":"t","content":"<h3>Toplantı</h3><p>Sürüm <b>Cuma</b> çıkacak. <img src='file:///etc/x.png'><a href='https://x'>bağlantı</a></p><p>İkinci satır</p><p>Üçüncü</p><p>Dördüncü</p>",
         "tags":["iş","toplantı","acil","gizli"],"is_pinned":true,"created_at":"2026-01-05 09:05:00","updated_at":"2026-01-06 10:00:00",
         "category":{"id":2,"name":"İş","color":"#10b981"},
         "attachments":[{"id":1,"file_name":"rapor.pdf","file_size":1048576,"mime_type":"application/pdf","download_url":"https://x/1"},
                        {"id":2,"file_name":"foto.png","file_size":2048,"mime_type":"image/png"},
                        {"id":3,"file_name":"c.txt","file_size":3,"mime_type":"text/plain"}]},
        {"id":2,"content":"Kısa not","tags":"virgüllü, metin","is_pinned":1,"created_at":"2026-01-05 09:05:00","updated_at":"2026-01-05 09:05:00"}],
        "pagination":{"page":2,"total_pages":7}}})"));
    service.on("GET", TestContext::api("/notifications"), FakeAnswer::json(200, R"({"success":true,"data":{"unread_count":150}})"));
    app.navigator().clearAndShow(new HomeScreen(app.context(), QStringLiteral("PHPSESSID=x"), QStringLiteral("ayşe")));
    // The notes arrive over the network, so this waits for them. Of three files the card names two
    // and counts the third.
    QTRY_VERIFY(!itemsWithText(app.window(), QStringLiteral("+1 dosya daha...")).isEmpty());
    // These texts come from the answers above: 1048576 bytes read as "1.0 MB", 150 unread
    // notifications as "99+", and "5" is the last page button offered on page 2 of 7.
    for (const QString& text : {QStringLiteral("3 dosya"), QStringLiteral("rapor.pdf"), QStringLiteral("1.0 MB"),
                                QStringLiteral("acil"), QStringLiteral("İş"), QStringLiteral("99+"), QStringLiteral("5")})
        QTRY_VERIFY2(!itemsWithText(app.window(), text).isEmpty(), qPrintable(text));
    QVERIFY(itemsWithText(app.window(), QStringLiteral("6")).isEmpty()); // page 2 of 7 shows 1 to 5
    QVERIFY(itemsWithText(app.window(), QStringLiteral("gizli")).isEmpty()); // only the first three tags
    QVERIFY(itemsWithText(app.window(), QStringLiteral("virgüllü")).isEmpty()); // a tags text shows no chips
    screenshot(app, QStringLiteral("home"));

    // The first card opens its note: the view with its styled body and files, then the edit form.
    service.on("GET", TestContext::api("/categories"), FakeAnswer::json(200, R"({"success":true,"data":[
        {"id":1,"name":"Kişisel","color":"#3498db","created_at":"x"},{"id":2,"name":"İş","color":"#10b981","created_at":"x"}]})"));
    // The note is changed in place, in the list the home screen holds, before it is opened. The
    // detail view then has headings, a quote, a list and code to render without another answer
    // from the service.
    auto* home = qobject_cast<HomeScreen*>(app.navigator().top());
    (*home->notes().first())["content"] =
        "<h1>Başlık</h1><p>Bir <strong>kalın</strong>, bir <em>eğik</em> ve <a href='https://x'>bağlantı</a>.</p>"
        "<blockquote>Alıntı satırı</blockquote><ul><li>bir</li><li>iki</li></ul><p>Satır içi <code>kod</code></p>"
        "<pre>int main() {}</pre>";
    home->_openNoteAt(0);
    auto* detail = qobject_cast<NoteDetailScreen*>(app.navigator().top());
    QVERIFY(detail);
    for (const QString& text : {QStringLiteral("Geri Dön"), QStringLiteral("Dosyalar"), QStringLiteral("İndir"), QStringLiteral("foto.png")})
        QTRY_VERIFY2(!itemsWithText(app.window(), text).isEmpty(), qPrintable(text));
    screenshot(app, QStringLiteral("note-view"));
    detail->_startEditing();
    // The note's category has id 2, which is the second entry of the categories answer, hence
    // index 1. The wait covers the time until that answer is there.
    QTRY_COMPARE(detail->selectedCategoryIndex(), 1);
    for (const QString& text : {QStringLiteral("Kategori"), QStringLiteral("Etiketler"), QStringLiteral("İçerik"), QStringLiteral("Dosya Ekle")})
        QTRY_VERIFY2(!itemsWithText(app.window(), text).isEmpty(), qPrintable(text));
    screenshot(app, QStringLiteral("note-edit"));
    detail->requestClose();
    // The detail screen has to leave the very home screen that opened it on top, not a new one.
    QTRY_COMPARE(app.navigator().top(), home);

    // The address is a static setting that outlives this test. It is put back so that later tests
    // do not call a fake service that is gone by then.
    ApiConfig::configure(QStringLiteral("https://velmor.app"));

    app.messages().show(QStringLiteral("Bir mesaj"));
    QTRY_VERIFY(!itemsWithText(app.window(), QStringLiteral("Bir mesaj")).isEmpty());
    // A line along the bottom edge, not a cover over the screen: above the bars that the screen
    // keeps there (the page bar of the notes home).
    QQuickItem* bar = itemsWithText(app.window(), QStringLiteral("Bir mesaj")).first()->parentItem()->parentItem();
    // The bar was found as the grandparent of its text item, so a change in how the QML nests the
    // two has to be followed there. The limit tells a line along the edge from an item that fills
    // the window.
    QVERIFY(bar->height() <= 100);
    qreal clearance = 0;
    QList<QQuickItem*> items{app.window()->contentItem()};
    // Walks the whole item tree level by level: children are appended to the list being read. It
    // goes by index because an append may move the list's storage, which would break an iterator.
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Picks out the view that belongs to the home screen. Were it not found, the clearance
        // would stay 0 and the check after the loop would fail.
        if (items[i]->property("screen").value<QObject*>() == home)
            clearance = items[i]->property("messageClearance").toReal();
        items.append(items[i]->childItems());
    }
    QVERIFY(clearance > 0);
    // The bar's lower edge in window coordinates has to meet the top of the space the screen
    // keeps. In a window 800 high with a clearance of 56, that is 744.
    QCOMPARE(bar->mapToScene(QPointF(0, bar->height())).y(), app.window()->height() - clearance);
    QCOMPARE(bar->width(), app.window()->width());
}

void TestQmlScreens::buttonTextsAreNotUpperCased()
{
    MyApp app;
    QVERIFY(app.start());
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    for (const QString& text : {QStringLiteral("Giriş Yap"), QStringLiteral("Kayıt Ol"), QStringLiteral("Şifremi Unuttum")}) {
        const QList<QQuickItem*> items = itemsWithText(app.window(), text);
        QVERIFY2(!items.isEmpty(), qPrintable(text));
        for (QQuickItem* item : items) {
            // The text property keeps its spelling even when the font draws it in capitals, so
            // finding the text proves nothing about its look. The font itself has to be asked, on
            // each item that matches.
            const QFont font = item->property("font").value<QFont>();
            QCOMPARE(font.capitalization(), QFont::MixedCase);
        }
    }
}

void TestQmlScreens::dialogsFollowTheNavigator()
{
    MyApp app;
    QVERIFY(app.start());
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    auto* login = qobject_cast<LoginScreen*>(app.navigator().top());
    login->_showReactivateAccountDialog();
    QTRY_VERIFY(!itemsWithText(app.window(), QStringLiteral("Hesap Deaktif")).isEmpty());
    screenshot(app, QStringLiteral("reactivation-dialog"));
    // Taken from the navigator rather than the window: the navigator's list decides which dialogs
    // are open, and the window follows it.
    auto* dialog = qobject_cast<ConfirmDialog*>(app.navigator().dialogs().first());
    dialog->requestClose(false);
    // The navigator drops the dialog at once, but the window may need some turns of the event loop
    // to remove its items. So this check is immediate and the next one waits.
    QVERIFY(app.navigator().dialogs().isEmpty());
    QTRY_VERIFY(itemsWithText(app.window(), QStringLiteral("Hesap Deaktif")).isEmpty());
}

// The logo's picture is read once its window has drawn a frame with it (never before the first
// frame); a picture that cannot be read leaves the drawn stand-in, and nothing shows before either.
void TestQmlScreens::logoIsReadAfterAFrameAndFallsBackWhenMissing()
{
    QQmlEngine engine;
    // Lets the engine find the Velmor module in the resources compiled into the test, as no MyApp
    // sets it up here.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickWindow window;
    window.resize(240, 240);
    // Builds a Logo from a line of QML and puts it into the window. The parent item only decides
    // where it is drawn; the returned pointer owns it. The result is null if the QML does not
    // load, which the callers check.
    const auto showLogo = [&](const QByteArray& qml) {
        QQmlComponent component(&engine);
        component.setData("import Velmor\n" + qml, QUrl());
        std::unique_ptr<QQuickItem> logo(qobject_cast<QQuickItem*>(component.create()));
        if (logo)
            logo->setParentItem(window.contentItem());
        return logo;
    };
    // The image's C++ class is private to Qt, so it is recognised by class name. isVisible() also
    // takes the parents into account, so an image inside a hidden item does not count.
    const auto picture = [](QQuickItem* logo) {
        const auto items = logo->findChildren<QQuickItem*>();
        return std::any_of(items.begin(), items.end(), [](QQuickItem* item) {
            return item->inherits("QQuickImage") && item->isVisible();
        });
    };
    const auto standIn = [](QQuickItem* logo) {
        const auto items = logo->findChildren<QQuickItem*>();
        return std::any_of(items.begin(), items.end(), [](QQuickItem* item) {
            return item->property("name").toString() == QLatin1String("description") && item->isVisible();
        });
    };

    const std::unique_ptr<QQuickItem> missing = showLogo("Logo { source: \"qrc:/nothing-here.png\" }");
    QVERIFY(missing);
    // The window is not shown yet, so no frame can have been drawn. The wait gives a picture read
    // too early the time to give itself away.
    QTest::qWait(50);
    QVERIFY(!picture(missing.get()) && !standIn(missing.get()));
    // Emptied just before the window is shown, so that the warning awaited next can only come from
    // the read that follows.
    g_warnings.clear();
    window.show();
    QTRY_VERIFY(!g_warnings.isEmpty()); // the image reports that it cannot be loaded
    // This warning was expected. Left in the list, it would make cleanup() fail the test.
    g_warnings.clear();
    QTRY_VERIFY(standIn(missing.get()));
    QVERIFY(!picture(missing.get()));

    // A logo that comes into a window already shown (the home's title bar) is read with its frame.
    const std::unique_ptr<QQuickItem> real = showLogo("Logo { x: 120 }");
    // The window is already on display here, so this logo has to be read without the window being
    // shown again.
    QVERIFY(real);
    QTRY_VERIFY(picture(real.get()));
    QVERIFY(!standIn(real.get()));
}

void TestQmlScreens::buttonSpinnerExistsOnlyWhileBusy()
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import Velmor\nVButton { text: \"Giriş Yap\" }", QUrl());
    std::unique_ptr<QObject> button(component.create());
    QVERIFY2(button, qPrintable(component.errorString()));
    // Searches afresh on each call. The spinner is created and destroyed along with the busy
    // state, so a pointer kept from an earlier search could dangle.
    const auto spinners = [&] {
        QList<QQuickItem*> found;
        for (QQuickItem* item : button->findChildren<QQuickItem*>())
            if (item->inherits("QQuickBusyIndicator"))
                found.append(item);
        return found;
    };
    // An idle button carries no spinner at all; a busy one runs exactly one, gone again once idle.
    QVERIFY(spinners().isEmpty());
    button->setProperty("busy", true);
    // Waits, as the spinner need not exist the moment the property changes. More than one would
    // fail as well.
    QTRY_COMPARE(spinners().size(), 1);
    QVERIFY(spinners().first()->isVisible());
    QVERIFY(spinners().first()->property("running").toBool());
    button->setProperty("busy", false);
    QTRY_VERIFY(spinners().isEmpty());
}

void TestQmlScreens::fileDialogOpensAndCancels()
{
    MyApp app;
    QVERIFY(app.start());
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    bool answered = false;
    // Starts with a value no dialog would give, so the empty list expected at the end can only
    // come from the callback.
    QStringList chosen{QStringLiteral("unset")};
    QObject context;
    // The callback writes to locals of this test, so the test waits for the answer before it reads
    // them. Cancelling counts as an answer with no paths and no error.
    app.context().desktop->pickFiles(&context, {}, [&](const QStringList& paths, const QString& error) {
        answered = true;
        chosen = paths;
        QVERIFY(error.isEmpty());
    });
    QTRY_VERIFY(!itemsWithText(app.window(), QStringLiteral("Dosya Seç")).isEmpty());
    screenshot(app, QStringLiteral("file-dialog"));
    // The dialog is drawn inside the app's own window, which is why its title was found among that
    // window's items and why the key is sent to that window.
    QTest::keyClick(app.window(), Qt::Key_Escape);
    QTRY_VERIFY(answered);
    QCOMPARE(chosen, QStringList());
}

// Every colour a view draws comes from Theme, the C++ palette: no view writes its own.
void TestQmlScreens::coloursComeFromThePalette()
{
    // Matches only a colour that fills the whole quoted text: "#10b981" and "white" are caught,
    // while "whitesmoke" or a name such as Theme.red without quotes is not.
    static const QRegularExpression literal(
        QStringLiteral(R"re("(#[0-9A-Fa-f]{3,8}|white|black|red|green|orange)")re"));
    QStringList found;
    QDirIterator files(QStringLiteral(":/Velmor"), {QStringLiteral("*.qml")}, QDir::Files);
    int seen = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        ++seen;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Collects every hit instead of stopping at the first, so one run reports them all as
            // file, line and text. Lines count from 1, hence the i + 1.
            if (lines[i].contains(literal))
                found.append(
                    QStringLiteral("%1:%2: %3").arg(file.fileName()).arg(i + 1).arg(lines[i].trimmed()));
        }
    }
    // If the resource path changed, the loop would find no files and the colour check would pass
    // without having read anything. This makes that a failure.
    QVERIFY(seen > 10);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

} // namespace tst_qmlscreens

VELMOR_TEST_MAIN(tst_qmlscreens::TestQmlScreens)
#include "tst_qmlscreens.moc"
