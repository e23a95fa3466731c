#pragma once

#include "api/Json.h"

#include <QColor>
#include <QStringList>

#include <optional>

// How the plan and payment screens read the service's plan and payment records.
namespace plans {

// The plan's integer id; nothing when it is missing or of another kind.
std::optional<qint64> planId(const Json& plan);
QString planName(const Json& plan);
// A number, or a text holding a decimal number; anything else (and no finite value) is 0.
double planPrice(const Json& plan);
// A plan with a price of 0 or less is free.
bool isFree(const Json& plan);
// "49 TL/ay" rounded to a whole lira for a price above 0; "Ücretsiz" otherwise.
QString priceText(double price);
// The integer 1, the text "1" or the boolean true.
bool isRecommended(const Json& plan);
// One line per feature: a text as it is, a map's `name` (or "Özellik"), other values as text.
QStringList featureTexts(const Json& plan);

// The record of a payment's state as the pending list draws it.
struct StatusLook {
    QString icon;
    QColor color;
    bool checkable;
};
StatusLook statusLook(const Json& payment);
// An amount in Turkish lira as the Turkish locale writes it: "₺49,99", "₺1.250,00".
QString amountText(double amount);
// "Yöntem: Banka Havalesi" (or "Bitcoin", "Kredi Kartı") after `payment_method`; empty when the
// record names no method.
QString methodLine(const Json& payment);

// Readers of the answers' bodies once their `success` is true; a value of the wrong kind throws
// ReadError.
// `data.plans`: the list as it is, or an empty list when missing.
Json readPlans(const Json& body);
// `data.payments`: its map records in order (other elements are skipped); it must be a list.
Json readPendingPayments(const Json& body);
// `data` of a payment status answer; it must be a map.
const Json& readPaymentStatus(const Json& body);

} // namespace plans
