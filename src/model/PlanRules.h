#pragma once

#include "api/Json.h"

#include <QColor>
#include <QDateTime>
#include <QString>

// The rules over the profile answer's `data` object: limits, features, plan kind, expiry, remaining
// time and usage. Each takes the object (nullptr when no profile has been loaded) and answers from
// the defaults when a key is missing or of another kind, so a partial answer never breaks a screen.
namespace plan {

inline constexpr qint64 defaultNotesLimit = 50;
inline constexpr qint64 defaultStorageLimitMb = 50;

// `plan.max_notes`; 50 when missing.
qint64 notesLimit(const Json* profile);
// `plan.max_storage_mb`; 50 when missing.
qint64 storageLimit(const Json* profile);
// True when `plan.features` is a list holding `key` exactly.
bool hasFeature(const Json* profile, const QString& key);
bool hasUnlimitedNotes(const Json* profile);
bool hasUnlimitedStorage(const Json* profile);

// The free plan's badge: `plan.name` is "free" in any letter case, or there is no name.
bool isFreePlan(const Json* profile);
bool isProPlan(const Json* profile);
bool isPremiumPlan(const Json* profile, const QDateTime& now);
bool isPlanExpired(const Json* profile, const QDateTime& now);
// "3 gün kaldı", "5 saat kaldı", "Süresi dolmuş", or empty when there is no readable end date.
QString remainingTime(const Json* profile, const QDateTime& now);

// used / limit as a whole percentage (halves away from zero) in 0..100; 0 for a limit of 0 or below.
int calculatePercentage(double used, double limit);
// Red from 90 %, amber from 70 %, green below.
QColor progressColor(double used, double limit);

// `statistics.total_notes`; 0 when missing.
qint64 notesUsed(const Json* profile);
// `plan.storage_used_mb`; 0 when missing.
double storageUsedMb(const Json* profile);

// "12 / 50" or "Sınırsız not"; "12.5 MB / 100 MB" or "12.5 MB / Sınırsız".
QString notesUsageText(const Json* profile);
QString storageUsageText(const Json* profile);

// The plan action area, decided in this order.
enum class Action { ProBox, RenewPremium, PremiumBox, Upgrade };
Action planAction(const Json* profile, const QDateTime& now);

// The name of the paid plan that runs now (`subscription.status` "active"); nothing otherwise.
std::optional<QString> runningPaidPlan(const Json* profile);
// A pending payment for the paid plan that already runs: its approval would buy nothing new.
bool isNeedlessPayment(const Json& payment, const std::optional<QString>& runningPlan);
// What a list of payments says of such a payment.
QString needlessPaymentText();
// "2 ödemeniz onay bekliyor", saying how many of them are for the plan that already runs and so no
// longer needed.
QString pendingPaymentsText(int pending, int needless);

// `user.subscription_end_date` read as a moment; nothing when missing or unreadable.
std::optional<QDateTime> subscriptionEnd(const Json* profile);

} // namespace plan
