/*
 * Takes a new user through register, verify-email and login against a running service and returns
 * the session cookie. The requests go to ApiConfig's base URL while the code is read from
 * service.dataDir(), so ApiConfig must already point at that same service. Each step builds on the
 * one before: the user id comes from the registration answer, and the code from the mail in the
 * outbox.
 */
#include "ServiceAccounts.h"

#include "TestContext.h"
#include "api/Requests.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// The verification code of the newest mail to `email`.
QString mailedCode(const ServiceProcess& service, const QString& email)
{
    // QDir::Time lists the newest first, so the first mail with this address wins; one that can't
    // be opened is passed over.
    QDir outbox(service.dataDir() + "/outbox");
    for (const QString& name : outbox.entryList({"*.eml"}, QDir::Files, QDir::Time)) {
        QFile mail(outbox.filePath(name));
        if (!mail.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(mail.readAll());
        if (text.contains("To: " + email))
            return QRegularExpression("kodunuz: (\\d{6})").match(text).captured(1);
    }
    return {};
}

} // namespace

QString signUpAndSignIn(HttpClient& http, const ServiceProcess& service, const QString& username,
                        const QString& password)
{
    const QString email = username + "@example.org";
    Json registration = Json::object();
    registration["username"] = username.toStdString();
    registration["email"] = email.toStdString();
    registration["password"] = password.toStdString();
    const HttpResponse created =
        sendAndWait(http, api::request("POST", api::url(ApiConfig::apiBaseUrl(), "/auth/register"),
                                       ApiConfig::jsonHeader(), registration));
    if (created.status != 200)
        return {};
    const Json body = api::parseBody(created);
    const Json* data = json::member(body, "data");
    const Json* userId = data ? json::member(*data, "user_id") : nullptr;
    if (!userId)
        return {};
    const Json verification{{"user_id", *userId}, {"code", mailedCode(service, email).toStdString()}};
    // The answer isn't looked at here; the login's status decides the result.
    sendAndWait(http, api::request("POST", api::url(ApiConfig::apiBaseUrl(), "/auth/verify-email"),
                                   ApiConfig::jsonHeader(), verification));
    const HttpResponse login = sendAndWait(
        http, api::request("POST", api::url(ApiConfig::apiBaseUrl(), "/auth/login"), ApiConfig::jsonHeader(),
                           Json{{"username", username.toStdString()}, {"password", password.toStdString()}}));
    const QByteArray cookie = login.header("set-cookie");
    if (login.status != 200 || !cookie.startsWith("PHPSESSID="))
        return {};
    // "PHPSESSID=abc; path=/" becomes "PHPSESSID=abc", the form a Cookie header takes.
    return QString::fromLatin1(cookie.left(cookie.indexOf(';')));
}
