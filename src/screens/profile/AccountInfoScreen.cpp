/*
 * Turns profile JSON into rows of label and value, with a Turkish fallback text where a value is
 * missing or unreadable. userRows() and subscriptionRows() each pick one object out of the shared
 * profile data and hand its members to static formatting rules. Those rules accept a null pointer,
 * so lookups can be chained without a check at each step. The last login is the one row that
 * depends on the clock, and its rule receives the current time as an argument.
 */
#include "AccountInfoScreen.h"
#include "base/DisplayLabels.h"

#include "app/Clock.h"
#include "app/Navigator.h"
#include "model/NoteRecords.h"

#include <QLocale>

namespace {

// A missing object, a missing key and a JSON null all come out as a null pointer. Any other result
// points into the given JSON and must not outlive it.
const Json* memberOf(const Json* object, const char* key)
{
    const Json* value = object ? json::member(*object, key) : nullptr;
    return value && !value->is_null() ? value : nullptr;
}

// The fallback stands for missing and null values only; a value that is not a text goes through
// textForm() instead.
QString textOr(const Json* object, const char* key, const QString& fallback)
{
    const Json* value = memberOf(object, key);
    return value ? notes::textForm(*value) : fallback;
}

QVariantMap row(const QString& label, const QString& value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// A date text read by the service's date rules; nothing for another kind or an unreadable text.
std::optional<notes::ServiceDateTime> readDate(const Json& value)
{
    return value.is_string() ? notes::readDateTime(json::toQString(value)) : std::nullopt;
}

} // namespace

AccountInfoScreen::AccountInfoScreen(const AppContext& context, std::shared_ptr<const Json> profileData,
                                     QObject* parent)
    : Screen(parent), m_context(context), m_profileData(std::move(profileData))
{
}

QUrl AccountInfoScreen::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/AccountInfoScreen.qml"));
}

// A member of another kind, such as a list, counts as missing, so callers need to test for null
// only.
const Json* AccountInfoScreen::section(const char* name) const
{
    const Json* value = memberOf(m_profileData.get(), name);
    return value && value->is_object() ? value : nullptr;
}

// The seven rows appear even without a user object, since the helpers called here accept null and
// supply their fallback texts.
QVariantList AccountInfoScreen::userRows() const
{
    const Json* user = section("user");
    const QString unset = QStringLiteral("Belirtilmemiş");
    return {row(QStringLiteral("Kullanıcı Adı"), textOr(user, "username", unset)),
            row(QStringLiteral("E-posta"), textOr(user, "email", unset)),
            row(QStringLiteral("Rol"), labels::role(textOr(user, "role", QStringLiteral("Kullanıcı")))),
            row(QStringLiteral("Üyelik Tipi"), _getSubscriptionType(user)),
            row(QStringLiteral("Üyelik Tarihi"), _formatDate(memberOf(user, "created_at"))),
            row(QStringLiteral("Son Giriş"), _formatDateTime(memberOf(user, "last_login_at"), Clock::now())),
            row(QStringLiteral("Durum"), _getUserStatus(memberOf(user, "is_active")))};
}

QVariantList AccountInfoScreen::subscriptionRows() const
{
    const Json* subscription = section("subscription");
    if (!subscription)
        return {};
    return {
        row(QStringLiteral("Plan"),
            labels::planName(textOr(subscription, "plan_name", QStringLiteral("Ücretsiz")))),
        row(QStringLiteral("Durum"), labels::status(textOr(subscription, "status", QStringLiteral("Aktif")))),
        row(QStringLiteral("Başlangıç"), _formatDate(memberOf(subscription, "start_date"))),
        row(QStringLiteral("Bitiş"), _formatDate(memberOf(subscription, "end_date"))),
        row(QStringLiteral("Fiyat"), priceText(memberOf(subscription, "price")))};
}

QString AccountInfoScreen::_getUserStatus(const Json* isActive)
{
    if (!isActive || isActive->is_null())
        return QStringLiteral("Bilinmiyor");
    // Each read follows a test of the value's kind. The integer 1, 1.0, the text "1" and true
    // count as active; 0, 2 and the text "true" do not.
    const bool active = (isActive->is_number_integer() && isActive->get<qint64>() == 1) ||
                        (isActive->is_number_float() && isActive->get<double>() == 1.0) ||
                        (isActive->is_string() && isActive->get<std::string>() == "1") ||
                        (isActive->is_boolean() && isActive->get<bool>());
    return active ? QStringLiteral("Aktif") : QStringLiteral("Pasif");
}

QString AccountInfoScreen::_getSubscriptionType(const Json* user)
{
    if (!user || !user->is_object())
        return QStringLiteral("Ücretsiz");
    // is_premium decides first, and without it subscription_type is not looked at. With it,
    // "premium" has a fixed text, an unlisted type such as "trial" is shown as "TRIAL", and a
    // missing type still reads as a free membership.
    if (!json::isTrue(*user, "is_premium"))
        return QStringLiteral("Ücretsiz Üye");
    const QString type = textOr(user, "subscription_type", QStringLiteral("free"));
    if (type == QLatin1String("free"))
        return QStringLiteral("Ücretsiz Üye");
    if (type == QLatin1String("premium"))
        return QStringLiteral("Premium Üye");
    // Language-independent upper case: a dotted small i becomes a plain capital I.
    return QLocale::c().toUpper(type);
}

QString AccountInfoScreen::_formatDate(const Json* value)
{
    if (!value || value->is_null())
        return QStringLiteral("Belirtilmemiş");
    const std::optional<notes::ServiceDateTime> read = readDate(*value);
    if (!read)
        return QStringLiteral("Geçersiz tarih");
    // A text with a zone names a moment, shown by its UTC date; one without is a local date as written.
    const QDate date = read->moment.timeSpec() == Qt::LocalTime ? read->date : read->moment.toUTC().date();
    // Day and month are not padded: 5 March 2024 gives "5/3/2024". If the text said 00:30 on that
    // day at +03:00, the UTC date is a day earlier and the result is "4/3/2024".
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString AccountInfoScreen::_formatDateTime(const Json* value, const QDateTime& now)
{
    if (!value || value->is_null())
        return QStringLiteral("Hiç giriş yapılmamış");
    const std::optional<notes::ServiceDateTime> read = readDate(*value);
    if (!read)
        return QStringLiteral("Geçersiz tarih");
    // The largest unit is tried first and integer division drops the rest: 90000 seconds read as 1
    // day, 7199 as 1 hour and 59 as just now. A moment later than `now` gives a negative number,
    // which also falls through to just now.
    const qint64 seconds = read->moment.secsTo(now);
    if (seconds >= 24 * 3600)
        return QStringLiteral("%1 gün önce").arg(seconds / (24 * 3600));
    if (seconds >= 3600)
        return QStringLiteral("%1 saat önce").arg(seconds / 3600);
    if (seconds >= 60)
        return QStringLiteral("%1 dakika önce").arg(seconds / 60);
    return QStringLiteral("Az önce");
}

QString AccountInfoScreen::priceText(const Json* price)
{
    // Only a missing or null price reads as free. A price of 0.0 gives "0 TL", and 49.9 gives
    // "49.9 TL".
    if (!price || price->is_null())
        return QStringLiteral("Ücretsiz");
    QString text;
    // Fixed notation: a large whole price reads as its digits, never with an exponent.
    if (price->is_number_float())
        text = QString::number(price->get<double>(), 'f', QLocale::FloatingPointShortest);
    else
        text = notes::textForm(*price);
    return text + QStringLiteral(" TL");
}

void AccountInfoScreen::_close()
{
    m_context.navigator->close(this);
}
