/*
 * Reads plan and payment records into values, looks and Turkish texts. The body readers come first
 * in use: they take the list or map out of an answer and throw ReadError when it has the wrong
 * kind. The field functions then work on one record at a time and fall back to a default instead
 * of throwing on a missing field. Nothing is kept between calls but a constant locale.
 */
#include "PlanRecords.h"
#include "base/DisplayLabels.h"

#include "NoteRecords.h"
#include "api/ReadError.h"
#include "base/Palette.h"

#include <QLocale>

#include <cmath>

namespace plans {

std::optional<qint64> planId(const Json& plan)
{
    return json::integer(plan, "id");
}

QString planName(const Json& plan)
{
    return notes::fieldText(plan, "name", QStringLiteral("Plan"));
}

double planPrice(const Json& plan)
{
    const Json* value = json::member(plan, "price");
    double price = 0;
    if (value && value->is_number()) {
        price = value->get<double>();
    } else if (value && value->is_string()) {
        bool ok = false;
        price = json::toQString(*value).trimmed().toDouble(&ok);
        if (!ok)
            price = 0;
    }
    return std::isfinite(price) ? price : 0;
}

bool isFree(const Json& plan)
{
    return planPrice(plan) <= 0;
}

QString priceText(double price)
{
    // Written as a negation so that NaN, which compares false with everything, also lands here.
    if (!(price > 0))
        return QStringLiteral("Ücretsiz");
    // Halves round up, as a fixed-point rendering without decimals does.
    return QString::number(std::round(price), 'f', 0) + QStringLiteral(" TL/ay");
}

bool isRecommended(const Json& plan)
{
    const Json* value = json::member(plan, "is_recommended");
    if (!value)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    // Only this exact text counts; "true" or " 1" gives false.
    if (value->is_string())
        return value->get_ref<const std::string&>() == "1";
    // A missing integer compares unequal to 1, so other kinds of value end as false.
    return json::integer(plan, "is_recommended") == 1;
}

QStringList featureTexts(const Json& plan)
{
    QStringList lines;
    const Json* features = json::member(plan, "features");
    if (!features || !features->is_array())
        return lines;
    // No element is skipped, so the lines keep the order and count of the service's list. Values
    // that are no map become text first and then go through labels::feature.
    for (const Json& feature : *features) {
        if (feature.is_object())
            lines.append(notes::fieldText(feature, "name", QStringLiteral("Özellik")));
        else
            lines.append(labels::feature(notes::textForm(feature)));
    }
    return lines;
}

StatusLook statusLook(const Json& payment)
{
    const std::optional<QString> status = json::text(payment, "status");
    // An absent status equals neither text and falls through to the last look. Only a pending
    // payment is checkable.
    if (status == QLatin1String("pending"))
        return {QStringLiteral("hourglass_empty"), palette::warning, true};
    if (status == QLatin1String("approved"))
        return {QStringLiteral("check_circle"), palette::success, false};
    // Takes every other status, a missing one included.
    return {QStringLiteral("cancel"), palette::error, false};
}

Json readPlans(const Json& body)
{
    const Json* data = json::member(body, "data");
    const Json* list = data ? json::member(*data, "plans") : nullptr;
    if (list && !list->is_array())
        throw ReadError(QStringLiteral("type '%1' is not a subtype of type 'List' ('plans')")
                            .arg(QString::fromLatin1(list->type_name())));
    return list ? *list : Json::array();
}

Json readPendingPayments(const Json& body)
{
    const Json* data = json::member(body, "data");
    const Json* payments = data ? json::member(*data, "payments") : nullptr;
    if (!payments || !payments->is_array())
        throw ReadError(QStringLiteral("data.payments is not a list"));
    Json records = Json::array();
    for (const Json& payment : *payments) {
        if (payment.is_object())
            records.push_back(payment);
    }
    return records;
}

const Json& readPaymentStatus(const Json& body)
{
    const Json* data = json::member(body, "data");
    // A missing `data` is reported as "null" in the message, since there is no value whose type
    // could be named.
    if (!data || !data->is_object())
        throw ReadError(QStringLiteral("type '%1' is not a subtype of type 'Map' ('data')")
                            .arg(QString::fromLatin1(data ? data->type_name() : "null")));
    // The reference points into `body`, so the caller must keep that object alive and unchanged
    // while using the result.
    return *data;
}

QString amountText(double amount)
{
    // Built once, on the first call, and fixed to Turkish so that amounts look the same under any
    // system language.
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    return turkish.toCurrencyString(amount, QStringLiteral("₺"), 2);
}

QString methodLine(const Json& payment)
{
    const std::optional<QString> method = json::text(payment, "payment_method");
    if (!method || method->isEmpty())
        return {};
    // The codes are compared exactly, in lower case. An unknown code is shown as it came: "kart"
    // gives "Yöntem: kart".
    const QString name = *method == QLatin1String("iban")    ? QStringLiteral("Banka Havalesi")
                         : *method == QLatin1String("btc")   ? QStringLiteral("Bitcoin")
                         : *method == QLatin1String("paytr") ? QStringLiteral("Kredi Kartı")
                                                             : *method;
    return QStringLiteral("Yöntem: ") + name;
}

} // namespace plans
