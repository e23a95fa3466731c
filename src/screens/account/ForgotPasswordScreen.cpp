/*
 * Asks the service to mail a password reset link for the typed address and closes the screen when
 * it agrees. _resetPassword sends the request, onAnswer turns the outcome into a message, and the
 * loading flag is up between the two. The address is checked only for being non-empty before it is
 * sent.
 */
#include "ForgotPasswordScreen.h"

#include "api/ReadError.h"
#include "api/Requests.h"
#include "app/MessageLine.h"
#include "app/Navigator.h"
#include "base/Logging.h"
#include "base/Palette.h"

#include <QDebug>

ForgotPasswordScreen::ForgotPasswordScreen(const AppContext& context, QObject* parent)
    : Screen(parent), m_context(context)
{
}

QUrl ForgotPasswordScreen::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/ForgotPasswordScreen.qml"));
}

void ForgotPasswordScreen::setEmail(const QString& value)
{
    if (value == m_email)
        return;
    m_email = value;
    emit emailChanged();
}

void ForgotPasswordScreen::setLoading(bool value)
{
    if (value == m_isLoading)
        return;
    m_isLoading = value;
    emit isLoadingChanged();
}

void ForgotPasswordScreen::_showMessage(const QString& text)
{
    if (isShown())
        m_context.messages->show(text, palette::error);
}

void ForgotPasswordScreen::_resetPassword()
{
    if (m_email.isEmpty()) {
        _showMessage(QStringLiteral("E-posta adresinizi girin!"));
        return;
    }
    setLoading(true);
    Json body = Json::object();
    body["email"] = m_email.toStdString();
    m_context.http->send(
        api::request("POST", api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/auth/forgot-password")),
                     ApiConfig::jsonHeader(), body),
        this, [this](const HttpResponse& response) {
            // onAnswer catches ReadError itself, so the flag is lowered after a failed request
            // too.
            onAnswer(response);
            setLoading(false);
        });
}

void ForgotPasswordScreen::onAnswer(const HttpResponse& response)
{
    try {
        if (response.failed())
            throw ReadError::failure(response.transportError);
        // The body is not read for other statuses, so the service's own message shows only with
        // status 200.
        if (response.status != 200) {
            _showMessage(QStringLiteral("Bağlantı hatası!"));
            return;
        }
        const Json body = api::parseBody(response);
        if (json::isTrue(body, "success")) {
            // Shown before closing, because _showMessage drops its text once the screen is no
            // longer shown.
            _showMessage(QStringLiteral("Şifre sıfırlama bağlantısı e-postanıza gönderildi!"));
            _close();
            return;
        }
        _showMessage(json::textOr(body, "message", QStringLiteral("Bir hata oluştu!")));
    } catch (const ReadError& error) {
        qCDebug(lcAccount).noquote() << "Password reset request failed:" << error.description();
        _showMessage(QStringLiteral("Ağ hatası: ") + error.userText());
    }
}
