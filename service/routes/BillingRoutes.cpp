#include "NoteRecords.h"
#include "core/Router.h"
#include "core/Security.h"

#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <memory>
#include <sstream>

namespace velmor::service {

namespace {

// The test gateway declines every card payment whose billing telephone is this number, so that the
// failure path can be tried.
constexpr const char* declinedTestPhone = "05000000000";

std::int64_t settingFromEnvironment(const char* name, std::int64_t fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return (*end == '\0' && value >= 1) ? value : fallback;
}

// Payment requests carry no session, so anyone may send them: they are bounded per client address,
// and card payments (completed at once) per account. The settings are read once, at start.
struct PaymentLimits {
    // "off" stands for a service without a card gateway: card payments then fail with 503.
    bool cardGatewayOff = [] {
        const char* mode = std::getenv("VELMOR_CARD_GATEWAY");
        return mode && std::string(mode) == "off";
    }();
    RateLimit perClient{settingFromEnvironment("VELMOR_PAYMENTS_PER_CLIENT", 30),
                        settingFromEnvironment("VELMOR_PAYMENT_WINDOW_SECONDS", 600)};
    RateLimit cardsPerAccount{settingFromEnvironment("VELMOR_CARD_PAYMENTS_PER_ACCOUNT", 5), 3600};
};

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

// The telephone's digits, with a leading country code 90 read as the trunk prefix 0.
std::string phoneDigits(const std::string& phone)
{
    std::string digits;
    std::copy_if(phone.begin(), phone.end(), std::back_inserter(digits),
                 [](char c) { return c >= '0' && c <= '9'; });
    if (digits.size() == 12 && digits.rfind("90", 0) == 0)
        digits = "0" + digits.substr(2);
    return digits;
}

void startPaidPlan(Service& service, std::int64_t userId, const notes::Plan& plan)
{
    service.db().execute("UPDATE users SET plan_id = ?, subscription_start_date = ?, subscription_end_date = ? "
                         "WHERE id = ?",
                         {plan.id, Service::now(), Service::dateAfterDays(30), userId});
}

void refuse(httplib::Response& response, const std::string& message)
{
    http::send(response, 200, Json{{"success", false}, {"message", message}});
}

// The test-mode card gateway: the card body names no account, so its billing e-mail must be the
// account's address. The payment is completed at once and the plan starts, unless the billing
// telephone is the test number that the gateway declines.
void createCardPayment(Service& service, PaymentLimits& limits, const Json& body, const notes::Plan& plan,
                       httplib::Response& response)
{
    const std::string name = http::text(body, "billing_name", false);
    const std::string email = http::text(body, "billing_email", false);
    const std::string phone = http::text(body, "billing_phone", false);
    if (name.empty() || email.empty() || phone.empty())
        return refuse(response, "Ad, e-posta ve telefon gereklidir.");
    auto account = service.db().queryOne(
        "SELECT id FROM users WHERE email = ? COLLATE NOCASE AND is_active = 1 AND is_verified = 1",
        {email.substr(0, 254)});
    if (!account)
        return refuse(response, "Bu e-posta adresine ait bir hesap bulunamadı. Fatura e-postası olarak "
                                "hesabınızın e-posta adresini yazın.");
    const std::int64_t userId = account->integer(0);
    if (!limits.cardsPerAccount.take("account:" + std::to_string(userId)))
        throw HttpError{429, "Bu hesap için çok fazla kart ödemesi denendi. Lütfen bir saat sonra tekrar deneyin."};
    const bool declined = phoneDigits(phone) == declinedTestPhone;
    const std::string paymentId = "PAY-" + security::randomToken(8);

    Database::Lock lock(service.db(), true);
    service.db().execute("INSERT INTO payments (payment_id, user_id, plan_id, method, amount, status, billing_name, "
                         "billing_email, billing_phone, admin_notes, created_at, decided_at) "
                         "VALUES (?, ?, ?, 'paytr', ?, ?, ?, ?, ?, ?, ?, ?)",
                         {paymentId, userId, plan.id, plan.price, declined ? "rejected" : "approved",
                          name.substr(0, 200), email.substr(0, 254), phone.substr(0, 50),
                          declined ? SqlValue("Kart reddedildi (test kartı).") : SqlValue(nullptr), Service::now(),
                          Service::now()});
    if (!declined) {
        startPaidPlan(service, userId, plan);
        service.notify(userId, "Ödemeniz alındı", plan.name + " planınız 30 gün boyunca etkin.", "payment");
    }
    lock.commit();
    if (declined)
        return refuse(response, "Kart reddedildi. Ödeme numarası: " + paymentId + ".");
    http::ok(response, Json{{"payment_id", paymentId}, {"plan_name", plan.name}, {"amount", money(plan.price)}},
             "Ödeme tamamlandı (test modu). " + plan.name + " planınız etkin.");
}

// A bank transfer or a Bitcoin transfer waits, as a pending payment, for an administrator who sees
// the money arrive. An account keeps one pending payment per plan and method: asking again gives the
// same payment number, so repeated requests (anyone's) cannot pile up rows or bury the real one.
void createTransferPayment(Service& service, const Json& body, const std::string& method, const notes::Plan& plan,
                           httplib::Response& response)
{
    const bool bitcoin = method == "btc";
    const std::int64_t userId = http::requireInteger(body, "user_id");
    Database::Lock lock(service.db(), true);
    if (!service.db().queryOne("SELECT id FROM users WHERE id = ?", {userId}))
        throw HttpError{404, "Kullanıcı bulunamadı."};
    std::string paymentId;
    if (auto pending = service.db().queryOne("SELECT payment_id FROM payments WHERE user_id = ? AND plan_id = ? "
                                             "AND method = ? AND status = 'pending' ORDER BY id LIMIT 1",
                                             {userId, plan.id, method})) {
        paymentId = pending->text(0);
    } else {
        paymentId = "PAY-" + security::randomToken(8);
        service.db().execute(
            "INSERT INTO payments (payment_id, user_id, plan_id, method, amount, status, billing_name, "
            "billing_email, billing_phone, created_at) VALUES (?, ?, ?, ?, ?, 'pending', ?, ?, ?, ?)",
            {paymentId, userId, plan.id, method, plan.price, http::text(body, "billing_name", false).substr(0, 200),
             http::text(body, "billing_email", false).substr(0, 254),
             http::text(body, "billing_phone", false).substr(0, 50), Service::now()});
        service.notify(userId, "Ödemeniz alındı",
                       plan.name + (bitcoin ? " planı için Bitcoin ödemeniz onay bekliyor."
                                            : " planı için havale bildiriminiz onay bekliyor."),
                       "payment");
    }
    lock.commit();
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

void createPayment(Service& service, PaymentLimits& limits, const httplib::Request& request,
                   httplib::Response& response)
{
    if (!limits.perClient.take("client:" + request.remote_addr))
        throw HttpError{429, "Çok fazla ödeme isteği. Lütfen biraz sonra tekrar deneyin."};
    const Json body = http::body(request);
    const std::string method = http::text(body, "payment_method");
    const notes::Plan plan = notes::planById(service, http::requireInteger(body, "plan_id"));
    if (plan.price <= 0)
        throw HttpError{400, "Ücretsiz plan için ödeme gerekmez."};
    if (method == "paytr") {
        if (limits.cardGatewayOff)
            throw HttpError{503, "Kart ile ödeme şu anda kullanılamıyor. Lütfen Havale/EFT ile ödeyin."};
        return createCardPayment(service, limits, body, plan, response);
    }
    if (method != "iban" && method != "btc")
        throw HttpError{400, "Bilinmeyen ödeme yöntemi."};
    createTransferPayment(service, body, method, plan, response);
}

Json paymentJson(const Row& row)
{
    // payment_id, plan name, amount, status, created_at, method (then admin_notes for a status)
    return Json{{"payment_id", row.text(0)},
                {"plan_name", row.text(1)},
                {"amount", row.real(2)},
                {"status", row.text(3)},
                {"status_text", statusText(row.text(3))},
                {"created_at", row.text(4)},
                {"payment_method", row.text(5)}};
}

} // namespace

void registerBillingRoutes(Router& routes, Service& service)
{
    const std::string api = apiPrefix;
    auto limits = std::make_shared<PaymentLimits>();
    routes.Get(api + "/plans", [&](const httplib::Request&, httplib::Response& rs) {
        Json list = Json::array();
        for (const notes::Plan& plan : notes::allPlans(service))
            list.push_back(planJson(plan));
        http::ok(rs, Json{{"plans", list}});
    });
    routes.Post(api + "/payment/create", [&service, limits](const httplib::Request& rq, httplib::Response& rs) {
        createPayment(service, *limits, rq, rs);
    });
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
        // Payments that still wait come first, so that no number of decided ones hides them.
        Json list = Json::array();
        for (const Row& row : service.db().query(
                 "SELECT p.payment_id, pl.name, p.amount, p.status, p.created_at, p.method FROM payments p "
                 "JOIN plans pl ON pl.id = p.plan_id WHERE p.user_id = ? "
                 "ORDER BY p.status = 'pending' DESC, p.id DESC LIMIT 50",
                 {std::stoll(userText)}))
            list.push_back(paymentJson(row));
        http::ok(rs, Json{{"payments", list}});
    });
    routes.Get(R"(/api/mobile/payment/status/(PAY-[0-9a-f]{16}))", [&](const httplib::Request& rq, httplib::Response& rs) {
        auto row = service.db().queryOne("SELECT p.payment_id, pl.name, p.amount, p.status, p.created_at, p.method, p.admin_notes "
                                         "FROM payments p JOIN plans pl ON pl.id = p.plan_id WHERE p.payment_id = ?",
                                         {std::string(rq.matches[1])});
        if (!row)
            throw HttpError{404, "Ödeme bulunamadı."};
        const std::string status = row->text(3);
        Json data = paymentJson(*row);
        data["admin_notes"] = row->isNull(6) ? Json(nullptr) : Json(row->text(6));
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
        startPaidPlan(service, userId, plan);
        service.notify(userId, "Ödemeniz onaylandı", plan.name + " planınız 30 gün boyunca etkin.", "payment");
    } else {
        service.notify(userId, "Ödemeniz reddedildi",
                       plan.name + " planı için ödemeniz onaylanmadı." + (note.empty() ? "" : " Not: " + note), "payment");
    }
    lock.commit();
    return true;
}

} // namespace velmor::service
