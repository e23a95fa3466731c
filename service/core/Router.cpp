#include "Router.h"

#include "Security.h"
#include "Service.h"

#include <algorithm>

namespace velmor::service {

namespace {

const std::string keyHeader = "Idempotency-Key";

// 1 to 255 visible ASCII characters: a UUID, or any other text a client chooses.
bool validKey(const std::string& key)
{
    return !key.empty() && key.size() <= 255 &&
           std::all_of(key.begin(), key.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

// The keys of a request with a session belong to its account; the keys of one without (a
// registration, a payment of a user who has not signed in) to its route.
std::string scopeOf(Service& service, const httplib::Request& request)
{
    if (const auto user = service.sessionUser(request))
        return "user:" + std::to_string(user->id);
    return "route:" + request.method + ' ' + request.path;
}

// Salted with the key, which the store keeps only as a digest.
std::string fingerprintOf(const std::string& key, const httplib::Request& request)
{
    std::vector<std::string_view> parts{key, request.method, request.target, request.body};
    // The parts of a multipart upload are read into `files`, not into the body.
    for (const auto& [field, file] : request.files)
        parts.insert(parts.end(), {field, file.filename, file.content_type, file.content});
    return security::digestOfParts(parts);
}

void answerOnce(Service& service, const httplib::Server::Handler& handler, const httplib::Request& request,
                httplib::Response& response)
{
    if (!request.has_header(keyHeader))
        return handler(request, response);
    const std::string key = request.get_header_value(keyHeader);
    if (request.get_header_value_count(keyHeader) != 1 || !validKey(key))
        throw HttpError{400,
                        "Idempotency-Key tek bir başlık olmalı ve 1-255 görünür ASCII karakterden oluşmalı."};
    const IdempotencyKeys::Request keyed{scopeOf(service, request), security::digest(key),
                                         fingerprintOf(key, request)};

    IdempotencyKeys& keys = service.idempotencyKeys();
    const IdempotencyKeys::Hold hold(keys, keyed.scope, keyed.keyDigest);
    if (const auto kept = keys.find(keyed.scope, keyed.keyDigest)) {
        if (kept->fingerprint != keyed.fingerprint)
            throw HttpError{422, "Bu Idempotency-Key başka bir istek için kullanıldı."};
        response.status = kept->status;
        response.set_content(kept->body, kept->contentType.c_str());
        return;
    }
    // The route keeps its answer itself, in the transaction of its change (IdempotencyKeys::keep).
    const IdempotencyKeys::Current current(keyed);
    handler(request, response);
}

} // namespace

void Router::Get(const std::string& pattern, httplib::Server::Handler handler)
{
    m_server.Get(pattern, std::move(handler));
}

void Router::Post(const std::string& pattern, httplib::Server::Handler handler, Answers answers)
{
    m_server.Post(pattern, answeredOnce(std::move(handler), answers));
}

void Router::Put(const std::string& pattern, httplib::Server::Handler handler, Answers answers)
{
    m_server.Put(pattern, answeredOnce(std::move(handler), answers));
}

void Router::Delete(const std::string& pattern, httplib::Server::Handler handler, Answers answers)
{
    m_server.Delete(pattern, answeredOnce(std::move(handler), answers));
}

httplib::Server::Handler Router::answeredOnce(httplib::Server::Handler handler, Answers answers)
{
    if (answers == Answers::HoldSecrets)
        return handler;
    return [&service = m_service, handler = std::move(handler)](const httplib::Request& request,
                                                                httplib::Response& response) {
        answerOnce(service, handler, request, response);
    };
}

} // namespace velmor::service
