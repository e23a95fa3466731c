/*
 * Derives limits, usage, plan kind, expiry and the offered action from the profile object, and
 * words the notes on pending payments. Small private readers turn a null profile, a missing
 * section and a value of the wrong kind into "nothing", and the public functions put their
 * defaults on top. Plan kinds are tested in a fixed order, pro before premium, and `planAction`
 * builds on that. Nothing is stored between calls, and the present moment is always passed in.
 */
#include "PlanRules.h"

#include "NoteRecords.h"
#include "base/Palette.h"

#include <algorithm>
#include <cmath>

namespace plan {

namespace {

// One null result stands for no profile, no such section and a section that is no object, so
// callers need a single check. The pointer leads into the profile and is valid only as long as
// that is.
const Json* section(const Json* profile, const char* name)
{
    if (!profile)
        return nullptr;
    const Json* value = json::member(*profile, name);
    return value && value->is_object() ? value : nullptr;
}

// A lower-cased text member; empty when missing or of another kind.
QString lowerText(const Json* object, const char* key)
{
    return object ? json::text(*object, key).value_or(QString()).toLower() : QString();
}

// A number member (integer or real); nothing when missing or of another kind.
std::optional<double> number(const Json* object, const char* key)
{
    const Json* value = object ? json::member(*object, key) : nullptr;
    if (!value || !value->is_number())
        return std::nullopt;
    const double read = value->get<double>();
    // A value that is not finite counts as missing, so the caller's default applies.
    return std::isfinite(read) ? std::optional<double>(read) : std::nullopt;
}

// The clamp keeps the value in a range that qint64 can hold, as converting a double beyond it is
// undefined. Fractions are cut towards zero: 99.9 gives 99.
qint64 wholeNumberOr(const Json* object, const char* key, qint64 fallback)
{
    const std::optional<double> read = number(object, key);
    return read ? qint64(std::clamp(*read, -1e15, 1e15)) : fallback;
}

bool containsAny(const QString& text, std::initializer_list<const char*> parts)
{
    // Decoded as UTF-8 because the parts include letters outside ASCII, as in "işletme".
    return std::any_of(parts.begin(), parts.end(),
                       [&](const char* part) { return text.contains(QString::fromUtf8(part)); });
}

} // namespace

qint64 notesLimit(const Json* profile)
{
    return wholeNumberOr(section(profile, "plan"), "max_notes", defaultNotesLimit);
}

qint64 storageLimit(const Json* profile)
{
    return wholeNumberOr(section(profile, "plan"), "max_storage_mb", defaultStorageLimitMb);
}

bool hasFeature(const Json* profile, const QString& key)
{
    const Json* plan = section(profile, "plan");
    const Json* features = plan ? json::member(*plan, "features") : nullptr;
    if (!features || !features->is_array())
        return false;
    const std::string wanted = key.toStdString();
    return std::any_of(features->begin(), features->end(), [&](const Json& feature) {
        // The kind is tested first because get<std::string>() throws on an element that is no
        // string.
        return feature.is_string() && feature.get<std::string>() == wanted;
    });
}

bool hasUnlimitedNotes(const Json* profile)
{
    return hasFeature(profile, QStringLiteral("unlimited_notes"));
}

bool hasUnlimitedStorage(const Json* profile)
{
    return hasFeature(profile, QStringLiteral("unlimited_storage"));
}

bool isFreePlan(const Json* profile)
{
    const Json* plan = section(profile, "plan");
    const std::optional<QString> name = plan ? json::text(*plan, "name") : std::nullopt;
    // A null profile has no name either and so counts as free.
    return !name || name->toLower() == QLatin1String("free");
}

bool isProPlan(const Json* profile)
{
    if (!profile)
        return false;
    // Matches parts of words, so a plan named "Pro Plus" is pro. Either source is enough, and the
    // end date plays no role. "işletme" is looked for only in the plan's name.
    return containsAny(lowerText(section(profile, "plan"), "name"), {"pro", "işletme", "business"}) ||
           containsAny(lowerText(section(profile, "user"), "subscription_type"), {"pro", "business"});
}

std::optional<QDateTime> subscriptionEnd(const Json* profile)
{
    const Json* user = section(profile, "user");
    const std::optional<QString> text = user ? json::text(*user, "subscription_end_date") : std::nullopt;
    if (!text)
        return std::nullopt;
    const std::optional<notes::ServiceDateTime> read = notes::readDateTime(*text);
    return read ? std::optional<QDateTime>(read->moment) : std::nullopt;
}

bool isPremiumPlan(const Json* profile, const QDateTime& now)
{
    // Pro wins, so a name holding both "pro" and "premium" is not premium. The word "premium" does
    // not itself contain "pro", so the two tests do not collide.
    if (!profile || isProPlan(profile))
        return false;
    const Json* plan = section(profile, "plan");
    // A plan that calls itself premium counts as such whatever its end date, which is what lets
    // `planAction` offer a renewal after it has run out.
    if (lowerText(plan, "name").contains(QLatin1String("premium")) ||
        lowerText(plan, "type").contains(QLatin1String("premium")))
        return true;
    if (!lowerText(section(profile, "user"), "subscription_type").contains(QLatin1String("premium")))
        return false;
    // The user's subscription type alone is weaker evidence: it counts only with a readable end
    // date that is still ahead.
    const std::optional<QDateTime> end = subscriptionEnd(profile);
    return end && *end > now;
}

bool isPlanExpired(const Json* profile, const QDateTime& now)
{
    const std::optional<QDateTime> end = subscriptionEnd(profile);
    // No readable end date counts as expired. At the exact moment of the end the plan is not yet
    // expired.
    return !end || now > *end;
}

QString remainingTime(const Json* profile, const QDateTime& now)
{
    const std::optional<QDateTime> end = subscriptionEnd(profile);
    if (!end)
        return {};
    const qint64 left = now.msecsTo(*end);
    if (left < 0)
        return QStringLiteral("Süresi dolmuş");
    constexpr qint64 hour = 3600LL * 1000;
    // Hours are cut down, not rounded: 90 minutes left read "1 saat kaldı", and less than an hour
    // reads "0 saat kaldı".
    if (left < 24 * hour)
        return QStringLiteral("%1 saat kaldı").arg(left / hour);
    // Days are whole spans of 24 hours, so 47 hours left read "1 gün kaldı".
    return QStringLiteral("%1 gün kaldı").arg(left / (24 * hour));
}

int calculatePercentage(double used, double limit)
{
    // The negated test also catches a NaN limit, and with the limit above 0 the division below
    // cannot be by zero.
    if (!(limit > 0) || !std::isfinite(used))
        return 0;
    // 45 of 50 gives 90; 60 of 50 would give 120 and is held at 100; a negative use is held at 0.
    return int(std::clamp(std::round(used / limit * 100), 0.0, 100.0));
}

QColor progressColor(double used, double limit)
{
    // The thresholds see the rounded percentage: 179 of 200 is 89.5, becomes 90 and is already
    // red.
    const int percentage = calculatePercentage(used, limit);
    if (percentage >= 90)
        return palette::error;
    if (percentage >= 70)
        return palette::warning;
    return palette::success;
}

qint64 notesUsed(const Json* profile)
{
    return wholeNumberOr(section(profile, "statistics"), "total_notes", 0);
}

double storageUsedMb(const Json* profile)
{
    return number(section(profile, "plan"), "storage_used_mb").value_or(0.0);
}

QString notesUsageText(const Json* profile)
{
    // The feature outranks the number, so a `max_notes` sent along with it is not shown.
    if (hasUnlimitedNotes(profile))
        return QStringLiteral("Sınırsız not");
    return QStringLiteral("%1 / %2").arg(notesUsed(profile)).arg(notesLimit(profile));
}

QString storageUsageText(const Json* profile)
{
    // One decimal with a point in any locale: 12.46 gives "12.5 MB / ".
    const QString used = QString::number(storageUsedMb(profile), 'f', 1) + QStringLiteral(" MB / ");
    if (hasUnlimitedStorage(profile))
        return used + QStringLiteral("Sınırsız");
    return used + QString::number(storageLimit(profile)) + QStringLiteral(" MB");
}

Action planAction(const Json* profile, const QDateTime& now)
{
    if (isProPlan(profile))
        return Action::ProBox;
    // RenewPremium is reached only through the plan's own name or type, since the subscription
    // type needs an end date ahead. A premium plan without a readable end date counts as expired
    // and lands there too.
    if (isPremiumPlan(profile, now))
        return isPlanExpired(profile, now) ? Action::RenewPremium : Action::PremiumBox;
    return Action::Upgrade;
}

std::optional<QString> runningPaidPlan(const Json* profile)
{
    const Json* subscription = profile ? json::member(*profile, "subscription") : nullptr;
    // A missing status is unequal to "active" and so also ends here.
    if (!subscription || json::text(*subscription, "status") != QStringLiteral("active"))
        return std::nullopt;
    return json::text(*subscription, "plan_name");
}

bool isNeedlessPayment(const Json& payment, const std::optional<QString>& runningPlan)
{
    // `runningPlan` has to be tested first: two empty optionals compare equal, so a pending
    // payment without a plan name would otherwise match when no paid plan runs. The names must
    // agree to the letter.
    return runningPlan && json::text(payment, "status") == QStringLiteral("pending") &&
           json::text(payment, "plan_name") == runningPlan;
}

QString needlessPaymentText()
{
    return QStringLiteral("Planınız zaten etkin, bu ödeme artık gerekmiyor");
}

QString pendingPaymentsText(int pending, int needless)
{
    const QString waiting = QStringLiteral("%1 ödemeniz onay bekliyor").arg(pending);
    if (needless <= 0)
        return waiting;
    // Also covers a count above `pending`. With 2 and 2 the plural wording follows; with 3 pending
    // and 1 needless the last line adds "(1 tanesi ...)" instead.
    if (needless >= pending)
        return waiting + (pending == 1
                              ? QStringLiteral(": planınız zaten etkin, bu ödeme artık gerekmiyor")
                              : QStringLiteral(": planınız zaten etkin, bu ödemeler artık gerekmiyor"));
    return waiting +
           QStringLiteral(" (%1 tanesi zaten etkin olan planınız için, artık gerekmiyor)").arg(needless);
}

} // namespace plan
