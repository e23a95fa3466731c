/*
 * Decides what a plan purchase or choice does to a user's row. change() reads the current plan,
 * lets paidPlanRuns() judge it, then refuses, moves the end date or writes a new period; its
 * Outcome picks the wording in paidPlanText().
 */
#include "PlanChange.h"

namespace velmor::service::plans {

const char* const runningPlanMessage =
    "Ücretli planınız sürerken başka bir plana geçilemez. Planınız bittiğinde yeni planı seçebilirsiniz.";

bool paidPlanRuns(double price, const std::optional<std::string>& endDate)
{
    // The comparison is plain text order, which equals time order because the year comes first and
    // the fields have fixed width. An end date equal to now still counts as running, and a paid
    // plan without an end date keeps running.
    return price > 0 && (!endDate || *endDate >= Service::now());
}

std::string paidPlanText(const notes::Plan& plan, Outcome outcome)
{
    return plan.name +
           (outcome == Outcome::Extended ? " planınız 30 gün uzatıldı." : " planınız 30 gün boyunca etkin.");
}

Outcome change(Service& service, std::int64_t userId, const notes::Plan& plan)
{
    Database& db = service.db();
    const auto current = db.queryOne("SELECT u.plan_id, p.price, u.subscription_end_date FROM users u "
                                     "JOIN plans p ON p.id = u.plan_id WHERE u.id = ?",
                                     {userId});
    const bool paidRunning = current && paidPlanRuns(current->real(1), current->optionalText(2));
    if (paidRunning && current->integer(0) != plan.id)
        return Outcome::Refused;
    // Past the refusal above, a running paid plan here is the same as the requested one.
    if (paidRunning) {
        // Dates are written as "YYYY-MM-DD HH:MM:SS", which SQLite's date functions read as they are.
        db.execute("UPDATE users SET subscription_end_date = datetime(subscription_end_date, '+30 days') "
                   "WHERE id = ? AND subscription_end_date IS NOT NULL",
                   {userId});
        return Outcome::Extended;
    }
    db.execute(
        "UPDATE users SET plan_id = ?, subscription_start_date = ?, subscription_end_date = ? WHERE id = ?",
        {plan.id, Service::now(), plan.price > 0 ? SqlValue(Service::dateAfterDays(30)) : SqlValue(nullptr),
         userId});
    return Outcome::Started;
}

} // namespace velmor::service::plans
