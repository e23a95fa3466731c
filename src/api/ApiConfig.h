#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// Program-wide addresses of the service and the session header set.
class ApiConfig {
public:
    static constexpr const char* defaultServerOrigin = "https://velmor.app";
    static constexpr const char* serverOriginVariable = "VELMOR_SERVER_ORIGIN";
    static constexpr const char* bitcoinAddressVariable = "VELMOR_BITCOIN_ADDRESS";

    // Picks the origin: the option's value, else the environment variable, else the built-in one.
    // Only an https origin (scheme, host and an optional port) is accepted; returns an error text otherwise.
    static QString configure(const QString& originOption, const QString& bitcoinOption = {});

    static QString serverOrigin();
    static QString apiBaseUrl();
    // The option's address, else the environment variable's; empty when neither is given, and then
    // Bitcoin cannot be paid: there is no built-in receiving address.
    static QString bitcoinAddress();

    // "Content-Type: application/json" and "Cookie: {sessionCookie}", in this order.
    static HeaderList getHeaders(const QString& sessionCookie);
    static HeaderList jsonHeader();

    // Checks that a text names an https origin; returns the normalised origin or an empty text.
    static QString normaliseOrigin(const QString& text);
    // Why `origin` is refused as the server address.
    static QString originRefusal(const QString& origin);
};
