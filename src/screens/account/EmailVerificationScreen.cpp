/*
 * Checks a mailed code with the service and, once it is accepted, replaces itself with plan
 * selection. Verifying and resending both go through post, which raises the loading flag, sends,
 * hands the answer to the given member function and lowers the flag again. Both entry points
 * return at once while the flag is up, so one request runs at a time. Answer handlers may throw
 * ReadError, since post catches it and shows it as a network error.
 */
#include "EmailVerificationScreen.h"

#include "api/ReadError.h"
#include "api/Requests.h"
#include "app/MessageLine.h"
#include "app/Navigator.h"
#include "app/Routes.h"
#include "base/Logging.h"
#include "base/Palette.h"

#include <QDebug>
#include <QRegularExpression>

EmailVerificationScreen::EmailVerificationScreen(const AppContext& context, qint64 userId, QString email,
                                                 QObject* parent)
    : Screen(parent), m_context(context), m_userId(userId), m_email(std::move(email))
{
}

QUrl EmailVerificationScreen::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/EmailVerificationScreen.qml"));
}

void EmailVerificationScreen::setCode(const QString& value)
{
    // With "123456" held, "1234567" is ignored: the old code stays and no signal is sent.
    if (value == m_code || value.size() > codeLength)
        return;
    m_code = value;
    emit codeChanged();
}

void EmailVerificationScreen::setLoading(bool value)
{
    if (value == m_isLoading)
        return;
    m_isLoading = value;
    emit isLoadingChanged();
}

bool EmailVerificationScreen::isWellFormedCode(const QString& code)
{
    // The code is judged as text, so "012345" passes with its leading zero, while "12345" and
    // "12a456" fail.
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    return sixDigits.match(code).hasMatch();
}

void EmailVerificationScreen::show(const QString& text, const QColor& color)
{
    // An answer can arrive after the user has left; its message must not appear over another
    // screen.
    if (isShown())
        m_context.messages->show(text, color);
}

void EmailVerificationScreen::_showMessage(const QString& text)
{
    show(text, palette::error);
}

void EmailVerificationScreen::post(const QString& path, const Json& body,
                                   void (EmailVerificationScreen::*onAnswer)(const HttpResponse&))
{
    setLoading(true);
    m_context.http->send(
        api::request("POST", api::url(ApiConfig::apiBaseUrl(), path), ApiConfig::jsonHeader(), body), this,
        [this, onAnswer](const HttpResponse& response) {
            try {
                if (response.failed())
                    throw ReadError::failure(response.transportError);
                (this->*onAnswer)(response);
            } catch (const ReadError& error) {
                qCDebug(lcAccount).noquote() << "E-mail verification request failed:" << error.description();
                _showMessage(QStringLiteral("Ağ hatası: ") + error.userText());
            }
            // Reached after a handled answer and after a caught error alike. It still touches this
            // object, so a handler that replaces the screen relies on the navigator not deleting
            // it on the spot.
            setLoading(false);
        });
}

void EmailVerificationScreen::_verifyEmail()
{
    if (m_isLoading)
        return;
    if (m_code.isEmpty()) {
        _showMessage(QStringLiteral("Doğrulama kodunu girin!"));
        return;
    }
    if (!isWellFormedCode(m_code)) {
        _showMessage(QStringLiteral("Doğrulama kodu 6 haneli sayı olmalıdır!"));
        return;
    }
    Json body = Json::object();
    body["user_id"] = m_userId;
    body["code"] = m_code.toStdString();
    post(QStringLiteral("/auth/verify-email"), body, &EmailVerificationScreen::onVerifyAnswer);
}

namespace {

// A refusal sent with another status (a wrong or expired code, too many tries) still carries the
// service's own words; only an answer without them is a connection failure.
QString refusalText(const HttpResponse& response)
{
    // Caught here rather than in post, so that an unreadable refusal, such as an HTML error page,
    // gives the fixed text below and not a network error.
    try {
        const Json body = api::parseBody(response);
        if (const std::optional<QString> message = json::text(body, "message");
            message && !message->isEmpty())
            return *message;
    } catch (const ReadError&) {
    }
    return QStringLiteral("Bağlantı hatası!");
}

} // namespace

void EmailVerificationScreen::onVerifyAnswer(const HttpResponse& response)
{
    if (response.status != 200) {
        _showMessage(refusalText(response));
        return;
    }
    const Json body = api::parseBody(response);
    if (!json::isTrue(body, "success")) {
        _showMessage(json::textOr(body, "message", QStringLiteral("Doğrulama başarısız!")));
        return;
    }
    const Json* data = json::member(body, "data");
    // The name is optional: without data or username an empty text goes on, and the verified user
    // is not held up.
    const QString username = data ? json::text(*data, "username").value_or(QString()) : QString();
    // The designated initializers must keep the order in which RouteArgs declares its fields.
    m_context.navigator->replace(
        this, routes::create(routes::planSelection, m_context,
                             {.username = username, .userId = m_userId, .registrationStep = true}));
}

void EmailVerificationScreen::_resendCode()
{
    if (m_isLoading)
        return;
    Json body = Json::object();
    body["user_id"] = m_userId;
    post(QStringLiteral("/auth/resend-verification"), body, &EmailVerificationScreen::onResendAnswer);
}

void EmailVerificationScreen::onResendAnswer(const HttpResponse& response)
{
    if (response.status != 200) {
        _showMessage(refusalText(response));
        return;
    }
    const Json body = api::parseBody(response);
    // Status 200 alone is no success; the body has to say so too.
    if (json::isTrue(body, "success"))
        show(QStringLiteral("Yeni doğrulama kodu gönderildi!"), palette::success);
    else
        _showMessage(json::textOr(body, "message", QStringLiteral("Kod gönderilemedi!")));
}
