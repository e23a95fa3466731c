/*
 * Owns the shared services and the QML engine and ties them together at start. The order in
 * start() matters: the window has to be loaded before the services that need it are attached, and
 * the login screen is pushed before the window is restored and shown.
 */
#include "MyApp.h"

#include "AccessibleControl.h"
#include "ButtonKeys.h"
#include "Routes.h"

#include <QQuickWindow>

MyApp::MyApp(QObject* parent) : QObject(parent)
{
    m_messages.followScreensOf(m_navigator);
}

MyApp::~MyApp()
{
    // The window goes first, so that nothing it draws outlives the screens.
    const auto roots = m_engine.rootObjects();
    for (QObject* root : roots)
        delete root;
}

AppContext MyApp::context()
{
    // The context holds pointers to this object's members, so it must not be used after the object
    // is gone.
    return {&m_http, &m_navigator, &m_messages, &m_credentials, &m_desktop};
}

bool MyApp::start()
{
    // The module's QML lives at qrc:/Velmor; this makes "import Velmor" find it from anywhere.
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    // Initial properties are applied when the root object is created, so they have to be set
    // before load().
    m_engine.setInitialProperties({{QStringLiteral("navigator"), QVariant::fromValue(&m_navigator)},
                                   {QStringLiteral("messageLine"), QVariant::fromValue(&m_messages)},
                                   {QStringLiteral("closeGuard"), QVariant::fromValue(&m_closeGuard)}});
    m_engine.load(QUrl(QStringLiteral("qrc:/Velmor/Main.qml")));
    // load() returns nothing; a failure shows as an empty list of root objects.
    if (m_engine.rootObjects().isEmpty())
        return false;
    m_desktop.setWindow(&m_engine, window(), &m_navigator);
    m_closeGuard.watch(window());
    window()->installEventFilter(new ButtonKeys(window()));
    AccessibleControl::install();
    m_navigator.push(routes::create(routes::login, context()));
    m_windowMemory.restoreAndShow(window());
    return true;
}

QQuickWindow* MyApp::window() const
{
    const auto roots = m_engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}
