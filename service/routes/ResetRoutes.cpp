// The page behind a password reset mail's link, and the form it sends.
#include "PasswordAttempt.h"
#include "core/Router.h"
#include "core/Security.h"
#include "core/TextTools.h"

#include <httplib.h>

#include <ctime>

namespace velmor::service {

namespace {

const char* const resetPath = "/reset-password";
const char* const htmlType = "text/html; charset=utf-8";
const char* const invalidLink =
    "Bağlantı geçersiz ya da süresi dolmuş. Yeni bir sıfırlama bağlantısı isteyin.";
const char* const passwordChanged = "Şifreniz değiştirildi. Yeni şifrenizle giriş yapabilirsiniz.";

// A token as the page may repeat it: hexadecimal digits only, at most 256.
std::string hexOnly(const std::string& token)
{
    std::string hex;
    for (char c : token) {
        if (std::isxdigit(static_cast<unsigned char>(c)) && hex.size() < 256)
            hex += c;
    }
    return hex;
}

// The page: an optional message, then the form for `token` (none when the token is empty).
std::string pageText(const std::string& message, const std::string& token)
{
    std::string page = "<!doctype html><html lang=\"tr\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<title>Velmor şifre sıfırlama</title></head><body><h1>Velmor şifre sıfırlama</h1>";
    if (!message.empty())
        page += "<p role=\"status\">" + text::escapeHtml(message) + "</p>";
    const std::string hex = hexOnly(token);
    if (!hex.empty())
        page += "<form method=\"post\" action=\"/reset-password\"><input type=\"hidden\" name=\"token\" "
                "value=\"" +
                hex +
                "\"><label>Yeni şifre <input type=\"password\" name=\"password\" minlength=\"6\" "
                "maxlength=\"1024\" "
                "autocomplete=\"new-password\" required></label> <button>Şifreyi değiştir</button></form>";
    page += "</body></html>";
    return page;
}

void sendPage(httplib::Response& response, int status, const std::string& message, const std::string& token)
{
    response.status = status;
    response.set_content(pageText(message, token), htmlType);
}

// Sets a new password for the token; every session of the account ends. A repeat gets the answer
// of a changed password (a page for a form), which holds no token. Returns the message.
std::string changePassword(Service& service, const httplib::Request& request, const std::string& token,
                           const std::string& password, bool form)
{
    if (password.size() < 6)
        throw HttpError{400, "Şifre en az 6 karakter olmalı."};
    if (password.size() > limits::maxPasswordBytes)
        throw HttpError{400, "Şifre çok uzun."};
    if (token.empty() || token.size() > 256)
        throw HttpError{400, invalidLink};
    const std::string digest = security::digest(token);
    auto row = service.db().queryOne(
        "SELECT id, username FROM users WHERE reset_token_hash = ? AND reset_expires >= ?",
        {digest, static_cast<std::int64_t>(std::time(nullptr))});
    if (!row)
        throw HttpError{400, invalidLink};
    const std::string hash = service.hashPassword(password);
    Database::Lock lock(service.db(), true);
    if (service.db().execute(
            "UPDATE users SET password_hash = ?, reset_token_hash = NULL, reset_expires = NULL "
            "WHERE id = ? AND reset_token_hash = ?",
            {hash, row->integer(0), digest}) == 0)
        throw HttpError{400, invalidLink};
    service.endSessions(row->integer(0));
    service.proveClient(row->integer(0), request);
    if (form)
        service.idempotencyKeys().keep(row->integer(0), 200, htmlType, pageText(passwordChanged, {}));
    else
        service.keepAnswer(row->integer(0), Json::object(), passwordChanged);
    lock.commit();
    limits::forgiveFailures(service, request, row->text(1));
    return passwordChanged;
}

// The token and the new password come only from the body, never from the address: a JSON body
// gets the JSON envelope, a browser's form (URL-encoded) gets a page.
void resetPassword(Service& service, const httplib::Request& request, httplib::Response& response)
{
    if (request.get_header_value("Content-Type").rfind("application/json", 0) == 0) {
        try {
            const Json body = http::body(request);
            http::ok(response, Json::object(),
                     changePassword(service, request, http::text(body, "token"), http::text(body, "password"),
                                    false));
        } catch (const HttpError& refusal) {
            http::fail(response, refusal.status, refusal.message);
        }
        return;
    }
    httplib::Params form;
    httplib::detail::parse_query_text(request.body, form);
    const auto field = [&form](const char* name) {
        const auto it = form.find(name);
        return it == form.end() ? std::string() : it->second;
    };
    const std::string token = field("token");
    try {
        sendPage(response, 200, changePassword(service, request, token, field("password"), true), {});
    } catch (const HttpError& refusal) {
        // A link that no longer works gets no form; a refused password may be typed again.
        sendPage(response, refusal.status, refusal.message,
                 refusal.message == invalidLink ? std::string() : token);
    }
}

void resetPage(const httplib::Request& request, httplib::Response& response)
{
    const std::string token = hexOnly(request.get_param_value("token"));
    sendPage(response, 200, token.empty() ? invalidLink : std::string(), token);
}

} // namespace

void protectResetPage(const httplib::Request& request, httplib::Response& response)
{
    // Every answer of the page, whoever wrote it (the route, a kept answer, a refusal of the key or
    // of the size limits): it is never framed, never names its address (which holds the token) to
    // another site, never kept by a cache, and runs nothing. An address too long to be read (414)
    // names no path: it may be the page's, so its refusal gets them too.
    if (!request.path.empty() && request.path != resetPath)
        return;
    response.set_header("Content-Security-Policy",
                        "default-src 'none'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
    response.set_header("Referrer-Policy", "no-referrer");
    response.set_header("Cache-Control", "no-store");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("X-Frame-Options", "DENY");
}

void registerResetRoutes(Router& routes, Service& service)
{
    routes.Get(resetPath, resetPage);
    routes.Post(resetPath, [&service](const httplib::Request& rq, httplib::Response& rs) {
        resetPassword(service, rq, rs);
    });
}

} // namespace velmor::service
