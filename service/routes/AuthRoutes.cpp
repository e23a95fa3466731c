#include "NoteRecords.h"
#include "PasswordAttempt.h"
#include "PlanChange.h"
#include "core/Router.h"
#include "core/Security.h"
#include "core/TextTools.h"

#include <httplib.h>

#include <algorithm>
#include <ctime>

namespace velmor::service {

namespace {

using limits::maxPasswordBytes;

struct Account {
    std::int64_t id;
    std::string username;
    std::string email;
    std::string passwordHash;
    bool verified;
    bool active;
};

std::optional<Account> findAccount(Service& service, const std::string& username)
{
    auto row = service.db().queryOne(
        "SELECT id, username, email, password_hash, is_verified, is_active FROM users WHERE username = ?", {username});
    if (!row)
        return std::nullopt;
    return Account{row->integer(0), row->text(1), row->text(2), row->text(3), row->integer(4) != 0, row->integer(5) != 0};
}

// User names: 3 to 30 letters, digits, dots, hyphens and underscores.
bool validUsername(const std::string& name)
{
    return name.size() >= 3 && name.size() <= 30 && std::all_of(name.begin(), name.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.' || c == '-';
           });
}

// An address of at most 254 bytes: one "@" after 1 to 64 characters, a domain with a dot that has
// something before it and at least two characters after it, no spaces or control characters.
bool validEmail(const std::string& email)
{
    if (email.size() > 254)
        return false;
    const std::size_t at = email.find('@');
    if (at == std::string::npos || at == 0 || at > 64 || email.find('@', at + 1) != std::string::npos)
        return false;
    if (std::any_of(email.begin(), email.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u <= 0x20 || u == 0x7f;
        }))
        return false;
    const std::size_t dot = email.rfind('.');
    return dot != std::string::npos && dot > at + 1 && email.size() - dot - 1 >= 2;
}

// The account for a user name and password, or 401 (the same refusal, and the same cost, for both
// mistakes).
Account checkCredentials(Service& service, const httplib::Request& request, const Json& body)
{
    const std::string username = http::text(body, "username");
    const std::string password = http::text(body, "password");
    if (password.size() > maxPasswordBytes)
        throw HttpError{400, "Şifre çok uzun."};
    limits::PasswordAttempt attempt(service, request, username);
    auto found = username.size() <= 100 ? findAccount(service, username) : std::nullopt;
    if (!attempt.check(found ? found->passwordHash : std::string(), password))
        throw HttpError{401, "Kullanıcı adı veya şifre hatalı."};
    return *found;
}

// Counts a mail against its address from this client, its address from all clients and the client;
// false (nothing counted) when one of them is over its limit. A stranger at another address thus
// leaves the owner's own requests their mails, and no address can be flooded from many clients.
// A client that has proven the account (`account`, when the address has one) is not counted
// against the all-clients cap: however many addresses a stranger uses, they cannot spend the
// owner's mails.
bool mayMail(Service& service, const httplib::Request& request, const std::string& address,
             std::optional<std::int64_t> account)
{
    const std::string client = limits::clientKey(request);
    const std::string fromClient = address + '\n' + client;
    if (!service.addressMails().take(fromClient))
        return false;
    const bool countedForAll = !(account && service.clientProven(*account, request));
    if (countedForAll && !service.allAddressMails().take(address)) {
        service.addressMails().giveBack(fromClient);
        return false;
    }
    if (!service.clientMails().take(client)) {
        service.addressMails().giveBack(fromClient);
        if (countedForAll)
            service.allAddressMails().giveBack(address);
        return false;
    }
    return true;
}

bool mailCode(Service& service, const std::string& email, const std::string& username, const std::string& code)
{
    const std::int64_t minutes = std::max<std::int64_t>(1, service.settings().codeLifetimeSeconds / 60);
    return service.sendMail(email, "Velmor e-posta doğrulama kodunuz",
                            "Merhaba " + username + ",\r\n\r\nVelmor hesabınızı doğrulamak için kodunuz: " + code +
                                "\r\n\r\nKod " + std::to_string(minutes) + " dakika geçerlidir.");
}

// A new code replaces the previous one, with a fresh count of wrong tries (the tries of each client
// are counted apart, across codes).
std::string newCodeFor(Service& service, std::int64_t userId)
{
    const std::string code = security::randomCode();
    service.db().execute("UPDATE users SET verification_code_hash = ?, verification_expires = ?, "
                         "verification_attempts = 0 WHERE id = ?",
                         {security::digest(code),
                          static_cast<std::int64_t>(std::time(nullptr)) + service.settings().codeLifetimeSeconds, userId});
    return code;
}

// Whether a user row (userColumns) holds a paid plan whose end date has passed.
bool paidPlanEnded(const Row& row, const notes::Plan& plan)
{
    return plan.price > 0 && !plans::paidPlanRuns(plan.price, row.optionalText(7));
}

Json userJson(const Row& row, const notes::Plan& plan)
{
    // id, username, email, role, created_at, last_login_at, is_active, subscription_end_date
    Json user = Json::object();
    user["id"] = row.integer(0);
    user["username"] = row.text(1);
    user["email"] = row.text(2);
    user["role"] = row.text(3);
    user["subscription_type"] = plan.type;
    user["subscription_end_date"] = row.isNull(7) ? Json(nullptr) : Json(row.text(7));
    user["created_at"] = row.text(4);
    user["last_login_at"] = row.isNull(5) ? Json(nullptr) : Json(row.text(5));
    user["is_active"] = row.integer(6) != 0;
    user["is_premium"] = plan.price > 0 && !paidPlanEnded(row, plan);
    return user;
}

const char* const userColumns =
    "id, username, email, role, created_at, last_login_at, is_active, subscription_end_date, plan_id, "
    "subscription_start_date";

void login(Service& service, const httplib::Request& request, httplib::Response& response)
{
    const Json body = http::body(request);
    const Account account = checkCredentials(service, request, body);
    if (!account.active)
        throw HttpError{403, "Hesabınız deaktif edilmiş."};
    if (!account.verified)
        throw HttpError{403, "E-posta adresiniz henüz doğrulanmadı."};
    const std::string token = service.createSession(account.id);
    service.db().execute("UPDATE users SET last_login_at = ? WHERE id = ?", {Service::now(), account.id});
    service.proveClient(account.id, request);
    const Row row = *service.db().queryOne(std::string("SELECT ") + userColumns + " FROM users WHERE id = ?", {account.id});
    const notes::Plan plan = notes::planById(service, row.integer(8));
    response.set_header("Set-Cookie", "PHPSESSID=" + token + "; path=/; Secure; HttpOnly; SameSite=Lax");
    http::ok(response, Json{{"token", token}, {"user", userJson(row, plan)}}, "Giriş başarılı.");
}

void reactivate(Service& service, const httplib::Request& request, httplib::Response& response)
{
    const Json body = http::body(request);
    const Account account = checkCredentials(service, request, body);
    if (account.active)
        throw HttpError{400, "Hesabınız zaten aktif."};
    service.db().execute("UPDATE users SET is_active = 1, deactivation_reason = NULL, last_login_at = ? WHERE id = ?",
                         {Service::now(), account.id});
    const std::string token = service.createSession(account.id);
    service.proveClient(account.id, request);
    service.notify(account.id, "Hesabınız yeniden aktif", "Tekrar hoş geldiniz! Notlarınız geri yüklendi.", "account");
    http::ok(response, Json{{"auth_token", token}, {"username", account.username}}, "Hesabınız yeniden aktif edildi.");
}

void registerUser(Service& service, const httplib::Request& request, httplib::Response& response)
{
    const Json body = http::body(request);
    const std::string username = http::text(body, "username");
    const std::string email = http::text(body, "email");
    const std::string password = http::text(body, "password");
    if (!validUsername(username))
        throw HttpError{400, "Kullanıcı adı 3-30 karakter olmalı ve yalnızca harf, rakam, nokta, tire ve alt çizgi "
                             "içermeli."};
    if (!validEmail(email))
        throw HttpError{400, "Geçerli bir e-posta adresi girin."};
    if (password.size() < 6)
        throw HttpError{400, "Şifre en az 6 karakter olmalı."};
    if (password.size() > maxPasswordBytes)
        throw HttpError{400, "Şifre çok uzun."};
    const char* const nameTaken = "Bu kullanıcı adı zaten kullanılıyor.";
    const char* const emailTaken = "Bu e-posta adresi zaten kayıtlı.";
    // Checked before the costly hash, and again under the write lock, where parallel sign-ups of
    // one name meet one at a time.
    auto checkFree = [&] {
        if (findAccount(service, username))
            throw HttpError{400, nameTaken};
        if (service.db().queryOne("SELECT id FROM users WHERE email = ?", {email}))
            throw HttpError{400, emailTaken};
    };
    checkFree();
    if (!service.clientMails().wouldAllow(limits::clientKey(request)))
        throw HttpError{400, "Çok fazla kayıt isteği. Lütfen daha sonra tekrar deneyin."};

    const std::string hash = service.hashPassword(password);
    Database::Lock lock(service.db(), true);
    checkFree();
    const std::int64_t id =
        service.db().insert("INSERT INTO users (username, email, password_hash, created_at) VALUES (?, ?, ?, ?)",
                            {username, email, hash, Service::now()});
    const std::string code = newCodeFor(service, id);
    service.proveClient(id, request);
    service.notify(id, "Velmor'a hoş geldiniz", "Hesabınız oluşturuldu. İyi notlar!", "welcome");
    // The mail is written before the account is committed, so that the kept answer says whether it went.
    const bool mailed = mayMail(service, request, "code:" + std::to_string(id), id) &&
                        mailCode(service, email, username, code);
    // The account stays either way: a resend can deliver a code once mail works again.
    const Json data{{"user_id", id}, {"verification_required", true}, {"mail_sent", mailed}};
    const std::string message =
        mailed
            ? "Kayıt başarılı. E-postanıza gönderilen kodla hesabınızı doğrulayın."
            : "Kayıt başarılı, ancak doğrulama e-postası gönderilemedi. Lütfen biraz sonra yeni kod isteyin.";
    service.keepAnswer(id, data, message);
    lock.commit();
    http::ok(response, data, message);
}

void verifyEmail(Service& service, const httplib::Request& request, httplib::Response& response)
{
    const Json body = http::body(request);
    const std::int64_t userId = http::requireInteger(body, "user_id");
    const std::string code = http::text(body, "code");
    auto row = service.db().queryOne(
        "SELECT username, is_verified, verification_code_hash, verification_expires FROM users WHERE id = ?", {userId});
    if (!row)
        throw HttpError{404, "Kullanıcı bulunamadı."};
    if (row->integer(1) != 0)
        throw HttpError{400, "E-posta adresi zaten doğrulanmış."};
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    if (row->isNull(2) || row->integer(3) < now)
        throw HttpError{400, "Doğrulama kodunun süresi doldu. Yeni bir kod isteyin."};
    // Every try is claimed before the code is compared, so parallel guesses cannot exceed a count:
    // the tries of this client (it then waits), and those of all clients for this code (the code
    // then ends, and the owner asks for a new one).
    const std::string tries = "code:" + std::to_string(userId) + '\n' + request.remote_addr;
    if (service.codeTries().claim(tries) > 0)
        throw HttpError{429, "Çok fazla hatalı deneme. Lütfen daha sonra tekrar deneyin."};
    if (service.db().execute("UPDATE users SET verification_attempts = verification_attempts + 1 "
                             "WHERE id = ? AND verification_attempts < ? AND verification_code_hash = ?",
                             {userId, service.settings().codeTriesPerCode, row->text(2)}) == 0) {
        service.codeTries().refund(tries);
        service.db().execute("UPDATE users SET verification_code_hash = NULL WHERE id = ? AND verification_code_hash = ?",
                             {userId, row->text(2)});
        throw HttpError{400, "Bu kod için çok fazla hatalı deneme yapıldı. Yeni bir kod isteyin."};
    }
    if (code.size() != 6 || !security::sameText(row->text(2), security::digest(code)))
        throw HttpError{400, "Doğrulama kodu hatalı."};
    service.codeTries().succeeded(tries);
    Database::Lock lock(service.db(), true);
    service.db().execute("UPDATE users SET is_verified = 1, verification_code_hash = NULL, verification_attempts = 0 "
                         "WHERE id = ?",
                         {userId});
    service.proveClient(userId, request);
    const Json data{{"username", row->text(0)}};
    service.keepAnswer(userId, data, "E-posta adresiniz doğrulandı.");
    lock.commit();
    http::ok(response, data, "E-posta adresiniz doğrulandı.");
}

void resendCode(Service& service, const httplib::Request& request, httplib::Response& response)
{
    const Json body = http::body(request);
    const std::int64_t userId = http::requireInteger(body, "user_id");
    auto row = service.db().queryOne("SELECT username, email, is_verified FROM users WHERE id = ?", {userId});
    if (!row)
        throw HttpError{404, "Kullanıcı bulunamadı."};
    if (row->integer(2) != 0)
        throw HttpError{400, "E-posta adresi zaten doğrulanmış."};
    // Refusals come with status 200: the verification screen shows the message of such an answer.
    if (!mayMail(service, request, "code:" + std::to_string(userId), userId)) {
        http::send(response, 200,
                   Json{{"success", false}, {"message", "Çok fazla kod istendi. Lütfen daha sonra tekrar deneyin."}});
        return;
    }
    // The new code counts only once its mail is written.
    Database::Lock lock(service.db(), true);
    if (!mailCode(service, row->text(1), row->text(0), newCodeFor(service, userId))) {
        http::send(response, 200,
                   Json{{"success", false}, {"message", "Doğrulama kodu gönderilemedi. Lütfen daha sonra tekrar deneyin."}});
        return;
    }
    service.keepAnswer(userId, Json::object(), "Yeni doğrulama kodu gönderildi.");
    lock.commit();
    http::ok(response, Json::object(), "Yeni doğrulama kodu gönderildi.");
}

void forgotPassword(Service& service, const httplib::Request& request, httplib::Response& response)
{
    const Json body = http::body(request);
    const std::string email = http::text(body, "email");
    if (email.find('@') == std::string::npos || email.size() > 254)
        throw HttpError{400, "Geçerli bir e-posta adresi girin."};
    const auto account = service.db().queryOne("SELECT id, username FROM users WHERE email = ?", {email});
    const std::optional<std::int64_t> accountId =
        account ? std::optional<std::int64_t>(account->integer(0)) : std::nullopt;
    // Limited alike for known and unknown addresses; refusals come with status 200 so that the
    // reset screen shows their message.
    if (!mayMail(service, request, "reset:" + text::lowerTurkish(email), accountId)) {
        http::send(response, 200,
                   Json{{"success", false},
                        {"message", "Çok fazla şifre sıfırlama isteği. Lütfen daha sonra tekrar deneyin."}});
        return;
    }
    const std::string message = "Şifre sıfırlama bağlantısı e-postanıza gönderildi.";
    // The new link counts only once its mail is written.
    Database::Lock lock(service.db(), true);
    if (account) {
        const std::string token = security::randomToken();
        service.db().execute(
            "UPDATE users SET reset_token_hash = ?, reset_expires = ? WHERE id = ?",
            {security::digest(token), static_cast<std::int64_t>(std::time(nullptr) + 3600), *accountId});
        if (!service.sendMail(email, "Velmor şifre sıfırlama",
                              "Merhaba " + account->text(1) +
                                  ",\r\n\r\nŞifrenizi sıfırlamak için bu bağlantıyı açın (1 saat "
                                  "geçerlidir):\r\n" +
                                  service.origin() + "/reset-password?token=" + token)) {
            http::send(response, 200,
                       Json{{"success", false},
                            {"message", "Şifre sıfırlama e-postası gönderilemedi. Lütfen daha sonra tekrar deneyin."}});
            return;
        }
    }
    // The same answer whether or not the address is known, kept alike (the mail it counted is the
    // change of an unknown address).
    service.keepAnswer(accountId, Json::object(), message);
    lock.commit();
    http::ok(response, Json::object(), message);
}

void deactivate(Service& service, const httplib::Request& request, httplib::Response& response)
{
    const User user = service.requireBearer(request);
    const Json body = http::body(request);
    const std::string password = http::text(body, "password");
    const std::string reason = http::text(body, "reason", false);
    if (password.empty() || password.size() > maxPasswordBytes)
        throw HttpError{401, "Şifre hatalı."};
    limits::PasswordAttempt attempt(service, request, user.username);
    auto row = service.db().queryOne("SELECT password_hash FROM users WHERE id = ?", {user.id});
    if (!attempt.check(row ? row->text(0) : std::string(), password))
        throw HttpError{401, "Şifre hatalı."};
    Database::Lock lock(service.db(), true);
    service.db().execute("UPDATE users SET is_active = 0, deactivation_reason = ? WHERE id = ?",
                         {reason.substr(0, 1000), user.id});
    service.endSessions(user.id);
    service.keepAnswer(user.id, Json::object(), "Hesabınız deaktif edildi.");
    lock.commit();
    http::ok(response, Json::object(), "Hesabınız deaktif edildi.");
}

void profile(Service& service, const httplib::Request& request, httplib::Response& response)
{
    const User user = service.requireUser(request);
    const Row row = *service.db().queryOne(std::string("SELECT ") + userColumns + " FROM users WHERE id = ?", {user.id});
    // The chosen plan names the subscription (an ended one shows as expired, to be renewed); the
    // limits and features are those of the plan in force today.
    const notes::Plan plan = notes::planById(service, row.integer(8));
    const notes::Plan inForce = user.planId == plan.id ? plan : notes::planById(service, user.planId);
    const Row counts = *service.db().queryOne(
        "SELECT COUNT(*), "
        "COALESCE(SUM(deleted_at IS NULL AND is_archived = 0), 0), "
        "COALESCE(SUM(deleted_at IS NULL AND is_pinned = 1), 0), "
        "COALESCE(SUM(deleted_at IS NULL AND is_archived = 1), 0), "
        "COALESCE(SUM(deleted_at IS NOT NULL), 0) FROM notes WHERE user_id = ?",
        {user.id});
    const std::int64_t usedBytes = notes::storageUsedBytes(service, user.id);
    const double usedMb = std::round(usedBytes / 1048576.0 * 100) / 100;

    Json planJson = Json::object();
    planJson["id"] = plan.id;
    planJson["name"] = plan.name;
    planJson["type"] = plan.type;
    planJson["price"] = plan.price;
    planJson["features"] = inForce.features;
    planJson["max_notes"] = inForce.maxNotes;
    planJson["max_storage_mb"] = inForce.maxStorageMb;
    planJson["storage_used_mb"] = usedMb;
    planJson["max_file_size"] = inForce.maxFileSize;
    planJson["max_files"] = inForce.maxFiles;

    Json subscription = nullptr;
    if (plan.price > 0) {
        const bool expired = paidPlanEnded(row, plan);
        subscription = Json{{"plan_name", plan.name}, {"status", expired ? "expired" : "active"},
                            {"start_date", row.isNull(9) ? Json(nullptr) : Json(row.text(9))},
                            {"end_date", row.isNull(7) ? Json(nullptr) : Json(row.text(7))}, {"price", plan.price}};
    }
    Json data = Json::object();
    data["user"] = userJson(row, plan);
    data["plan"] = planJson;
    data["statistics"] = Json{{"total_notes", counts.integer(0)}, {"active_notes", counts.integer(1)},
                              {"pinned_notes", counts.integer(2)}, {"archived_notes", counts.integer(3)},
                              {"deleted_notes", counts.integer(4)}};
    data["subscription"] = subscription;
    data["storage"] = Json{{"used_bytes", usedBytes}, {"used_mb", usedMb}, {"limit_mb", inForce.maxStorageMb}};
    http::ok(response, data);
}

void choosePlan(Service& service, const httplib::Request& request, httplib::Response& response)
{
    const Json body = http::body(request);
    const std::int64_t userId = http::requireInteger(body, "user_id");
    const std::int64_t planId = http::requireInteger(body, "plan_id");
    const notes::Plan plan = notes::planById(service, planId);
    // This request carries no session: it may only choose a free plan; paid plans go through a payment.
    if (plan.price > 0)
        throw HttpError{403, "Ücretli planlar ödeme ile etkinleştirilir."};
    Database::Lock lock(service.db(), true);
    if (!service.db().queryOne("SELECT id FROM users WHERE id = ? AND is_verified = 1", {userId}))
        throw HttpError{404, "Kullanıcı bulunamadı."};
    // Nor may it take away a plan that somebody paid for and that still runs.
    if (plans::change(service, userId, plan) == plans::Outcome::Refused)
        return http::send(response, 200, Json{{"success", false}, {"message", plans::runningPlanMessage}});
    const std::string message = plan.name + " planı etkinleştirildi.";
    service.keepAnswer(userId, Json::object(), message);
    lock.commit();
    http::ok(response, Json::object(), message);
}

} // namespace

void registerAuthRoutes(Router& routes, Service& service)
{
    const std::string api = apiPrefix;
    auto route = [&service](void (*handler)(Service&, const httplib::Request&, httplib::Response&)) {
        return [&service, handler](const httplib::Request& rq, httplib::Response& rs) { handler(service, rq, rs); };
    };
    // Their answers carry a new session token.
    routes.Post(api + "/auth/login", route(login), Router::Answers::HoldSecrets);
    routes.Post(api + "/mobile/reactivate-account", route(reactivate), Router::Answers::HoldSecrets);
    routes.Post(api + "/auth/register", route(registerUser));
    routes.Post(api + "/auth/verify-email", route(verifyEmail));
    routes.Post(api + "/auth/resend-verification", route(resendCode));
    routes.Post(api + "/auth/forgot-password", route(forgotPassword));
    routes.Post("/api/mobile/deactivate-account.php", route(deactivate));
    routes.Get(api + "/profile", route(profile));
    routes.Post(api + "/auth/choose-plan", route(choosePlan));
}

} // namespace velmor::service
