#include "NoteRecords.h"
#include "PasswordAttempt.h"
#include "PlanChange.h"
#include "core/Router.h"
#include "core/Security.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <memory>
#include <sstream>

namespace velmor::service {

namespace {

// The test gateway declines every card payment whose billing telephone is this number, so that the
// failure path can be tried.
constexpr const char* declinedTestPhone = "05000000000";

// Payment requests carry no session, so anyone may send them: they are bounded per client address,
// and card payments (which act at once) per billing address and client address, and per client
// address over all billing addresses, as password checks are: a stranger spends only their own
// tries, never the owner's.
struct PaymentLimits {
    explicit PaymentLimits(const Settings& settings)
        : cardGatewayOff(settings.cardGatewayOff),
          perClient(settings.paymentsPerClient, settings.paymentWindowSeconds),
          cardsPerAddressAndClient(settings.cardPaymentsPerAccount, 3600),
          cardsPerClient(settings.cardPaymentsPerClient, 3600)
    {
    }
    // A service without a card gateway: card payments then fail with 503.
    bool cardGatewayOff;
    RateLimit perClient;
    RateLimit cardsPerAddressAndClient;
    RateLimit cardsPerClient;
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

void refuse(httplib::Response& response, const std::string& message)
{
    http::send(response, 200, Json{{"success", false}, {"message", message}});
}

// An e-mail address as the limits count it: letter case aside, as the account lookup reads it.
std::string addressKey(std::string email)
{
    std::transform(email.begin(), email.end(), email.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return email.substr(0, 254);
}

// Counts a card payment against its billing address from this client and against the client;
// 429 when one of them is spent. Known and unknown addresses are counted alike.
void takeCardAttempt(PaymentLimits& limits, const httplib::Request& request, const std::string& email)
{
    const std::string client = limits::clientKey(request);
    const std::string fromClient = "card:" + addressKey(email) + '\n' + client;
    if (!limits.cardsPerAddressAndClient.take(fromClient))
        throw HttpError{
            429, "Bu hesap için çok fazla kart ödemesi denendi. Lütfen bir saat sonra tekrar deneyin."};
    if (!limits.cardsPerClient.take(client)) {
        limits.cardsPerAddressAndClient.giveBack(fromClient);
        throw HttpError{429, "Çok fazla kart ödemesi denendi. Lütfen bir saat sonra tekrar deneyin."};
    }
}

// The test-mode card gateway. The card body names no account and carries no session, so the
// billing e-mail names the account, and the payment acts only when this client address has proven
// that account (signed in to it, registered or verified it): a stranger who knows only the address
// gets the answer of an address without an account, word for word and after the same work, and
// changes, records and reveals nothing. For the owner the payment is completed at once under the
// plan rule, unless the billing telephone is the test number that the gateway declines.
void createCardPayment(Service& service, PaymentLimits& limits, const httplib::Request& request,
                       const Json& body, const notes::Plan& plan, httplib::Response& response)
{
    const std::string name = http::text(body, "billing_name", false);
    const std::string email = http::text(body, "billing_email", false);
    const std::string phone = http::text(body, "billing_phone", false);
    if (name.empty() || email.empty() || phone.empty())
        return refuse(response, "Ad, e-posta ve telefon gereklidir.");
    takeCardAttempt(limits, request, email);
    auto account = service.db().queryOne(
        "SELECT u.id FROM users u JOIN account_clients c ON c.user_id = u.id AND c.client = ? AND "
        "c.proven_at > ? "
        "WHERE u.email = ? COLLATE NOCASE AND u.is_active = 1 AND u.is_verified = 1",
        {request.remote_addr, static_cast<std::int64_t>(std::time(nullptr)) - Service::provenClientSeconds,
         email.substr(0, 254)});
    if (!account)
        return refuse(response,
                      "Bu e-posta adresine ait, bu cihazdan giriş yapılmış bir hesap bulunamadı. Fatura "
                      "e-postası olarak hesabınızın e-posta adresini yazın ve ödemeyi hesabınıza giriş "
                      "yaptığınız cihazdan yapın.");
    const std::int64_t userId = account->integer(0);
    const bool declined = phoneDigits(phone) == declinedTestPhone;
    const std::string paymentId = "PAY-" + security::randomToken(8);

    Database::Lock lock(service.db(), true);
    plans::Outcome outcome = plans::Outcome::Refused;
    if (!declined) {
        // A plan that cannot start is not charged.
        outcome = plans::change(service, userId, plan);
        if (outcome == plans::Outcome::Refused)
            return refuse(response, plans::runningPlanMessage);
    }
    service.db().execute("INSERT INTO payments (payment_id, user_id, plan_id, method, amount, status, billing_name, "
                         "billing_email, billing_phone, admin_notes, created_at, decided_at) "
                         "VALUES (?, ?, ?, 'paytr', ?, ?, ?, ?, ?, ?, ?, ?)",
                         {paymentId, userId, plan.id, plan.price, declined ? "rejected" : "approved",
                          name.substr(0, 200), email.substr(0, 254), phone.substr(0, 50),
                          declined ? SqlValue("Kart reddedildi (test kartı).") : SqlValue(nullptr), Service::now(),
                          Service::now()});
    if (declined) {
        const Json refusal{{"success", false},
                           {"message", "Kart reddedildi. Ödeme numarası: " + paymentId + "."}};
        service.idempotencyKeys().keep(userId, 200, http::jsonType,
                                       refusal.dump(-1, ' ', false, Json::error_handler_t::replace));
        lock.commit();
        return http::send(response, 200, refusal);
    }
    const bool extended = outcome == plans::Outcome::Extended;
    service.notify(userId, "Ödemeniz alındı", plans::paidPlanText(plan, outcome), "payment");
    const Json data{{"payment_id", paymentId}, {"plan_name", plan.name}, {"amount", money(plan.price)}};
    const std::string message = "Ödeme tamamlandı (test modu). " + plan.name +
                                (extended ? " planınız 30 gün uzatıldı." : " planınız etkin.");
    service.keepAnswer(userId, data, message);
    lock.commit();
    http::ok(response, data, message);
}

// A bank transfer or a Bitcoin transfer waits, as a pending payment, for an administrator who sees
// the money arrive. An account keeps one pending payment per plan and method: asking again gives the
// same payment number, so repeated requests (anyone's) cannot pile up rows or bury the real one.
void createTransferPayment(Service& service, const Json& body, const std::string& method, const notes::Plan& plan,
                           httplib::Response& response)
{
    const bool bitcoin = method == "btc";
    // Every field is read before the account is looked at: a body of the wrong shape is refused
    // alike, whether or not a payment already waits.
    const std::int64_t userId = http::requireInteger(body, "user_id");
    const std::string billingName = http::text(body, "billing_name", false).substr(0, 200);
    const std::string billingEmail = http::text(body, "billing_email", false).substr(0, 254);
    const std::string billingPhone = http::text(body, "billing_phone", false).substr(0, 50);
    Database::Lock lock(service.db(), true);
    if (!service.db().queryOne("SELECT id FROM users WHERE id = ?", {userId}))
        throw HttpError{404, "Kullanıcı bulunamadı."};
    std::string paymentId;
    bool created = false;
    if (auto pending = service.db().queryOne("SELECT payment_id FROM payments WHERE user_id = ? AND plan_id = ? "
                                             "AND method = ? AND status = 'pending' ORDER BY id LIMIT 1",
                                             {userId, plan.id, method})) {
        paymentId = pending->text(0);
    } else {
        paymentId = "PAY-" + security::randomToken(8);
        created = true;
        service.db().execute(
            "INSERT INTO payments (payment_id, user_id, plan_id, method, amount, status, billing_name, "
            "billing_email, billing_phone, created_at) VALUES (?, ?, ?, ?, ?, 'pending', ?, ?, ?, ?)",
            {paymentId, userId, plan.id, method, plan.price, billingName, billingEmail, billingPhone,
             Service::now()});
        service.notify(userId, "Ödemeniz alındı",
                       plan.name + (bitcoin ? " planı için Bitcoin ödemeniz onay bekliyor."
                                            : " planı için havale bildiriminiz onay bekliyor."),
                       "payment");
    }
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
    const std::string message = "Ödeme kaydı oluşturuldu.";
    // Asking again for a payment that waits changes nothing: it is answered anew, not kept.
    if (created)
        service.keepAnswer(userId, data, message);
    lock.commit();
    http::ok(response, data, message);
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
        return createCardPayment(service, limits, request, body, plan, response);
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
    auto limits = std::make_shared<PaymentLimits>(service.settings());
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

std::string decidePayment(Service& service, const std::string& paymentId, bool approve,
                          const std::string& note)
{
    Database::Lock lock(service.db(), true);
    auto row = service.db().queryOne("SELECT user_id, plan_id FROM payments WHERE payment_id = ? AND status = 'pending'",
                                     {paymentId});
    if (!row)
        return "No pending payment " + paymentId;
    const std::int64_t userId = row->integer(0);
    const notes::Plan plan = notes::planById(service, row->integer(1));
    service.db().execute("UPDATE payments SET status = ?, admin_notes = ?, decided_at = ? WHERE payment_id = ?",
                         {approve ? "approved" : "rejected", note.empty() ? SqlValue(nullptr) : SqlValue(note),
                          Service::now(), paymentId});
    if (approve) {
        const plans::Outcome outcome = plans::change(service, userId, plan);
        if (outcome == plans::Outcome::Refused)
            return "Payment " + paymentId +
                   " is for another plan than the paid plan that still runs on its "
                   "account; reject it, or approve it once that plan has ended";
        service.notify(userId, "Ödemeniz onaylandı", plans::paidPlanText(plan, outcome), "payment");
    } else {
        service.notify(userId, "Ödemeniz reddedildi",
                       plan.name + " planı için ödemeniz onaylanmadı." + (note.empty() ? "" : " Not: " + note), "payment");
    }
    lock.commit();
    return {};
}

} // namespace velmor::service
