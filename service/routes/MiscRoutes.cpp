#include "NoteRecords.h"
#include "core/Router.h"
#include "core/Security.h"
#include "core/TextTools.h"

#include <httplib.h>

#include <iomanip>
#include <sstream>

namespace velmor::service {

namespace {

constexpr std::size_t maxAiContentBytes = 200 * 1024;

// The HTML body of an AI request's `content`, for a signed-in user. Empty, overlong, non-text and
// markup-only bodies are refused with 400 before any work is done.
std::string aiContent(const httplib::Request& request)
{
    const Json body = http::body(request);
    const std::string content = http::text(body, "content");
    if (content.size() > maxAiContentBytes)
        throw HttpError{400, "Metin çok uzun: en fazla 200 KB işlenebilir."};
    if (!text::isValidUtf8(content))
        throw HttpError{400, "Metin geçerli UTF-8 değil."};
    if (text::plainText(content).empty())
        throw HttpError{400, "Metin boş."};
    return content;
}

// Runs an AI helper for a user whose plan includes it. Other plans get an ordinary answer whose message
// names the plans that do, so the app can show why.
template <typename Helper>
void answerAi(Service& service, const httplib::Request& request, httplib::Response& response, Helper&& helper)
{
    const User user = service.requireUser(request);
    const std::string content = aiContent(request);
    if (!notes::planById(service, user.planId).aiEnabled) {
        std::string names;
        for (const notes::Plan& plan : notes::allPlans(service)) {
            if (plan.aiEnabled)
                names += (names.empty() ? "" : ", ") + plan.name;
        }
        // "limit" in the text makes the app show it as a warning rather than as a failure.
        const std::string message = names.empty()
                                        ? "AI özellikleri şu anda hiçbir planın limitlerine dahil değil."
                                        : "AI özellikleri planınızın limitlerine dahil değil; " + names +
                                              " planlarında kullanılabilir.";
        http::send(response, 200, Json{{"success", false}, {"message", message}});
        return;
    }
    helper(content);
}

Json notificationJson(const Row& row)
{
    return Json{{"id", row.integer(0)},      {"title", row.text(1)},          {"message", row.text(2)},
                {"type", row.text(3)},       {"is_read", row.integer(4) != 0}, {"created_at", row.text(5)}};
}

std::string money(double amount)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision(2) << amount;
    return out.str();
}

Json planJson(const notes::Plan& plan)
{
    Json json = Json::object();
    json["id"] = plan.id;
    json["name"] = plan.name;
    json["price"] = plan.price;
    json["features"] = plan.features;
    json["is_recommended"] = plan.recommended ? 1 : 0;
    json["max_notes"] = plan.maxNotes;
    json["max_storage_mb"] = plan.maxStorageMb;
    json["max_file_size"] = plan.maxFileSize;
    json["max_files"] = plan.maxFiles;
    return json;
}

std::string statusText(const std::string& status)
{
    if (status == "pending") return "Onay bekliyor";
    if (status == "approved") return "Onaylandı";
    if (status == "rejected") return "Reddedildi";
    return status;
}

std::string setting(Service& service, const std::string& key)
{
    auto row = service.db().queryOne("SELECT value FROM settings WHERE key = ?", {key});
    return row ? row->text(0) : std::string();
}

void createPayment(Service& service, const httplib::Request& request, httplib::Response& response)
{
    const Json body = http::body(request);
    const std::string method = http::text(body, "payment_method");
    const notes::Plan plan = notes::planById(service, http::requireInteger(body, "plan_id"));
    if (plan.price <= 0)
        throw HttpError{400, "Ücretsiz plan için ödeme gerekmez."};
    if (method == "paytr") {
        // No card gateway is reachable from here; say so rather than pretend the card was charged.
        throw HttpError{503, "Kart ile ödeme şu anda kullanılamıyor. Lütfen Havale/EFT ile ödeyin."};
    }
    // A bank transfer and a Bitcoin transfer both wait, as pending payments, for an administrator
    // who sees the money arrive.
    if (method != "iban" && method != "btc")
        throw HttpError{400, "Bilinmeyen ödeme yöntemi."};
    const bool bitcoin = method == "btc";
    const std::int64_t userId = http::requireInteger(body, "user_id");
    if (!service.db().queryOne("SELECT id FROM users WHERE id = ?", {userId}))
        throw HttpError{404, "Kullanıcı bulunamadı."};
    const std::string name = http::text(body, "billing_name", false).substr(0, 200);
    const std::string paymentId = "PAY-" + security::randomToken(8);
    service.db().execute("INSERT INTO payments (payment_id, user_id, plan_id, method, amount, status, billing_name, "
                         "billing_email, billing_phone, created_at) VALUES (?, ?, ?, ?, ?, 'pending', ?, ?, ?, ?)",
                         {paymentId, userId, plan.id, method, plan.price, name,
                          http::text(body, "billing_email", false).substr(0, 200),
                          http::text(body, "billing_phone", false).substr(0, 50), Service::now()});
    service.notify(userId, "Ödemeniz alındı",
                   plan.name + (bitcoin ? " planı için Bitcoin ödemeniz onay bekliyor."
                                        : " planı için havale bildiriminiz onay bekliyor."),
                   "payment");
    Json data = Json::object();
    data["payment_id"] = paymentId;
    if (!bitcoin) {
        data["iban"] = setting(service, "iban_number");
        data["bank_name"] = setting(service, "bank_name");
        data["account_holder"] = setting(service, "account_holder");
    }
    data["amount"] = money(plan.price);
    data["payment_instructions"] =
        bitcoin ? "Ödeme numaranız " + paymentId +
                      ". Transfer onaylandığında planınız etkinleşir; sorularınızda bu numarayı belirtin."
                : "Açıklama kısmına " + paymentId +
                      " yazarak ödemeyi yapın. Ödemeniz onaylandığında planınız etkinleşir.";
    http::ok(response, data, "Ödeme kaydı oluşturuldu.");
}

Json paymentJson(const Row& row)
{
    // payment_id, plan name, amount, status, created_at, admin_notes
    return Json{{"payment_id", row.text(0)}, {"plan_name", row.text(1)}, {"amount", row.real(2)},
                {"status", row.text(3)},     {"status_text", statusText(row.text(3))}, {"created_at", row.text(4)}};
}

} // namespace

void registerAiRoutes(Router& routes, Service& service)
{
    const std::string api = apiPrefix;
    routes.Post(api + "/ai/suggest-tags", [&](const httplib::Request& rq, httplib::Response& rs) {
        answerAi(service, rq, rs, [&](const std::string& content) {
            http::ok(rs, Json{{"tags", text::suggestTags(content, 5)}}, "Etiket önerileri hazır.");
        });
    });
    routes.Post(api + "/ai/generate-summary", [&](const httplib::Request& rq, httplib::Response& rs) {
        answerAi(service, rq, rs, [&](const std::string& content) {
            http::ok(rs, Json{{"summary", text::summarize(content)}}, "Özet hazır.");
        });
    });
}

void registerNotificationRoutes(Router& routes, Service& service)
{
    const std::string api = apiPrefix;
    routes.Get(api + "/notifications", [&](const httplib::Request& rq, httplib::Response& rs) {
        const User user = service.requireUser(rq);
        Json list = Json::array();
        for (const Row& row : service.db().query("SELECT id, title, message, type, is_read, created_at FROM notifications "
                                                 "WHERE user_id = ? ORDER BY id DESC LIMIT 100",
                                                 {user.id}))
            list.push_back(notificationJson(row));
        const std::int64_t unread =
            service.db().queryOne("SELECT COUNT(*) FROM notifications WHERE user_id = ? AND is_read = 0", {user.id})->integer(0);
        http::ok(rs, Json{{"notifications", list}, {"unread_count", unread}});
    });
    routes.Put(api + R"(/notifications/(\d+)/read)", [&](const httplib::Request& rq, httplib::Response& rs) {
        const User user = service.requireUser(rq);
        if (service.db().execute("UPDATE notifications SET is_read = 1 WHERE id = ? AND user_id = ?",
                                 {http::pathId(rq), user.id}) == 0)
            throw HttpError{404, "Bildirim bulunamadı."};
        http::ok(rs, Json::object(), "Bildirim okundu.");
    });
    routes.Put(api + "/notifications/read-all", [&](const httplib::Request& rq, httplib::Response& rs) {
        const User user = service.requireUser(rq);
        service.db().execute("UPDATE notifications SET is_read = 1 WHERE user_id = ?", {user.id});
        http::ok(rs, Json::object(), "Tüm bildirimler okundu.");
    });
    routes.Post(api + "/notifications/test", [&](const httplib::Request& rq, httplib::Response& rs) {
        const User user = service.requireUser(rq);
        service.notify(user.id, "Test bildirimi", "Bu bir test bildirimidir. Bildirimleriniz çalışıyor!", "test");
        http::ok(rs, Json::object(), "Test bildirimi gönderildi.");
    });
}

void registerBillingRoutes(Router& routes, Service& service)
{
    const std::string api = apiPrefix;
    routes.Get(api + "/plans", [&](const httplib::Request&, httplib::Response& rs) {
        Json list = Json::array();
        for (const notes::Plan& plan : notes::allPlans(service))
            list.push_back(planJson(plan));
        http::ok(rs, Json{{"plans", list}});
    });
    routes.Post(api + "/payment/create", [&](const httplib::Request& rq, httplib::Response& rs) { createPayment(service, rq, rs); });
    routes.Post("/admin/api.php", [&](const httplib::Request& rq, httplib::Response& rs) {
        const Json body = http::body(rq);
        if (http::text(body, "action") != "get_iban_settings")
            throw HttpError{400, "Bilinmeyen işlem."};
        http::send(rs, 200, Json{{"success", true},
                                 {"settings", Json{{"bank_name", setting(service, "bank_name")},
                                                   {"iban_number", setting(service, "iban_number")},
                                                   {"account_holder", setting(service, "account_holder")}}}});
    });
    routes.Get("/api/mobile/payment/pending", [&](const httplib::Request& rq, httplib::Response& rs) {
        const std::string userText = rq.get_param_value("user_id");
        if (userText.size() > 15 || !http::isDigits(userText))
            throw HttpError{400, "user_id gerekli."};
        Json list = Json::array();
        for (const Row& row : service.db().query(
                 "SELECT p.payment_id, pl.name, p.amount, p.status, p.created_at FROM payments p "
                 "JOIN plans pl ON pl.id = p.plan_id WHERE p.user_id = ? ORDER BY p.id DESC LIMIT 50",
                 {std::stoll(userText)}))
            list.push_back(paymentJson(row));
        http::ok(rs, Json{{"payments", list}});
    });
    routes.Get(R"(/api/mobile/payment/status/(PAY-[0-9a-f]{16}))", [&](const httplib::Request& rq, httplib::Response& rs) {
        auto row = service.db().queryOne("SELECT p.payment_id, pl.name, p.amount, p.status, p.created_at, p.admin_notes "
                                         "FROM payments p JOIN plans pl ON pl.id = p.plan_id WHERE p.payment_id = ?",
                                         {std::string(rq.matches[1])});
        if (!row)
            throw HttpError{404, "Ödeme bulunamadı."};
        const std::string status = row->text(3);
        Json data = paymentJson(*row);
        data["admin_notes"] = row->isNull(5) ? Json(nullptr) : Json(row->text(5));
        data["message"] = status == "pending"    ? "Ödemeniz inceleniyor."
                          : status == "approved" ? "Ödemeniz onaylandı, planınız etkin."
                                                 : "Ödemeniz onaylanmadı.";
        http::ok(rs, data);
    });
}

bool decidePayment(Service& service, const std::string& paymentId, bool approve, const std::string& note)
{
    Database::Lock lock(service.db(), true);
    auto row = service.db().queryOne("SELECT user_id, plan_id FROM payments WHERE payment_id = ? AND status = 'pending'",
                                     {paymentId});
    if (!row)
        return false;
    const std::int64_t userId = row->integer(0);
    const notes::Plan plan = notes::planById(service, row->integer(1));
    service.db().execute("UPDATE payments SET status = ?, admin_notes = ?, decided_at = ? WHERE payment_id = ?",
                         {approve ? "approved" : "rejected", note.empty() ? SqlValue(nullptr) : SqlValue(note),
                          Service::now(), paymentId});
    if (approve) {
        service.db().execute("UPDATE users SET plan_id = ?, subscription_start_date = ?, subscription_end_date = ? "
                             "WHERE id = ?",
                             {plan.id, Service::now(), Service::dateAfterDays(30), userId});
        service.notify(userId, "Ödemeniz onaylandı", plan.name + " planınız 30 gün boyunca etkin.", "payment");
    } else {
        service.notify(userId, "Ödemeniz reddedildi",
                       plan.name + " planı için ödemeniz onaylanmadı." + (note.empty() ? "" : " Not: " + note), "payment");
    }
    lock.commit();
    return true;
}

} // namespace velmor::service
