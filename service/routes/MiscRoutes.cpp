/*
 * Registers the HTTP routes for the AI text helpers and for a user's notifications. Both AI routes
 * run through one template that resolves the user, validates the content and checks the plan
 * before it calls the lambda that builds the answer. The notification routes resolve the user
 * first and bind that id into their SQL, so a request reaches only its own user's rows. The
 * writing routes take a database lock, change rows, keep the answer and commit, and only then send
 * the response.
 */
#include "NoteRecords.h"
#include "core/Router.h"
#include "core/TextTools.h"

#include <httplib.h>

namespace velmor::service {

namespace {

// 204800 bytes, counted as bytes and not as letters: a letter such as ş takes two bytes in UTF-8.
constexpr std::size_t maxAiContentBytes = 200 * 1024;

// The HTML body of an AI request's `content`, for a signed-in user. Empty, overlong, non-text and
// markup-only bodies are refused with 400 before any work is done.
std::string aiContent(const httplib::Request& request)
{
    const Json body = http::body(request);
    const std::string content = http::text(body, "content");
    // The size is tested first, so the UTF-8 check and the markup removal below run on at most
    // 204800 bytes; a text of exactly that size still passes.
    if (content.size() > maxAiContentBytes)
        throw HttpError{400, "Metin çok uzun: en fazla 200 KB işlenebilir."};
    if (!text::isValidUtf8(content))
        throw HttpError{400, "Metin geçerli UTF-8 değil."};
    // The plain text serves only this test. The content is returned with its markup, so the
    // helpers receive HTML.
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
    // The content is validated before the plan is looked at, so a malformed body gets 400 even on
    // a plan without AI.
    const std::string content = aiContent(request);
    if (!notes::planById(service, user.planId).aiEnabled) {
        std::string names;
        // allPlans sorts by price and then id, so the names are joined cheapest first, as in "A,
        // B".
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

// Reads by position: id, title, message, type, is_read, created_at. A SELECT that feeds it must
// keep that order.
Json notificationJson(const Row& row)
{
    return Json{{"id", row.integer(0)},      {"title", row.text(1)},          {"message", row.text(2)},
                {"type", row.text(3)},       {"is_read", row.integer(4) != 0}, {"created_at", row.text(5)}};
}

} // namespace

// The handlers hold the service by reference, so it must outlive the router's use of them.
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
        // Counted by its own query because the list stops at 100 rows: with 150 unread
        // notifications the list holds 100 and this says 150. COUNT yields a row even when nothing
        // matches, so the result can be dereferenced directly.
        const std::int64_t unread =
            service.db().queryOne("SELECT COUNT(*) FROM notifications WHERE user_id = ? AND is_read = 0", {user.id})->integer(0);
        http::ok(rs, Json{{"notifications", list}, {"unread_count", unread}});
    });
    routes.Put(api + R"(/notifications/(\d+)/read)", [&](const httplib::Request& rq, httplib::Response& rs) {
        const User user = service.requireUser(rq);
        Database::Lock lock(service.db(), true);
        // Zero changed rows means the id does not exist or belongs to another user; both get the
        // same 404, and the throw leaves before the commit.
        if (service.db().execute("UPDATE notifications SET is_read = 1 WHERE id = ? AND user_id = ?",
                                 {http::pathId(rq), user.id}) == 0)
            throw HttpError{404, "Bildirim bulunamadı."};
        // Kept before the commit, under the same lock as the update. Its data and message must
        // stay the same as those sent below.
        service.keepAnswer(user.id, Json::object(), "Bildirim okundu.");
        lock.commit();
        http::ok(rs, Json::object(), "Bildirim okundu.");
    });
    routes.Put(api + "/notifications/read-all", [&](const httplib::Request& rq, httplib::Response& rs) {
        const User user = service.requireUser(rq);
        Database::Lock lock(service.db(), true);
        // The number of changed rows is not checked: a user without notifications gets the success
        // answer too.
        service.db().execute("UPDATE notifications SET is_read = 1 WHERE user_id = ?", {user.id});
        service.keepAnswer(user.id, Json::object(), "Tüm bildirimler okundu.");
        lock.commit();
        http::ok(rs, Json::object(), "Tüm bildirimler okundu.");
    });
    routes.Post(api + "/notifications/test", [&](const httplib::Request& rq, httplib::Response& rs) {
        const User user = service.requireUser(rq);
        Database::Lock lock(service.db(), true);
        service.notify(user.id, "Test bildirimi", "Bu bir test bildirimidir. Bildirimleriniz çalışıyor!", "test");
        service.keepAnswer(user.id, Json::object(), "Test bildirimi gönderildi.");
        lock.commit();
        http::ok(rs, Json::object(), "Test bildirimi gönderildi.");
    });
}

} // namespace velmor::service
