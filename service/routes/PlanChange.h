#pragma once

#include "NoteRecords.h"

#include <optional>
#include <string>

namespace velmor::service::plans {

enum class Outcome { Started, Extended, Refused };

// Whether a plan of this price that ends at `endDate` ("YYYY-MM-DD HH:MM:SS"; none for a plan
// without an end) is a paid plan that still runs.
bool paidPlanRuns(double price, const std::optional<std::string>& endDate);

// The one rule for every change of an account's plan (a card payment, the choice of the free plan,
// an approved transfer): a paid plan that still runs is never replaced by another plan, since
// somebody paid for it and nobody may take it away or swap it; the same plan again runs on from
// its end date, so that no paid day is lost; otherwise the plan starts today (a paid one for 30
// days). Runs in the caller's transaction.
Outcome change(Service& service, std::int64_t userId, const notes::Plan& plan);

// The answer to a refused change.
extern const char* const runningPlanMessage;

// What the account's owner is told of a paid plan that started or was extended: "Premium planınız
// 30 gün boyunca etkin." or "... 30 gün uzatıldı.".
std::string paidPlanText(const notes::Plan& plan, Outcome outcome);

} // namespace velmor::service::plans
