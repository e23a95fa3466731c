#pragma once

#include "api/Json.h"
#include "app/AppContext.h"
#include "app/Screen.h"

struct HttpResponse;

// The six-digit code that the service mailed after a registration; a verified user goes on to
// choose a plan.
class EmailVerificationScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by C++")
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    static constexpr int codeLength = 6;

    EmailVerificationScreen(const AppContext& context, qint64 userId, QString email,
                            QObject* parent = nullptr);
    QUrl qmlSource() const override;
    QString heading() const override { return QStringLiteral("Email Doğrulama"); }

    qint64 userId() const { return m_userId; }
    QString email() const { return m_email; }
    QString code() const { return m_code; }
    // A text longer than a code is not taken, as the input takes no seventh character.
    void setCode(const QString& value);
    bool isLoading() const { return m_isLoading; }

    Q_INVOKABLE void _verifyEmail();
    Q_INVOKABLE void _resendCode();
    // Red unless told otherwise, and only while the screen is shown.
    Q_INVOKABLE void _showMessage(const QString& text);
    Q_INVOKABLE void _close() { requestClose(); }

    static bool isWellFormedCode(const QString& code);

signals:
    void codeChanged();
    void isLoadingChanged();

private:
    void show(const QString& text, const QColor& color);
    void setLoading(bool value);
    void post(const QString& path, const Json& body,
              void (EmailVerificationScreen::*onAnswer)(const HttpResponse&));
    void onVerifyAnswer(const HttpResponse& response);
    void onResendAnswer(const HttpResponse& response);

    AppContext m_context;
    const qint64 m_userId;
    const QString m_email;
    QString m_code;
    bool m_isLoading = false;
};
