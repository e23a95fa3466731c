/*
 * Offers QML an editable address, a read-only loading flag and the methods that send the request
 * or close the screen.
 */
#pragma once

#include "app/AppContext.h"
#include "app/Screen.h"

struct HttpResponse;

class ForgotPasswordScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by C++")
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    explicit ForgotPasswordScreen(const AppContext& context, QObject* parent = nullptr);
    QUrl qmlSource() const override;
    QString heading() const override { return QStringLiteral("Şifremi Unuttum"); }

    QString email() const { return m_email; }
    void setEmail(const QString& value);
    bool isLoading() const { return m_isLoading; }

    Q_INVOKABLE void _resetPassword();
    // Red, and only while the screen is shown.
    Q_INVOKABLE void _showMessage(const QString& text);
    Q_INVOKABLE void _close() { requestClose(); }

signals:
    void emailChanged();
    void isLoadingChanged();

private:
    void setLoading(bool value);
    // Runs before the loading flag is lowered, and may close the screen.
    void onAnswer(const HttpResponse& response);

    // Held by value, so the context object passed in need not outlive the screen, though the
    // services it points to must.
    AppContext m_context;
    QString m_email;
    bool m_isLoading = false;
};
