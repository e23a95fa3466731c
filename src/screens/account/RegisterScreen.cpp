/*
 * Creates an account from four text fields and passes the user on. _register checks the fields and
 * posts them; onAnswer then moves to e-mail verification when the service asks for it, or closes
 * the screen when it does not. A failure leaves the screen open with a message. The loading flag
 * blocks a second submission until the answer has been handled.
 */
#include "RegisterScreen.h"

#include "api/ReadError.h"
#include "api/Requests.h"
#include "app/MessageLine.h"
#include "app/Navigator.h"
#include "app/Routes.h"
#include "base/Logging.h"
#include "base/Palette.h"

#include <QDebug>

RegisterScreen::RegisterScreen(const AppContext& context, QObject* parent)
    : Screen(parent), m_context(context)
{
}

QUrl RegisterScreen::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/RegisterScreen.qml"));
}

// Shared by the four setters, which each pass their own member by reference. They announce changes
// through one signal, so a listener learns that some field changed, not which.
void RegisterScreen::setField(QString& field, const QString& value)
{
    if (value == field)
        return;
    field = value;
    emit fieldsChanged();
}

void RegisterScreen::setUsername(const QString& value)
{
    setField(m_username, value);
}

void RegisterScreen::setEmail(const QString& value)
{
    setField(m_email, value);
}

void RegisterScreen::setPassword(const QString& value)
{
    setField(m_password, value);
}

void RegisterScreen::setPasswordAgain(const QString& value)
{
    setField(m_passwordAgain, value);
}

void RegisterScreen::setLoading(bool value)
{
    if (value == m_isLoading)
        return;
    m_isLoading = value;
    emit isLoadingChanged();
}

void RegisterScreen::_showMessage(const QString& text)
{
    if (isShown())
        m_context.messages->show(text, palette::error);
}

// Keeps the text up to and including its first dot: "Ad alınmış. Tekrar deneyin." becomes "Ad
// alınmış.", and a text without a dot is returned whole.
QString RegisterScreen::firstSentence(const QString& text)
{
    const qsizetype stop = text.indexOf(QLatin1Char('.'));
    return stop < 0 ? text : text.left(stop) + QLatin1Char('.');
}

void RegisterScreen::_register()
{
    if (m_isLoading)
        return;
    if (m_username.isEmpty() || m_email.isEmpty() || m_password.isEmpty()) {
        _showMessage(QStringLiteral("Tüm alanları doldurun!"));
        return;
    }
    // Also covers an empty second password, which the check above leaves out: the first is known
    // to be non-empty here, so the two differ.
    if (m_password != m_passwordAgain) {
        _showMessage(QStringLiteral("Şifreler eşleşmiyor!"));
        return;
    }
    setLoading(true);
    Json body = Json::object();
    body["username"] = m_username.toStdString();
    body["email"] = m_email.toStdString();
    body["password"] = m_password.toStdString();
    HttpRequest request =
        api::request("POST", api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/auth/register")),
                     ApiConfig::jsonHeader(), body);
    request.timeoutMs = m_timeoutMs;
    request.keepsKeyWhenRepeated = true;
    m_context.http->send(request, this, [this](const HttpResponse& response) {
        onAnswer(response);
        setLoading(false);
    });
}

void RegisterScreen::onAnswer(const HttpResponse& response)
{
    try {
        // Tested before failed(), so that a timeout gets its own text instead of the transport
        // error.
        if (response.timedOut)
            throw ReadError::failure(QStringLiteral("Exception: İstek zaman aşımına uğradı"));
        if (response.failed())
            throw ReadError::failure(response.transportError);
        // Status 400 goes on to the body, where the service's reason for refusing can be read.
        if (response.status != 200 && response.status != 400) {
            _showMessage(QStringLiteral("Bağlantı hatası! Lütfen tekrar deneyin."));
            return;
        }
        const Json body = api::parseBody(response);
        if (!json::isTrue(body, "success")) {
            _showMessage(firstSentence(json::textOr(body, "message", QStringLiteral("Kayıt başarısız!"))));
            return;
        }
        const Json* data = json::member(body, "data");
        if (!data || !json::isTrue(*data, "verification_required")) {
            // Shown before _close, since _showMessage needs the screen to be shown.
            _showMessage(QStringLiteral("Kayıt başarılı! Giriş yapabilirsiniz."));
            _close();
            return;
        }
        const std::optional<qint64> userId = json::integer(*data, "user_id");
        // Verification needs the account's id, so a missing one ends in the catch below and the
        // form stays open.
        if (!userId)
            throw ReadError(QStringLiteral("the answer names no account (data.user_id)"));
        m_context.navigator->replace(this, routes::create(routes::emailVerification, m_context,
                                                          {.userId = *userId, .email = m_email}));
    } catch (const ReadError& error) {
        qCDebug(lcAccount).noquote() << "Kayıt hatası detayı:" << error.description();
        _showMessage(QStringLiteral("Ağ hatası: ") + error.userText());
    }
}
