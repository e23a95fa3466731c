#pragma once

#include "app/AppContext.h"
#include "app/Screen.h"

// The notes home. For now it greets the signed-in user; the note list arrives with the notes work.
class HomeScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by C++")
    Q_PROPERTY(QString username READ username CONSTANT)
public:
    HomeScreen(const AppContext& context, QString sessionCookie, QString username, QObject* parent = nullptr);
    QUrl qmlSource() const override;

    QString sessionCookie() const { return m_sessionCookie; }
    QString username() const { return m_username; }

private:
    AppContext m_context;
    const QString m_sessionCookie;
    const QString m_username;
};
