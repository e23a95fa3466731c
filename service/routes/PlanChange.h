#pragma once

#include "NoteRecords.h"

namespace velmor::service::plans {

enum class Outcome { Started, Extended, Refused };

// The one rule for every change of an account's plan (a card payment, the choice of the free plan,
// an approved transfer): a paid plan that still runs is never replaced by another plan, since
// somebody paid for it and nobody may take it away or swap it; the same plan again runs on from
// its end date, so that no paid day is lost; otherwise the plan starts today (a paid one for 30
// days). Runs in the caller's transaction.
Outcome change(Service& service, std::int64_t userId, const notes::Plan& plan);

// The answer to a refused change.
extern const char* const runningPlanMessage;

} // namespace velmor::service::plans
