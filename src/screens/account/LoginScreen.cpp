/*
 * Signs a user in and opens the notes home with a session value and a user name. _login posts the
 * typed credentials; onLoginAnswer splits the answer into no connection, status 200 and refusal. A
 * refusal whose text points to a deactivated account leads to a dialog, and agreeing there posts
 * the same fields to a second endpoint. Both successful paths end in openHome. The answer handlers
 * catch ReadError themselves, so the request callbacks go on to lower the loading flag.
 */
#include "LoginScreen.h"

#include "api/ReadError.h"
#include "api/Requests.h"
#include "app/ConfirmDialog.h"
#include "app/MessageLine.h"
#include "app/Navigator.h"
#include "app/Routes.h"
#include "base/Logging.h"
#include "base/Palette.h"
#include "prefs/CredentialStore.h"

#include <QDebug>

LoginScreen::LoginScreen(const AppContext& context, QObject* parent) : Screen(parent), m_context(context) {}

QUrl LoginScreen::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/LoginScreen.qml"));
}

void LoginScreen::setUsername(const QString& value)
{
    if (value == m_username)
        return;
    m_username = value;
    emit usernameChanged();
}

void LoginScreen::setPassword(const QString& value)
{
    if (value == m_password)
        return;
    m_password = value;
    emit passwordChanged();
}

void LoginScreen::setLoading(bool value)
{
    if (value == m_isLoading)
        return;
    m_isLoading = value;
    emit isLoadingChanged();
}

void LoginScreen::_showMessage(const QString& text)
{
    m_context.messages->show(text);
}

// Splits at ';', trims each piece and returns the first that starts with the cookie name, name
// included: "PHPSESSID=abc; path=/" gives "PHPSESSID=abc". An empty result makes onLoginAccepted
// turn to the token in the body.
QString LoginScreen::captureSessionCookie(const QByteArray& setCookie)
{
    const QList<QByteArray> pieces = setCookie.split(';');
    for (const QByteArray& piece : pieces) {
        const QByteArray trimmed = piece.trimmed();
        if (trimmed.startsWith("PHPSESSID="))
            return QString::fromLatin1(trimmed);
    }
    return {};
}

// "deaktif" or "inactive" is enough at any status, while "hesap", the plain word for account,
// counts only with 403: "hesap kilitli" matches at 403 but not at 401.
bool LoginScreen::isDeactivatedAccount(int status, const QString& text)
{
    return text.contains(QLatin1String("deaktif")) || text.contains(QLatin1String("inactive")) ||
           (status == 403 && text.contains(QLatin1String("hesap")));
}

void LoginScreen::_login()
{
    if (m_username.isEmpty() || m_password.isEmpty()) {
        _showMessage(QStringLiteral("Kullanıcı adı ve şifre gerekli!"));
        return;
    }
    setLoading(true);
    HeaderList headers = ApiConfig::jsonHeader();
    headers.append(qMakePair(QByteArray("User-Agent"), QByteArray(userAgent)));
    Json body = Json::object();
    body["username"] = m_username.toStdString();
    body["password"] = m_password.toStdString();
    HttpRequest request =
        api::request("POST", api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/auth/login")), headers, body);
    request.storesNothing = true;
    m_context.http->send(request, this, [this](const HttpResponse& response) {
        onLoginAnswer(response);
        setLoading(false);
    });
}

void LoginScreen::onLoginAnswer(const HttpResponse& response)
{
    if (response.failed()) {
        qCDebug(lcAccount).noquote() << "Login request failed:" << response.transportError;
        _showMessage(QStringLiteral("Bağlantı hatası: Web sunucusuna erişilemiyor"));
        return;
    }
    if (response.status == 200)
        onLoginAccepted(response);
    else
        onLoginRefused(response);
}

void LoginScreen::onLoginAccepted(const HttpResponse& response)
{
    const QString failed = QStringLiteral("Giriş başarısız!");
    try {
        const Json body = api::parseBody(response);
        // A refusal sent with status 200 is just shown; the test for a deactivated account is made
        // only in onLoginRefused.
        if (!json::isTrue(body, "success")) {
            _showMessage(json::textOr(body, "message", failed));
            return;
        }
        const Json* data = json::member(body, "data");
        QString sessionCookie = captureSessionCookie(response.header("set-cookie"));
        // The cookie from the header wins; data.token is read only when there was none.
        if (sessionCookie.isEmpty() && data)
            sessionCookie = json::text(*data, "token").value_or(QString());
        const Json* user = data ? json::member(*data, "user") : nullptr;
        const std::optional<QString> username = user ? json::text(*user, "username") : std::nullopt;
        if (sessionCookie.isEmpty() || !username) {
            // Without both session values the notes home cannot work.
            _showMessage(failed);
            return;
        }
        openHome(sessionCookie, *username);
    } catch (const ReadError& error) {
        _showMessage(QStringLiteral("Login response hatası: ") + api::shownText(error, lcAccount));
    }
}

// Prefers the service's message and falls back to the status: a 500 without a readable body or
// without a message gives "Sunucu hatası: 500". That fallback holds none of the words
// isDeactivatedAccount looks for, so a 403 without a message does not open the dialog.
void LoginScreen::onLoginRefused(const HttpResponse& response)
{
    const QString serverError = QStringLiteral("Sunucu hatası: %1").arg(response.status);
    QString text;
    try {
        const Json body = api::parseBody(response);
        text = json::textOr(body, "message", serverError);
    } catch (const ReadError&) {
        _showMessage(serverError);
        return;
    }
    if (isDeactivatedAccount(response.status, text)) {
        _showReactivateAccountDialog();
        return;
    }
    _showMessage(text);
}

void LoginScreen::_showReactivateAccountDialog()
{
    auto* dialog =
        new ConfirmDialog({QStringLiteral("Hesap Deaktif"), palette::warning,
                           QStringLiteral("Hesabınız deaktif edilmiş görünüyor. Tekrar aktif hale "
                                          "getirmek ister misiniz?"),
                           QStringLiteral("İptal"), QStringLiteral("Hesabı Aktif Et"), palette::success});
    m_context.navigator->showDialog(dialog, true, this, [this](const QVariant& confirmed) {
        // An invalid QVariant converts to false, so a dialog closed without a result would not
        // reactivate.
        if (confirmed.toBool())
            _reactivateAccount();
    });
}

// Takes the user name and password from the fields as they are now, since the login request kept
// no copy of them for this step.
void LoginScreen::_reactivateAccount()
{
    setLoading(true);
    Json body = Json::object();
    body["username"] = m_username.toStdString();
    body["password"] = m_password.toStdString();
    m_context.http->send(
        api::request("POST", api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/mobile/reactivate-account")),
                     ApiConfig::jsonHeader(), body),
        this, [this](const HttpResponse& response) {
            onReactivationAnswer(response);
            setLoading(false);
        });
}

void LoginScreen::onReactivationAnswer(const HttpResponse& response)
{
    const QString refused = QStringLiteral("Hesap aktifleştirme başarısız");
    try {
        if (response.failed())
            throw ReadError::failure(response.transportError);
        // Parsed before the status is judged, so that a refusal with another status can show its
        // own words: a 409 with a message shows that text, and one without it shows the fixed one.
        const Json body = api::parseBody(response);
        const bool success = json::boolOr(body, "success", false);
        if (response.status != 200 || !success) {
            _showMessage(json::textOr(body, "message", refused));
            return;
        }
        const Json* data = json::member(body, "data");
        // Here the session value is named auth_token and the user name lies directly in data; the
        // login answer uses token and data.user.username.
        const std::optional<QString> token = data ? json::text(*data, "auth_token") : std::nullopt;
        const std::optional<QString> username = data ? json::text(*data, "username") : std::nullopt;
        if (!token || token->isEmpty() || !username) {
            _showMessage(refused);
            return;
        }
        _showMessage(QStringLiteral("Hesabınız başarıyla aktif edildi! Notlarınız geri yüklendi."));
        // The write finishes later and is not waited for; the home screen gets the token directly,
        // so a failed write does not stop this session.
        m_context.credentials->storeToken(*token);
        openHome(*token, *username);
    } catch (const ReadError& error) {
        qCDebug(lcAccount).noquote() << "Reactivation failed:" << error.description();
        _showMessage(QStringLiteral("Ağ hatası: ") + error.userText());
    }
}

void LoginScreen::openHome(const QString& sessionCookie, const QString& username)
{
    // The request callbacks still lower the loading flag on this screen after this returns, so it
    // has to outlive the call.
    m_context.navigator->replace(
        this,
        routes::create(routes::home, m_context, {.sessionCookie = sessionCookie, .username = username}));
}

void LoginScreen::_openRegister()
{
    // The links wait while a login runs: its answer would otherwise sign the user in beneath them.
    if (m_isLoading)
        return;
    m_context.navigator->push(routes::create(routes::registerAccount, m_context));
}

void LoginScreen::_openForgotPassword()
{
    // The links wait while a login runs: its answer would otherwise sign the user in beneath them.
    if (m_isLoading)
        return;
    m_context.navigator->push(routes::create(routes::forgotPassword, m_context));
}
