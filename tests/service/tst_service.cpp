// The stand-in service over HTTPS on loopback: every catalogue row, isolation between users, plan
// limits, hostile input and persistence across a restart.
#include "ServiceProcess.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QDir>
#include <QtTest>

using Json = nlohmann::ordered_json;

namespace {

const std::string api = "/api/mobile/api.php";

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

// A client of the service that verifies its certificate; `cookie` is sent when set.
class Client {
public:
    explicit Client(const ServiceProcess& service)
        : m_owned(std::make_unique<httplib::SSLClient>("127.0.0.1", service.port())), m_client(*m_owned)
    {
        m_client.set_ca_cert_path(service.caFile().toStdString().c_str());
        m_client.enable_server_certificate_verification(true);
        m_client.set_read_timeout(30, 0);
    }
    Client(Client&& other) noexcept : cookie(std::move(other.cookie)), m_owned(std::move(other.m_owned)), m_client(*m_owned) {}

    std::string cookie;

    Reply get(const std::string& path) { return wrap(m_client.Get(path.c_str(), headers())); }
    Reply post(const std::string& path, const Json& body = Json::object())
    {
        return wrap(m_client.Post(path.c_str(), headers(), body.dump(), "application/json; charset=utf-8"));
    }
    Reply postRaw(const std::string& path, const std::string& body, const std::string& type = "application/json")
    {
        return wrap(m_client.Post(path.c_str(), headers(), body, type.c_str()));
    }
    Reply put(const std::string& path, const Json& body = Json::object())
    {
        return wrap(m_client.Put(path.c_str(), headers(), body.dump(), "application/json"));
    }
    Reply del(const std::string& path) { return wrap(m_client.Delete(path.c_str(), headers())); }
    Reply upload(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files)
    {
        httplib::MultipartFormDataItems items;
        for (const auto& [name, content] : files)
            items.push_back({"attachments[]", content, name, "application/octet-stream"});
        return wrap(m_client.Post(path.c_str(), headers(), items));
    }
    Reply withHeaders(const std::string& method, const std::string& path, const httplib::Headers& extra, const Json& body)
    {
        if (method == "POST")
            return wrap(m_client.Post(path.c_str(), extra, body.dump(), "application/json"));
        return wrap(m_client.Get(path.c_str(), extra));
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
    httplib::Headers headers() const
    {
        httplib::Headers h;
        if (!cookie.empty())
            h.emplace("Cookie", cookie);
        return h;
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
    std::unique_ptr<httplib::SSLClient> m_owned;
    httplib::SSLClient& m_client;
};

QByteArray lastMail(const ServiceProcess& service)
{
    QDir outbox(service.dataDir() + "/outbox");
    const QStringList mails = outbox.entryList({"*.eml"}, QDir::Files, QDir::Time);
    if (mails.isEmpty())
        return {};
    QFile file(outbox.filePath(mails.first()));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

std::string codeIn(const QByteArray& mail)
{
    const QRegularExpressionMatch match = QRegularExpression("kodunuz: (\\d{6})").match(QString::fromUtf8(mail));
    return match.captured(1).toStdString();
}

// Runs the request once and checks its status, showing the body when it differs.
#define CHECK_STATUS(request, expected)                                                                            \
    do {                                                                                                           \
        const Reply checked_ = (request);                                                                          \
        QVERIFY2(checked_.status == (expected), checked_.raw.c_str());                                             \
    } while (false)

} // namespace

class TestService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void loginAndSessions();
    void registrationAndVerification();
    void passwordResetAnswersAlike();
    void deactivationAndReactivation();
    void noteLifecycle();
    void pagesFiltersAndLookups();
    void attachments();
    void aiHelpersAndPlanLimits();
    void notifications();
    void plansAndPayments();
    void usersAreIsolated();
    void hostileInput();
    void dataSurvivesARestart();
    void consoleHoldsNoSecrets();

private:
    // A new verified account on the free plan, signed in.
    Client newUser(const std::string& name);
    ServiceProcess m_service;
};

void TestService::initTestCase()
{
    QVERIFY2(m_service.start(), m_service.output().constData());
}

Client TestService::newUser(const std::string& name)
{
    Client client(m_service);
    Reply reg = client.post(api + "/auth/register", {{"username", name}, {"email", name + "@example.org"}, {"password", "parola-123"}});
    if (reg.status != 200)
        qWarning("register: %s", reg.raw.c_str());
    const std::int64_t id = reg.body["data"]["user_id"].get<std::int64_t>();
    client.post(api + "/auth/verify-email", {{"user_id", id}, {"code", codeIn(lastMail(m_service))}});
    client.login(name, "parola-123");
    return client;
}

void TestService::loginAndSessions()
{
    Client client(m_service);
    Reply reply = client.login("demo", "Velmor2026!");
    CHECK_STATUS(reply, 200);
    QVERIFY(reply.body["success"] == true);
    QVERIFY(QByteArray::fromStdString(reply.header("Set-Cookie")).startsWith("PHPSESSID="));
    const std::string token = reply.body["data"]["token"];
    QCOMPARE(reply.body["data"]["user"]["username"], "demo");
    QCOMPARE(client.get(api + "/profile").status, 200);

    Client bare(m_service);
    bare.cookie = token; // a bare token as the whole Cookie value
    QCOMPARE(bare.get(api + "/notes?page=1").status, 200);

    Client stranger(m_service);
    QCOMPARE(stranger.get(api + "/notes?page=1").status, 401);
    stranger.cookie = "PHPSESSID=0123";
    QCOMPARE(stranger.get(api + "/profile").status, 401);
    for (const auto& [user, password] : std::vector<std::pair<std::string, std::string>>{{"demo", "yanlış"}, {"kimse", "x"}}) {
        Reply refused = stranger.post(api + "/auth/login", {{"username", user}, {"password", password}});
        CHECK_STATUS(refused, 401);
        QVERIFY(refused.body["success"] == false);
        QVERIFY(refused.body["message"].is_string());
    }
}

void TestService::registrationAndVerification()
{
    Client client(m_service);
    Reply reg = client.post(api + "/auth/register", {{"username", "yeni_kisi"}, {"email", "yeni@example.org"}, {"password", "parola-123"}});
    CHECK_STATUS(reg, 200);
    QVERIFY(reg.body["data"]["verification_required"] == true);
    const std::int64_t userId = reg.body["data"]["user_id"];
    const std::string code = codeIn(lastMail(m_service));
    QCOMPARE(code.size(), std::size_t(6));

    CHECK_STATUS(client.post(api + "/auth/login", {{"username", "yeni_kisi"}, {"password", "parola-123"}}), 403);
    const std::string wrong = code == "000000" ? "111111" : "000000";
    CHECK_STATUS(client.post(api + "/auth/verify-email", {{"user_id", userId}, {"code", wrong}}), 400);
    Reply resend = client.post(api + "/auth/resend-verification", {{"user_id", userId}});
    CHECK_STATUS(resend, 200);
    const std::string fresh = codeIn(lastMail(m_service));
    Reply verified = client.post(api + "/auth/verify-email", {{"user_id", userId}, {"code", fresh}});
    CHECK_STATUS(verified, 200);
    QCOMPARE(verified.body["data"]["username"], "yeni_kisi");
    CHECK_STATUS(client.login("yeni_kisi", "parola-123"), 200);

    for (const Json& body : {Json{{"username", "yeni_kisi"}, {"email", "baska@example.org"}, {"password", "parola-123"}},
                             Json{{"username", "diger"}, {"email", "yeni@example.org"}, {"password", "parola-123"}},
                             Json{{"username", "a"}, {"email", "a@example.org"}, {"password", "parola-123"}},
                             Json{{"username", "gecerli"}, {"email", "adres-degil"}, {"password", "parola-123"}},
                             Json{{"username", "gecerli"}, {"email", "g@example.org"}, {"password", "123"}}}) {
        Reply refused = client.post(api + "/auth/register", body);
        CHECK_STATUS(refused, 400);
        QVERIFY(refused.body["success"] == false);
    }

    CHECK_STATUS(client.post(api + "/auth/choose-plan", {{"user_id", userId}, {"plan_id", 1}}), 200);
    CHECK_STATUS(client.post(api + "/auth/choose-plan", {{"user_id", userId}, {"plan_id", 3}}), 403);
}

void TestService::passwordResetAnswersAlike()
{
    Client client(m_service);
    Reply known = client.post(api + "/auth/forgot-password", {{"email", "demo@velmor.local"}});
    QVERIFY(lastMail(m_service).contains("/reset-password?token="));
    Reply unknown = client.post(api + "/auth/forgot-password", {{"email", "yok@example.org"}});
    CHECK_STATUS(known, 200);
    QCOMPARE(unknown.raw, known.raw);
}

void TestService::deactivationAndReactivation()
{
    Client user = newUser("kapanan");
    const std::string token = user.cookie.substr(std::string("PHPSESSID=").size());
    const std::string path = "/api/mobile/deactivate-account.php";
    CHECK_STATUS(user.withHeaders("POST", path, {{"Authorization", "Bearer " + token}}, {{"password", "yanlis"}, {"reason", ""}}), 401);
    CHECK_STATUS(user.withHeaders("POST", path, {}, {{"password", "parola-123"}}), 401);
    Reply done = user.withHeaders("POST", path, {{"Authorization", "Bearer " + token}}, {{"password", "parola-123"}, {"reason", "Kullanıcı talebi"}});
    CHECK_STATUS(done, 200);
    QCOMPARE(user.get(api + "/profile").status, 401); // the sessions went with it

    Reply refused = user.post(api + "/auth/login", {{"username", "kapanan"}, {"password", "parola-123"}});
    CHECK_STATUS(refused, 403);
    QVERIFY(QString::fromStdString(refused.body["message"]).contains("deaktif"));
    CHECK_STATUS(user.post(api + "/mobile/reactivate-account", {{"username", "kapanan"}, {"password", "yanlis"}}), 401);
    Reply back = user.post(api + "/mobile/reactivate-account", {{"username", "kapanan"}, {"password", "parola-123"}});
    CHECK_STATUS(back, 200);
    QCOMPARE(back.body["data"]["username"], "kapanan");
    user.cookie = back.body["data"]["auth_token"];
    CHECK_STATUS(user.get(api + "/profile"), 200);
    CHECK_STATUS(user.post(api + "/mobile/reactivate-account", {{"username", "kapanan"}, {"password", "parola-123"}}), 400);
}

void TestService::noteLifecycle()
{
    Client user = newUser("notcu");
    Reply created = user.post(api + "/notes", {{"title", ""}, {"content", "<p>İlk not</p>"}, {"tags", {"iş", "acil"}}, {"category_id", 2}});
    CHECK_STATUS(created, 200);
    const std::int64_t id = created.body["data"]["note"]["id"];
    const std::string note = api + "/notes/" + std::to_string(id);
    QCOMPARE(created.body["data"]["note"]["category"]["id"], 2);
    QCOMPARE(created.body["data"]["note"]["tags"], Json({"iş", "acil"}));
    QVERIFY(created.body["data"]["note"]["is_pinned"] == false);

    Reply saved = user.put(note, {{"title", "<b>Başlık</b>"}, {"content", "<p>İkinci</p>"}, {"category_id", nullptr}, {"tags", "a, b,,c "}, {"is_pinned", true}});
    CHECK_STATUS(saved, 200);
    Json page = user.get(api + "/notes?page=1").body["data"];
    QCOMPARE(page["notes"][0]["id"], id);
    QCOMPARE(page["notes"][0]["tags"], Json({"a", "b", "c"}));
    QVERIFY(page["notes"][0]["category"].is_null());
    QVERIFY(page["notes"][0]["is_pinned"] == true);
    QCOMPARE(page["pagination"]["total"], 1);
    QCOMPARE(page["pagination"]["total_pages"], 1);

    CHECK_STATUS(user.put(note + "/unpin"), 200);
    QVERIFY(user.get(api + "/notes?page=1").body["data"]["notes"][0]["is_pinned"] == false);
    CHECK_STATUS(user.put(note + "/pin"), 200);
    CHECK_STATUS(user.put(note + "/archive"), 200);
    CHECK_STATUS(user.put(note + "/archive"), 400);
    QCOMPARE(user.get(api + "/notes?page=1").body["data"]["notes"].size(), 0u);
    QCOMPARE(user.get(api + "/notes/archive?page=1").body["data"]["notes"].size(), 1u);
    QCOMPARE(user.get(api + "/notes/search?q=%C4%B0kinci&archive=true").body["data"]["notes"].size(), 1u);
    CHECK_STATUS(user.put(note + "/unarchive"), 200);
    CHECK_STATUS(user.post(note + "/reminder", {{"note_id", id}}), 200);
    CHECK_STATUS(user.post(note + "/reminder", {{"note_id", id + 1}}), 400);

    Reply share = user.post(note + "/share");
    CHECK_STATUS(share, 200);
    const std::string url = share.body["data"]["share_url"];
    QVERIFY(QString::fromStdString(url).startsWith(m_service.origin() + "/share/"));
    Reply shared = user.get(url.substr(m_service.origin().size()));
    CHECK_STATUS(shared, 200);
    // Shown as text, never as markup.
    QVERIFY(shared.raw.find("&lt;b&gt;Başlık") != std::string::npos);
    QVERIFY(shared.raw.find("<b>Başlık") == std::string::npos);

    CHECK_STATUS(user.del(note + "/permanent"), 400); // only from the trash
    CHECK_STATUS(user.del(note), 200);
    QCOMPARE(user.get(api + "/notes/trash?page=1").body["data"]["notes"][0]["id"], id);
    QCOMPARE(user.get(api + "/notes/search?q=kinci&trash=true").body["data"]["notes"].size(), 1u);
    CHECK_STATUS(user.post(note + "/restore"), 200);
    CHECK_STATUS(user.del(note), 200);
    CHECK_STATUS(user.del(note + "/permanent"), 200);
    CHECK_STATUS(user.put(note, {{"content", "x"}}), 404);
}

void TestService::pagesFiltersAndLookups()
{
    Client demo(m_service);
    demo.login("demo", "Velmor2026!");
    Json first = demo.get(api + "/notes?page=1").body["data"];
    QCOMPARE(first["notes"].size(), 20u);
    QCOMPARE(first["pagination"]["total_pages"], 2);
    QVERIFY(first["notes"][0]["is_pinned"] == true);
    QVERIFY(first["notes"][0]["attachments"].is_array());
    Json second = demo.get(api + "/notes?page=2").body["data"];
    QCOMPARE(second["pagination"]["page"], 2);
    QCOMPARE(first["pagination"]["total"].get<int>(), 20 + int(second["notes"].size()));

    for (const Json& n : demo.get(api + "/notes?page=1&category=2").body["data"]["notes"])
        QCOMPARE(n["category"]["id"], 2);
    const Json tagged = demo.get(api + "/notes?page=1&tag=g%C3%BCnl%C3%BCk").body["data"]["notes"];
    QVERIFY(!tagged.empty());
    for (const Json& n : tagged)
        QVERIFY(std::find(n["tags"].begin(), n["tags"].end(), "günlük") != n["tags"].end());

    const Json categories = demo.get(api + "/categories").body["data"];
    QVERIFY(categories.is_array() && !categories.empty());
    QVERIFY(categories[0]["created_at"].is_string());
    Client anonymous(m_service);
    CHECK_STATUS(anonymous.get(api + "/demo/categories"), 200);
    QCOMPARE(anonymous.get(api + "/demo/categories").body["data"]["categories"].size(), 5u);
    const Json tags = demo.get(api + "/tags/popular").body["data"]["tags"];
    QCOMPARE(tags[0]["name"], "günlük");
    QVERIFY(tags[0]["count"].is_number_integer());

    const Json profile = demo.get(api + "/profile").body["data"];
    for (const char* key : {"user", "plan", "statistics", "subscription", "storage"})
        QVERIFY2(profile.contains(key), key);
    QVERIFY(profile["statistics"]["archived_notes"].get<int>() >= 2);
    QVERIFY(profile["statistics"]["deleted_notes"].get<int>() >= 2);
    QVERIFY(profile["plan"]["features"].is_array());
}

void TestService::attachments()
{
    Client user = newUser("dosyaci");
    const std::int64_t id = user.post(api + "/notes", {{"title", ""}, {"content", "dosyalar"}, {"tags", Json::array()}, {"category_id", nullptr}}).body["data"]["note"]["id"];
    const std::string files = api + "/notes/" + std::to_string(id) + "/attachments";

    Reply one = user.upload(files, {{"../../etc/passwd", std::string("kök\0veri", 9)}});
    CHECK_STATUS(one, 200);
    const Json record = one.body["data"];
    QCOMPARE(record["file_name"], "passwd");
    QCOMPARE(record["file_size"], 9);
    QVERIFY(!QString::fromStdString(record["file_path"]).contains("passwd"));
    QVERIFY(QFile::exists(m_service.dataDir() + "/uploads/" + QString::fromStdString(record["file_path"])));

    Reply three = user.upload(files, {{"a.txt", "1"}, {"b.pdf", "2"}, {"rapor ğ.png", "3"}});
    CHECK_STATUS(three, 200);
    QCOMPARE(three.body["data"]["count"], 3);

    const std::string downloadUrl = record["download_url"];
    QVERIFY(QString::fromStdString(downloadUrl).startsWith(m_service.origin()));
    Reply download = user.get(downloadUrl.substr(m_service.origin().size()));
    CHECK_STATUS(download, 200);
    QCOMPARE(download.raw, std::string("kök\0veri", 9));
    QVERIFY(QString::fromStdString(download.header("Content-Disposition")).contains("filename=\"passwd\""));
    Client anonymous(m_service);
    CHECK_STATUS(anonymous.get(downloadUrl.substr(m_service.origin().size())), 401);
    CHECK_STATUS(anonymous.get("/uploads/" + record["file_path"].get<std::string>()), 200);
    CHECK_STATUS(anonymous.get("/uploads/../velmor.db"), 404);

    const Json listed = user.get(api + "/notes?page=1").body["data"]["notes"][0]["attachments"];
    QCOMPARE(listed.size(), 4u);
    CHECK_STATUS(user.del(files + "/" + std::to_string(record["id"].get<int>())), 200);
    CHECK_STATUS(user.del(files + "/" + std::to_string(record["id"].get<int>())), 404);
    QVERIFY(!QFile::exists(m_service.dataDir() + "/uploads/" + QString::fromStdString(record["file_path"])));
}

void TestService::aiHelpersAndPlanLimits()
{
    Client demo(m_service);
    demo.login("demo", "Velmor2026!");
    const std::string text = "<p>Toplantıda proje takvimi konuşuldu. Proje ekibi takvimi onayladı. Hava güzeldi. "
                             "Proje bütçesi de gözden geçirildi.</p>";
    Reply tags = demo.post(api + "/ai/suggest-tags", {{"content", text}});
    CHECK_STATUS(tags, 200);
    QCOMPARE(tags.body["data"]["tags"][0], "proje");
    Reply summary = demo.post(api + "/ai/generate-summary", {{"content", text}});
    CHECK_STATUS(summary, 200);
    QVERIFY(summary.body["data"]["summary"].get<std::string>().find("Proje") != std::string::npos);
    QCOMPARE(demo.post(api + "/ai/generate-summary", {{"content", text}}).raw, summary.raw); // deterministic

    Client free = newUser("ucretsiz");
    Reply refused = free.post(api + "/ai/suggest-tags", {{"content", text}});
    CHECK_STATUS(refused, 403);
    QVERIFY(QString::fromStdString(refused.body["message"]).contains("limit"));

    for (int i = 0; i < 50; ++i)
        free.post(api + "/notes", {{"title", ""}, {"content", std::to_string(i)}, {"tags", Json::array()}, {"category_id", nullptr}});
    Reply full = free.post(api + "/notes", {{"title", ""}, {"content", "51"}, {"tags", Json::array()}, {"category_id", nullptr}});
    CHECK_STATUS(full, 403);
    QVERIFY(full.body["message"].is_string());

    const std::int64_t id = free.get(api + "/notes?page=1").body["data"]["notes"][0]["id"];
    const std::string files = api + "/notes/" + std::to_string(id) + "/attachments";
    CHECK_STATUS(free.upload(files, {{"buyuk.bin", std::string(6 * 1024 * 1024, 'x')}}), 413);
    CHECK_STATUS(free.upload(files, {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}}), 403);
}

void TestService::notifications()
{
    Client user = newUser("bildirimci");
    Json list = user.get(api + "/notifications").body["data"];
    QCOMPARE(list["unread_count"], 1);
    CHECK_STATUS(user.post(api + "/notifications/test"), 200);
    Reply again = user.get(api + "/notifications");
    CHECK_STATUS(again, 200);
    list = again.body["data"];
    QCOMPARE(list["unread_count"], 2);
    const Json first = list["notifications"][0];
    for (const char* key : {"id", "title", "message", "type", "is_read", "created_at"})
        QVERIFY2(first.contains(key), key);
    CHECK_STATUS(user.put(api + "/notifications/" + std::to_string(first["id"].get<int>()) + "/read"), 200);
    QCOMPARE(user.get(api + "/notifications").body["data"]["unread_count"], 1);
    CHECK_STATUS(user.put(api + "/notifications/read-all"), 200);
    QCOMPARE(user.get(api + "/notifications").body["data"]["unread_count"], 0);
}

void TestService::plansAndPayments()
{
    Client user = newUser("odeyen");
    const std::int64_t userId = user.get(api + "/profile").body["data"]["user"]["id"];
    const Json plans = user.get(api + "/plans").body["data"]["plans"];
    QCOMPARE(plans.size(), 3u);
    QCOMPARE(std::count_if(plans.begin(), plans.end(), [](const Json& p) { return p["is_recommended"] == 1; }), 1);

    Reply iban = user.post(api + "/payment/create", {{"user_id", userId}, {"plan_id", 2}, {"payment_method", "iban"},
                                                     {"billing_name", "Mobile User"}, {"billing_email", ""}, {"billing_phone", ""}});
    CHECK_STATUS(iban, 200);
    for (const char* key : {"iban", "bank_name", "account_holder", "amount", "payment_instructions"})
        QVERIFY2(iban.body["data"].contains(key), key);
    Reply card = user.post(api + "/payment/create", {{"plan_id", 2}, {"payment_method", "paytr"}, {"billing_name", "A"},
                                                     {"billing_email", "a@b.c"}, {"billing_phone", "5"}});
    QVERIFY(card.body["success"] == false);
    Reply settings = user.post("/admin/api.php", {{"action", "get_iban_settings"}});
    QVERIFY(settings.body["settings"]["iban_number"].is_string());

    const Json pending = user.get("/api/mobile/payment/pending?user_id=" + std::to_string(userId)).body["data"]["payments"];
    QCOMPARE(pending.size(), 1u);
    QCOMPARE(pending[0]["status"], "pending");
    const std::string paymentId = pending[0]["payment_id"];
    QCOMPARE(user.get("/api/mobile/payment/status/" + paymentId).body["data"]["status_text"], "Onay bekliyor");

    QByteArray output;
    QCOMPARE(m_service.runCommand({"approve-payment", QString::fromStdString(paymentId)}, &output), 0);
    QCOMPARE(m_service.runCommand({"approve-payment", QString::fromStdString(paymentId)}), 1);
    const Json status = user.get("/api/mobile/payment/status/" + paymentId).body["data"];
    QCOMPARE(status["status_text"], "Onaylandı");
    QCOMPARE(user.get(api + "/profile").body["data"]["plan"]["name"], "Premium");
    QVERIFY(user.get(api + "/notifications").body["data"]["notifications"][0]["title"] == "Ödemeniz onaylandı");

    Reply second = user.post(api + "/payment/create", {{"user_id", userId}, {"plan_id", 3}, {"payment_method", "iban"},
                                                       {"billing_name", "X"}, {"billing_email", ""}, {"billing_phone", ""}});
    const std::string rejected = second.body["data"]["payment_id"];
    QCOMPARE(m_service.runCommand({"reject-payment", QString::fromStdString(rejected), "--note", "Tutar eksik"}), 0);
    const Json declined = user.get("/api/mobile/payment/status/" + rejected).body["data"];
    QCOMPARE(declined["admin_notes"], "Tutar eksik");
    QCOMPARE(user.get(api + "/profile").body["data"]["plan"]["name"], "Premium");
}

void TestService::usersAreIsolated()
{
    Client alice = newUser("alice");
    Client bob = newUser("bob");
    const Json note = alice.post(api + "/notes", {{"title", ""}, {"content", "gizli"}, {"tags", {"özel"}}, {"category_id", nullptr}}).body["data"]["note"];
    const std::string path = api + "/notes/" + std::to_string(note["id"].get<int>());
    const Json record = alice.upload(path + "/attachments", {{"g.txt", "gizli"}}).body["data"];

    CHECK_STATUS(bob.put(path, {{"content", "ele geçti"}}), 404);
    for (const char* action : {"/pin", "/archive", "/unarchive"})
        CHECK_STATUS(bob.put(path + action), 404);
    CHECK_STATUS(bob.del(path), 404);
    CHECK_STATUS(bob.post(path + "/share"), 404);
    CHECK_STATUS(bob.upload(path + "/attachments", {{"x", "y"}}), 404);
    CHECK_STATUS(bob.del(path + "/attachments/" + std::to_string(record["id"].get<int>())), 404);
    CHECK_STATUS(bob.get(record["download_url"].get<std::string>().substr(m_service.origin().size())), 404);
    QCOMPARE(bob.get(api + "/notes/search?q=gizli").body["data"]["notes"].size(), 0u);
    QCOMPARE(bob.get(api + "/notes?page=1&tag=%C3%B6zel").body["data"]["notes"].size(), 0u);
    const int aliceNotification = alice.get(api + "/notifications").body["data"]["notifications"][0]["id"];
    CHECK_STATUS(bob.put(api + "/notifications/" + std::to_string(aliceNotification) + "/read"), 404);
    QCOMPARE(alice.get(api + "/notes?page=1").body["data"]["notes"][0]["content"], "gizli");
}

void TestService::hostileInput()
{
    Client demo(m_service);
    demo.login("demo", "Velmor2026!");
    const int before = demo.get(api + "/notes?page=1").body["data"]["pagination"]["total"];
    for (const char* q : {"%27%20OR%201%3D1%20--", "%25", "_", "%22%29%3B%20DROP%20TABLE%20notes%3B--"})
        CHECK_STATUS(demo.get(api + "/notes/search?q=" + std::string(q)), 200);
    QCOMPARE(demo.get(api + "/notes/search?q=%25").body["data"]["notes"].size(), 0u);
    CHECK_STATUS(demo.post(api + "/auth/login", {{"username", "demo' --"}, {"password", "x"}}), 401);
    QCOMPARE(demo.get(api + "/notes?page=1").body["data"]["pagination"]["total"], before);

    const std::vector<std::pair<std::string, int>> bodies{
        {"{not json", 400}, {"[1,2,3]", 400}, {"\"text\"", 400}, {"{\"title\":5,\"content\":\"x\"}", 400},
        {std::string("{\"content\":\"\xff\xfe\"}"), 400}, {"{\"content\":\"x\",\"tags\":{\"a\":1}}", 400},
        {"{\"content\":\"x\",\"category_id\":\"abc\"}", 400}, {"{\"content\":\"x\",\"category_id\":999999}", 400}};
    for (const auto& [body, status] : bodies) {
        Reply reply = demo.postRaw(api + "/notes", body);
        QVERIFY2(reply.status == status, body.c_str());
        QVERIFY2(reply.body.is_object() && reply.body["message"].is_string(), reply.raw.c_str());
    }
    CHECK_STATUS(demo.postRaw(api + "/notes", "{\"content\":\"" + std::string(2 * 1024 * 1024, 'a') + "\"}"), 400);
    CHECK_STATUS(demo.get(api + "/notes?page=abc"), 400);
    CHECK_STATUS(demo.get(api + "/notes?page=1&category=1%20OR%201"), 400);
    CHECK_STATUS(demo.get(api + "/notes/99999999999999999999"), 404);
    CHECK_STATUS(demo.get("/nowhere"), 404);
    CHECK_STATUS(demo.get("/api/mobile/payment/status/PAY-../../etc"), 404);
    CHECK_STATUS(demo.post(api + "/auth/verify-email", {{"user_id", "1 OR 1=1"}, {"code", "123456"}}), 400);
}

void TestService::dataSurvivesARestart()
{
    ServiceProcess first(false);
    QVERIFY(first.start());
    Client client(first);
    Reply reg = client.post(api + "/auth/register", {{"username", "kalici"}, {"email", "k@example.org"}, {"password", "parola-123"}});
    const std::int64_t id = reg.body["data"]["user_id"];
    client.post(api + "/auth/verify-email", {{"user_id", id}, {"code", codeIn(lastMail(first))}});
    client.login("kalici", "parola-123");
    client.post(api + "/notes", {{"title", ""}, {"content", "kalıcı not"}, {"tags", Json::array()}, {"category_id", nullptr}});
    const std::string dataDir = first.dataDir().toStdString();
    const std::string oldCookie = client.cookie;
    first.stop();

    ServiceProcess second(false, QString::fromStdString(dataDir));
    QVERIFY(second.start());
    Client again(second);
    again.cookie = oldCookie; // sessions survive too
    QCOMPARE(again.get(api + "/notes?page=1").body["data"]["notes"][0]["content"], "kalıcı not");
    CHECK_STATUS(again.login("kalici", "parola-123"), 200);
}

void TestService::consoleHoldsNoSecrets()
{
    Client demo(m_service);
    Reply reply = demo.login("demo", "Velmor2026!");
    const QByteArray output = m_service.output();
    QVERIFY(!output.contains("Velmor2026!"));
    QVERIFY(!output.contains(QByteArray::fromStdString(reply.body["data"]["token"].get<std::string>())));
    QVERIFY(!output.contains("parola-123"));
}

QTEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"
