#pragma once

#include "api/Json.h"
#include "app/AppContext.h"
#include "app/Screen.h"

#include <QDateTime>
#include <QVariantList>

#include <memory>

// The account's details and, when there is one, its current subscription, read from the profile
// data the profile screen loaded. Sends nothing.
class AccountInfoScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by C++")
    Q_PROPERTY(QVariantList userRows READ userRows CONSTANT)
    Q_PROPERTY(QVariantList subscriptionRows READ subscriptionRows CONSTANT)
public:
    AccountInfoScreen(const AppContext& context, std::shared_ptr<const Json> profileData,
                      QObject* parent = nullptr);
    QUrl qmlSource() const override;
    QString heading() const override { return QStringLiteral("Hesap Bilgileri"); }

    // Label and value of each row, in order; no subscription rows without a subscription object.
    QVariantList userRows() const;
    QVariantList subscriptionRows() const;

    Q_INVOKABLE void _close();

    // The value rules; a null pointer is a missing value.
    static QString _getUserStatus(const Json* isActive);
    static QString _getSubscriptionType(const Json* user);
    static QString _formatDate(const Json* value);
    static QString _formatDateTime(const Json* value, const QDateTime& now);
    static QString priceText(const Json* price);

private:
    const Json* section(const char* name) const;

    AppContext m_context;
    const std::shared_ptr<const Json> m_profileData;
};
