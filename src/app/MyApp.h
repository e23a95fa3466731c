#pragma once

#include "AppContext.h"
#include "CloseGuard.h"
#include "DesktopServices.h"
#include "MessageLine.h"
#include "Navigator.h"
#include "WindowMemory.h"
#include "api/HttpClient.h"
#include "prefs/CredentialStore.h"

#include <QQmlApplicationEngine>

class QQuickWindow;

// The root of the program: the window, its navigator and message line, and the shared services.
class MyApp : public QObject {
    Q_OBJECT
public:
    explicit MyApp(QObject* parent = nullptr);
    ~MyApp() override;

    HttpClient& http() { return m_http; }
    Navigator& navigator() { return m_navigator; }
    CloseGuard& closeGuard() { return m_closeGuard; }
    MessageLine& messages() { return m_messages; }
    WindowMemory& windowMemory() { return m_windowMemory; }
    AppContext context();

    // Loads the window and shows the first screen; false when the window could not be loaded.
    bool start();
    QQuickWindow* window() const;

private:
    HttpClient m_http;
    Navigator m_navigator;
    MessageLine m_messages;
    CredentialStore m_credentials;
    SystemDesktopServices m_desktop;
    CloseGuard m_closeGuard{m_navigator, m_http};
    WindowMemory m_windowMemory;
    QQmlApplicationEngine m_engine;
};
