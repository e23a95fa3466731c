#include "PlanChange.h"

namespace velmor::service::plans {

const char* const runningPlanMessage =
    "Ücretli planınız sürerken başka bir plana geçilemez. Planınız bittiğinde yeni planı seçebilirsiniz.";

Outcome change(Service& service, std::int64_t userId, const notes::Plan& plan)
{
    Database& db = service.db();
    const auto current = db.queryOne("SELECT u.plan_id, p.price, u.subscription_end_date FROM users u "
                                     "JOIN plans p ON p.id = u.plan_id WHERE u.id = ?",
                                     {userId});
    const bool paidRunning =
        current && current->real(1) > 0 && (current->isNull(2) || current->text(2) >= Service::now());
    if (paidRunning && current->integer(0) != plan.id)
        return Outcome::Refused;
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
