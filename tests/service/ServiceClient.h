#pragma once

// A client of the running stand-in service for the service's tests: HTTPS on loopback with the
// service's certificate verified, and the session cookie kept once signed in.
#include "ServiceProcess.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace servicetest {

using Json = nlohmann::ordered_json;

// Where the service's API stands.
inline const std::string api = "/api/mobile/api.php";

// An answer: its status (0 when none came), its body parsed (discarded when not JSON) and as sent,
// and its headers (names in any case).
struct Reply {
    int status = 0;
    Json body;
    std::string raw;
    httplib::Headers headers;
    std::string header(const std::string& name) const
    {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

// Keeps its connection between requests; `cookie` is sent when set.
class Client {
public:
    explicit Client(const ServiceProcess& service, int timeoutSeconds = 30)
        : m_client(std::make_unique<httplib::SSLClient>("127.0.0.1", service.port()))
    {
        m_client->set_ca_cert_path(service.caFile().toStdString().c_str());
        m_client->enable_server_certificate_verification(true);
        setTimeout(timeoutSeconds);
    }

    std::string cookie;

    void setTimeout(int seconds)
    {
        m_client->set_read_timeout(seconds, 0);
        m_client->set_write_timeout(seconds, 0);
    }

    Reply get(const std::string& path) { return wrap(m_client->Get(path.c_str(), headers())); }
    Reply post(const std::string& path, const Json& body = Json::object(), const httplib::Headers& extra = {})
    {
        return wrap(m_client->Post(path.c_str(), headers(extra), body.dump(), "application/json; charset=utf-8"));
    }
    Reply postRaw(const std::string& path, const std::string& body, const std::string& type = "application/json")
    {
        return wrap(m_client->Post(path.c_str(), headers(), body, type.c_str()));
    }
    Reply put(const std::string& path, const Json& body = Json::object())
    {
        return wrap(m_client->Put(path.c_str(), headers(), body.dump(), "application/json"));
    }
    Reply del(const std::string& path) { return wrap(m_client->Delete(path.c_str(), headers())); }
    // Any request, with headers of its own beside the cookie.
    Reply send(const std::string& method, const std::string& path, const httplib::Headers& extra,
               const std::string& body, const std::string& type)
    {
        if (method == "PUT")
            return wrap(m_client->Put(path.c_str(), headers(extra), body, type.c_str()));
        if (method == "GET")
            return wrap(m_client->Get(path.c_str(), headers(extra)));
        if (method == "DELETE")
            return wrap(m_client->Delete(path.c_str(), headers(extra), body, type.c_str()));
        return wrap(m_client->Post(path.c_str(), headers(extra), body, type.c_str()));
    }
    // A request with these headers only: no cookie.
    Reply withHeaders(const std::string& method, const std::string& path, const httplib::Headers& only,
                      const Json& body)
    {
        if (method == "POST")
            return wrap(m_client->Post(path.c_str(), only, body.dump(), "application/json"));
        return wrap(m_client->Get(path.c_str(), only));
    }
    // Files as the client sends them: multipart fields "attachments[]".
    Reply upload(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files)
    {
        httplib::MultipartFormDataItems items;
        for (const auto& [name, content] : files)
            items.push_back({"attachments[]", content, name, "application/octet-stream"});
        return wrap(m_client->Post(path.c_str(), headers(), items));
    }
    // Signs in and keeps the session cookie.
    Reply login(const std::string& username, const std::string& password)
    {
        Reply reply = post(api + "/auth/login", {{"username", username}, {"password", password}});
        const std::string setCookie = reply.header("Set-Cookie");
        cookie = setCookie.substr(0, setCookie.find(';'));
        return reply;
    }

private:
    httplib::Headers headers(const httplib::Headers& extra = {}) const
    {
        httplib::Headers all;
        if (!cookie.empty())
            all.emplace("Cookie", cookie);
        all.insert(extra.begin(), extra.end());
        return all;
    }
    static Reply wrap(const httplib::Result& result)
    {
        Reply reply;
        if (!result)
            return reply;
        reply.status = result->status;
        reply.raw = result->body;
        reply.headers = result->headers;
        reply.body = Json::parse(result->body, nullptr, false);
        return reply;
    }

    std::unique_ptr<httplib::SSLClient> m_client;
};

} // namespace servicetest
