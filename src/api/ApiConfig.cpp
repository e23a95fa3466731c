/*
 * Keeps the server origin and Bitcoin address for the whole program in two globals and derives the
 * API address and request headers from them. configure() replaces the defaults and should run
 * before the getters are relied on.
 */
#include "ApiConfig.h"

namespace {
QString g_origin = QString::fromLatin1(ApiConfig::defaultServerOrigin);
QString g_bitcoin;
} // namespace

QString ApiConfig::normaliseOrigin(const QString& text)
{
    QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    // Credentials, a query, a fragment or a real path would not belong to an origin, so they are
    // refused instead of silently dropped.
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return {};
    if (!url.path().isEmpty() && url.path() != QLatin1String("/"))
        return {};
    return url.adjusted(QUrl::RemovePath).toString(QUrl::FullyEncoded);
}

QString ApiConfig::originRefusal(const QString& origin)
{
    return QStringLiteral(
               "The server address must be an https origin such as https://example.org:8443, not \"%1\".")
        .arg(origin);
}

QString ApiConfig::configure(const QString& originOption, const QString& bitcoinOption)
{
    QString origin = originOption;
    if (origin.isEmpty())
        origin = qEnvironmentVariable(serverOriginVariable);
    if (origin.isEmpty())
        origin = QString::fromLatin1(defaultServerOrigin);
    const QString normalised = normaliseOrigin(origin);
    // Returns before either global is written, so a refused origin leaves the earlier settings in
    // place.
    if (normalised.isEmpty())
        return originRefusal(origin);
    g_origin = normalised;

    QString bitcoin = bitcoinOption;
    if (bitcoin.isEmpty())
        bitcoin = qEnvironmentVariable(bitcoinAddressVariable);
    g_bitcoin = bitcoin.trimmed();
    return {};
}

QString ApiConfig::serverOrigin()
{
    return g_origin;
}

QString ApiConfig::apiBaseUrl()
{
    return g_origin + QStringLiteral("/api/mobile/api.php");
}

QString ApiConfig::bitcoinAddress()
{
    return g_bitcoin;
}

HeaderList ApiConfig::getHeaders(const QString& sessionCookie)
{
    return {{"Content-Type", "application/json"}, {"Cookie", sessionCookie.toUtf8()}};
}

HeaderList ApiConfig::jsonHeader()
{
    return {{"Content-Type", "application/json"}};
}
