#include "NoteRecords.h"
#include "core/Security.h"
#include "core/TextTools.h"

#include <httplib.h>

#include <ctime>
#include <regex>

namespace velmor::service {

namespace {

constexpr int codeLifetimeSeconds = 15 * 60;
constexpr int maxCodeAttempts = 5;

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

// The account for a user name and password, or 401 (the same refusal for both mistakes).
Account checkCredentials(Service& service, const Json& body)
{
    const std::string username = http::text(body, "username");
    const std::string password = http::text(body, "password");
    auto account = username.size() <= 100 ? findAccount(service, username) : std::nullopt;
    if (!account || password.size() > 1024 || !security::verifyPassword(account->passwordHash, password))
        throw HttpError{401, "Kullanıcı adı veya şifre hatalı."};
    return *account;
}

void mailCode(Service& service, const std::string& email, const std::string& username, const std::string& code)
{
    service.sendMail(email, "Velmor e-posta doğrulama kodunuz",
                     "Merhaba " + username + ",\r\n\r\nVelmor hesabınızı doğrulamak için kodunuz: " + code +
                         "\r\n\r\nKod 15 dakika geçerlidir.");
}

std::string newCodeFor(Service& service, std::int64_t userId)
{
    const std::string code = security::randomCode();
    service.db().execute("UPDATE users SET verification_code_hash = ?, verification_expires = ?, verification_attempts = 0 "
                         "WHERE id = ?",
                         {security::digest(code), static_cast<std::int64_t>(std::time(nullptr) + codeLifetimeSeconds), userId});
    return code;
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
    user["is_premium"] = plan.price > 0;
    return user;
}

const char* const userColumns =
    "id, username, email, role, created_at, last_login_at, is_active, subscription_end_date, plan_id, "
    "subscription_start_date";

void login(Service& service, const httplib::Request& request, httplib::Response& response)
{
    const Json body = http::body(request);
    const Account account = checkCredentials(service, body);
    if (!account.active)
        throw HttpError{403, "Hesabınız deaktif edilmiş."};
    if (!account.verified)
        throw HttpError{403, "E-posta adresiniz henüz doğrulanmadı."};
    const std::string token = service.createSession(account.id);
    service.db().execute("UPDATE users SET last_login_at = ? WHERE id = ?", {Service::now(), account.id});
    const Row row = *service.db().queryOne(std::string("SELECT ") + userColumns + " FROM users WHERE id = ?", {account.id});
    const notes::Plan plan = notes::planById(service, row.integer(8));
    response.set_header("Set-Cookie", "PHPSESSID=" + token + "; path=/; Secure; HttpOnly; SameSite=Lax");
    http::ok(response, Json{{"token", token}, {"user", userJson(row, plan)}}, "Giriş başarılı.");
}

void reactivate(Service& service, const httplib::Request& request, httplib::Response& response)
{
    const Json body = http::body(request);
    const Account account = checkCredentials(service, body);
    if (account.active)
        throw HttpError{400, "Hesabınız zaten aktif."};
    service.db().execute("UPDATE users SET is_active = 1, deactivation_reason = NULL, last_login_at = ? WHERE id = ?",
                         {Service::now(), account.id});
    const std::string token = service.createSession(account.id);
    service.notify(account.id, "Hesabınız yeniden aktif", "Tekrar hoş geldiniz! Notlarınız geri yüklendi.", "account");
    http::ok(response, Json{{"auth_token", token}, {"username", account.username}}, "Hesabınız yeniden aktif edildi.");
}

void registerUser(Service& service, const httplib::Request& request, httplib::Response& response)
{
    const Json body = http::body(request);
    const std::string username = http::text(body, "username");
    const std::string email = http::text(body, "email");
    const std::string password = http::text(body, "password");
    static const std::regex namePattern("[A-Za-z0-9_.-]{3,30}");
    static const std::regex mailPattern(R"([^@\s]{1,64}@[^@\s]{1,190}\.[^@\s]{2,})");
    if (!std::regex_match(username, namePattern))
        throw HttpError{400, "Kullanıcı adı 3-30 karakter olmalı ve yalnızca harf, rakam, nokta, tire ve alt çizgi "
                             "içermeli."};
    if (!std::regex_match(email, mailPattern))
        throw HttpError{400, "Geçerli bir e-posta adresi girin."};
    if (password.size() < 6 || password.size() > 1024)
        throw HttpError{400, "Şifre en az 6 karakter olmalı."};
    if (findAccount(service, username))
        throw HttpError{400, "Bu kullanıcı adı zaten kullanılıyor."};
    if (service.db().queryOne("SELECT id FROM users WHERE email = ?", {email}))
        throw HttpError{400, "Bu e-posta adresi zaten kayıtlı."};

    const std::string hash = security::hashPassword(password);
    Database::Lock lock(service.db(), true);
    service.db().execute("INSERT INTO users (username, email, password_hash, created_at) VALUES (?, ?, ?, ?)",
                         {username, email, hash, Service::now()});
    const std::int64_t id = service.db().lastInsertId();
    const std::string code = newCodeFor(service, id);
    lock.commit();
    service.notify(id, "Velmor'a hoş geldiniz", "Hesabınız oluşturuldu. İyi notlar!", "welcome");
    mailCode(service, email, username, code);
    http::ok(response, Json{{"user_id", id}, {"verification_required", true}},
             "Kayıt başarılı. E-postanıza gönderilen kodla hesabınızı doğrulayın.");
}

void verifyEmail(Service& service, const httplib::Request& request, httplib::Response& response)
{
    const Json body = http::body(request);
    const std::int64_t userId = http::requireInteger(body, "user_id");
    const std::string code = http::text(body, "code");
    auto row = service.db().queryOne("SELECT username, is_verified, verification_code_hash, verification_expires, "
                                     "verification_attempts FROM users WHERE id = ?",
                                     {userId});
    if (!row)
        throw HttpError{404, "Kullanıcı bulunamadı."};
    if (row->integer(1) != 0)
        throw HttpError{400, "E-posta adresi zaten doğrulanmış."};
    if (row->integer(4) >= maxCodeAttempts)
        throw HttpError{429, "Çok fazla hatalı deneme. Yeni bir kod isteyin."};
    if (row->isNull(2) || row->integer(3) < std::time(nullptr))
        throw HttpError{400, "Doğrulama kodunun süresi doldu. Yeni bir kod isteyin."};
    if (!security::sameText(row->text(2), security::digest(code))) {
        service.db().execute("UPDATE users SET verification_attempts = verification_attempts + 1 WHERE id = ?", {userId});
        throw HttpError{400, "Doğrulama kodu hatalı."};
    }
    service.db().execute("UPDATE users SET is_verified = 1, verification_code_hash = NULL WHERE id = ?", {userId});
    http::ok(response, Json{{"username", row->text(0)}}, "E-posta adresiniz doğrulandı.");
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
    mailCode(service, row->text(1), row->text(0), newCodeFor(service, userId));
    http::ok(response, Json::object(), "Yeni doğrulama kodu gönderildi.");
}

void forgotPassword(Service& service, const httplib::Request& request, httplib::Response& response)
{
    const Json body = http::body(request);
    const std::string email = http::text(body, "email");
    if (email.find('@') == std::string::npos || email.size() > 254)
        throw HttpError{400, "Geçerli bir e-posta adresi girin."};
    if (auto row = service.db().queryOne("SELECT id, username FROM users WHERE email = ?", {email})) {
        const std::string token = security::randomToken();
        service.db().execute("UPDATE users SET reset_token_hash = ?, reset_expires = ? WHERE id = ?",
                             {security::digest(token), static_cast<std::int64_t>(std::time(nullptr) + 3600), row->integer(0)});
        service.sendMail(email, "Velmor şifre sıfırlama",
                         "Merhaba " + row->text(1) + ",\r\n\r\nŞifrenizi sıfırlamak için bu bağlantıyı açın (1 saat "
                         "geçerlidir):\r\n" + service.origin() + "/reset-password?token=" + token);
    }
    // The same answer whether or not the address is known.
    http::ok(response, Json::object(), "Şifre sıfırlama bağlantısı e-postanıza gönderildi.");
}

void deactivate(Service& service, const httplib::Request& request, httplib::Response& response)
{
    const User user = service.requireBearer(request);
    const Json body = http::body(request);
    const std::string password = http::text(body, "password");
    const std::string reason = http::text(body, "reason", false);
    auto row = service.db().queryOne("SELECT password_hash FROM users WHERE id = ?", {user.id});
    if (!row || password.empty() || !security::verifyPassword(row->text(0), password))
        throw HttpError{401, "Şifre hatalı."};
    Database::Lock lock(service.db(), true);
    service.db().execute("UPDATE users SET is_active = 0, deactivation_reason = ? WHERE id = ?",
                         {reason.substr(0, 1000), user.id});
    service.db().execute("DELETE FROM sessions WHERE user_id = ?", {user.id});
    lock.commit();
    http::ok(response, Json::object(), "Hesabınız deaktif edildi.");
}

void profile(Service& service, const httplib::Request& request, httplib::Response& response)
{
    const User user = service.requireUser(request);
    const Row row = *service.db().queryOne(std::string("SELECT ") + userColumns + " FROM users WHERE id = ?", {user.id});
    const notes::Plan plan = notes::planById(service, row.integer(8));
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
    planJson["features"] = plan.features;
    planJson["max_notes"] = plan.maxNotes;
    planJson["max_storage_mb"] = plan.maxStorageMb;
    planJson["storage_used_mb"] = usedMb;
    planJson["max_file_size"] = plan.maxFileSize;
    planJson["max_files"] = plan.maxFiles;

    Json subscription = nullptr;
    if (plan.price > 0) {
        const bool expired = !row.isNull(7) && row.text(7) < Service::now();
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
    data["storage"] = Json{{"used_bytes", usedBytes}, {"used_mb", usedMb}, {"limit_mb", plan.maxStorageMb}};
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
    if (service.db().execute("UPDATE users SET plan_id = ?, subscription_start_date = ?, subscription_end_date = NULL "
                             "WHERE id = ? AND is_verified = 1",
                             {planId, Service::now(), userId}) == 0)
        throw HttpError{404, "Kullanıcı bulunamadı."};
    http::ok(response, Json::object(), plan.name + " planı etkinleştirildi.");
}

} // namespace

void registerAuthRoutes(httplib::Server& server, Service& service)
{
    const std::string api = apiPrefix;
    auto route = [&service](void (*handler)(Service&, const httplib::Request&, httplib::Response&)) {
        return [&service, handler](const httplib::Request& rq, httplib::Response& rs) { handler(service, rq, rs); };
    };
    server.Post(api + "/auth/login", route(login));
    server.Post(api + "/mobile/reactivate-account", route(reactivate));
    server.Post(api + "/auth/register", route(registerUser));
    server.Post(api + "/auth/verify-email", route(verifyEmail));
    server.Post(api + "/auth/resend-verification", route(resendCode));
    server.Post(api + "/auth/forgot-password", route(forgotPassword));
    server.Post("/api/mobile/deactivate-account.php", route(deactivate));
    server.Get(api + "/profile", route(profile));
    server.Post(api + "/auth/choose-plan", route(choosePlan));
}

} // namespace velmor::service
