#include "HomeScreen.h"

HomeScreen::HomeScreen(const AppContext& context, QString sessionCookie, QString username, QObject* parent)
    : Screen(parent), m_context(context), m_sessionCookie(std::move(sessionCookie)), m_username(std::move(username))
{
}

QUrl HomeScreen::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/HomeScreen.qml"));
}
