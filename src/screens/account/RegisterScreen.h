#pragma once

#include "app/AppContext.h"
#include "app/Screen.h"

struct HttpResponse;

// Creates an account; when the service asks for an e-mail check, the verification screen takes
// its place above the login screen.
class RegisterScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by C++")
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY fieldsChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString passwordAgain READ passwordAgain WRITE setPasswordAgain NOTIFY fieldsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    static constexpr int defaultTimeoutMs = 30000;

    explicit RegisterScreen(const AppContext& context, QObject* parent = nullptr);
    QUrl qmlSource() const override;
    QString heading() const override { return QStringLiteral("Kayıt Ol"); }

    QString username() const { return m_username; }
    void setUsername(const QString& value);
    QString email() const { return m_email; }
    void setEmail(const QString& value);
    QString password() const { return m_password; }
    void setPassword(const QString& value);
    QString passwordAgain() const { return m_passwordAgain; }
    void setPasswordAgain(const QString& value);
    bool isLoading() const { return m_isLoading; }

    // Test seam: the registration's time limit.
    void setTimeoutMs(int value) { m_timeoutMs = value; }

    Q_INVOKABLE void _register();
    // Red, and only while the screen is shown.
    Q_INVOKABLE void _showMessage(const QString& text);
    Q_INVOKABLE void _close() { requestClose(); }

    // A refusal's text up to its first full stop, which it then ends with.
    static QString firstSentence(const QString& text);

signals:
    void fieldsChanged();
    void isLoadingChanged();

private:
    void setField(QString& field, const QString& value);
    void setLoading(bool value);
    void onAnswer(const HttpResponse& response);

    AppContext m_context;
    QString m_username;
    QString m_email;
    QString m_password;
    QString m_passwordAgain;
    bool m_isLoading = false;
    int m_timeoutMs = defaultTimeoutMs;
};
