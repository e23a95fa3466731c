// Every screen's QML loads with its object in the real window without a single QML warning, and
// the window mirrors the navigator.
#include "TestContext.h"
#include "app/MyApp.h"
#include "app/ConfirmDialog.h"
#include "screens/account/ForgotPasswordScreen.h"
#include "screens/account/LoginScreen.h"
#include "screens/notes/HomeScreen.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VelmorPlugin)

namespace {

QStringList g_warnings;

void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings.append(text);
}

QList<QQuickItem*> itemsWithText(QObject* root, const QString& text)
{
    QList<QQuickItem*> found;
    for (QQuickItem* item : root->findChildren<QQuickItem*>()) {
        if (item->property("text").toString() == text && item->isVisible())
            found.append(item);
    }
    return found;
}

} // namespace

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
    void logoFallbackIsDrawnWhenTheImageIsMissing();

private:
    void screenshot(MyApp& app, const QString& name);
};

void TestQmlScreens::initTestCase()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    qInstallMessageHandler(collect);
}

void TestQmlScreens::init()
{
    g_warnings.clear();
}

void TestQmlScreens::cleanup()
{
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));
}

void TestQmlScreens::screenshot(MyApp& app, const QString& name)
{
    const QString dir = qEnvironmentVariable("VELMOR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QTest::qWait(100);
    app.window()->grabWindow().save(dir + '/' + name + ".png");
}

void TestQmlScreens::startsWithTheLoginScreen()
{
    MyApp app;
    QVERIFY(app.start());
    QCOMPARE(app.window()->title(), QStringLiteral("Velmor"));
    QCOMPARE(app.navigator().depth(), 1);
    QVERIFY(qobject_cast<LoginScreen*>(app.navigator().top()));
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

    app.navigator().clearAndShow(new HomeScreen(app.context(), QStringLiteral("PHPSESSID=x"), QStringLiteral("ayşe")));
    QTRY_VERIFY(!itemsWithText(app.window(), QStringLiteral("ayşe")).isEmpty());
    screenshot(app, QStringLiteral("home"));

    app.messages().show(QStringLiteral("Bir mesaj"));
    QTRY_VERIFY(!itemsWithText(app.window(), QStringLiteral("Bir mesaj")).isEmpty());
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
    auto* dialog = qobject_cast<ConfirmDialog*>(app.navigator().dialogs().first());
    dialog->requestClose(false);
    QVERIFY(app.navigator().dialogs().isEmpty());
    QTRY_VERIFY(itemsWithText(app.window(), QStringLiteral("Hesap Deaktif")).isEmpty());
}

void TestQmlScreens::logoFallbackIsDrawnWhenTheImageIsMissing()
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import Velmor\nLogo { source: \"qrc:/nothing-here.png\" }", QUrl());
    g_warnings.clear();
    std::unique_ptr<QObject> logo(component.create());
    QVERIFY2(logo, qPrintable(component.errorString()));
    QTRY_VERIFY(!g_warnings.isEmpty()); // the image reports that it cannot be loaded
    g_warnings.clear();
    const auto children = logo->findChildren<QQuickItem*>();
    const bool fallbackShown = std::any_of(children.begin(), children.end(), [](QQuickItem* item) {
        return item->property("name").toString() == QLatin1String("description") && item->isVisible();
    });
    QVERIFY(fallbackShown);

    QQmlComponent real(&engine);
    real.setData("import Velmor\nLogo {}", QUrl());
    std::unique_ptr<QObject> shown(real.create());
    QVERIFY(shown);
    const auto images = shown->findChildren<QQuickItem*>();
    QTRY_VERIFY(std::any_of(images.begin(), images.end(), [](QQuickItem* item) {
        return item->inherits("QQuickImage") && item->isVisible();
    }));
}

QTEST_MAIN(TestQmlScreens)
#include "tst_qmlscreens.moc"
