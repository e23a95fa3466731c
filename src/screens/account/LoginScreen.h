/*
 * Declares the login form for QML: two editable fields, a read-only loading flag, and methods for
 * signing in, reactivating an account and opening the two linked screens. The fields stay filled
 * after a refused login, which reactivation depends on because it sends them again. The cookie and
 * text checks are static, so they can be called without a screen.
 */
#pragma once

#include "app/AppContext.h"
#include "app/Screen.h"

struct HttpResponse;

class LoginScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by C++")
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    // Sent with the login request; reactivation sends only the JSON header.
    static constexpr const char* userAgent = "Velmor Desktop/1.0 (cross-platform desktop application; Qt 6)";

    explicit LoginScreen(const AppContext& context, QObject* parent = nullptr);
    QUrl qmlSource() const override;

    QString username() const { return m_username; }
    void setUsername(const QString& value);
    QString password() const { return m_password; }
    void setPassword(const QString& value);
    bool isLoading() const { return m_isLoading; }

    Q_INVOKABLE void _login();
    // Opens the dialog only; _reactivateAccount runs once the user agrees.
    Q_INVOKABLE void _showReactivateAccountDialog();
    Q_INVOKABLE void _reactivateAccount();
    Q_INVOKABLE void _showMessage(const QString& text);
    Q_INVOKABLE void _openRegister();
    Q_INVOKABLE void _openForgotPassword();

    // The "PHPSESSID=" piece of a Set-Cookie value (several lines joined by ", "), or an empty text.
    static QString captureSessionCookie(const QByteArray& setCookie);
    // Whether a refused login's text means a deactivated account.
    static bool isDeactivatedAccount(int status, const QString& text);

signals:
    void usernameChanged();
    void passwordChanged();
    void isLoadingChanged();

private:
    void setLoading(bool value);
    void onLoginAnswer(const HttpResponse& response);
    void onLoginAccepted(const HttpResponse& response);
    void onLoginRefused(const HttpResponse& response);
    void onReactivationAnswer(const HttpResponse& response);
    void openHome(const QString& sessionCookie, const QString& username);

    // Only the context is copied; the services behind its pointers must outlive the screen.
    AppContext m_context;
    QString m_username;
    QString m_password;
    bool m_isLoading = false;
};
