// From the bytes of a notes page to the notes home's ready list, beside nlohmann-json's bare parse
// of the same bytes, both in each repeat (the median of the per-repeat ratios and its p10-p90 spread);
// and the page search per keystroke over 1,000 notes.
#include "api/HttpClient.h"
#include "api/Requests.h"
#include "model/NoteSearch.h"
#include "screens/notes/HomeScreen.h"
#include "screens/notes/NoteListModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A page like the service's: HTML bodies of about 2 KB, tags, a category, two attachments.
QByteArray makePage(int count)
{
    Json notes = Json::array();
    const std::string paragraph = "<p>Toplantıda <b>sürüm planı</b> konuşuldu; <i>hata listesi</i> gözden geçirildi, "
                                  "müşteri geri bildirimleri toplandı ve yeni görevler dağıtıldı.</p>";
    for (int i = 0; i < count; ++i) {
        std::string body = "<h3>Not " + std::to_string(i) + "</h3>";
        while (body.size() < 2048)
            body += paragraph;
        Json note = Json::object();
        note["id"] = i + 1;
        note["title"] = "Başlık " + std::to_string(i);
        note["content"] = body;
        note["category"] = Json{{"id", 2}, {"name", "İş"}, {"color", "#10b981"}, {"created_at", "2026-01-01 10:00:00"}};
        note["category_id"] = 2;
        note["tags"] = Json::array({"iş", "toplantı", "sürüm"});
        note["is_pinned"] = i % 7 == 0;
        note["created_at"] = "2026-12-01 10:00:00";
        note["updated_at"] = "2026-12-02 11:30:00";
        note["attachments"] = Json::array(
            {Json{{"id", 1}, {"file_name", "rapor.pdf"}, {"file_size", 123456}, {"mime_type", "application/pdf"},
                  {"download_url", "https://127.0.0.1:8443/api/mobile/api.php/attachments/1/download"},
                  {"file_path", "0123456789abcdef0123456789abcdef.pdf"}},
             Json{{"id", 2}, {"file_name", "foto.png"}, {"file_size", 2048}, {"mime_type", "image/png"},
                  {"download_url", "https://127.0.0.1:8443/api/mobile/api.php/attachments/2/download"},
                  {"file_path", "fedcba9876543210fedcba9876543210.png"}}});
        notes.push_back(std::move(note));
    }
    Json page = Json::object();
    page["success"] = true;
    page["data"] = Json{{"notes", std::move(notes)},
                        {"pagination", Json{{"page", 1}, {"limit", count}, {"total", count}, {"total_pages", 1}}}};
    return json::serialise(page);
}

double elapsedMicroseconds(const std::function<void()>& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1000.0;
}

// The value below which `share` of the sorted values lie.
double quantile(const std::vector<double>& sorted, double share)
{
    return sorted[std::min(sorted.size() - 1, std::size_t(share * double(sorted.size())))];
}

struct Paired {
    std::vector<double> bare, ours, ratios;
};

// Both runs in every repeat, in alternating order, so that a busy machine slows both alike and each
// repeat gives one ratio.
Paired runPaired(int repeats, const std::function<void()>& bare, const std::function<void()>& ours)
{
    Paired result;
    for (int i = 0; i < repeats; ++i) {
        double b = 0, o = 0;
        if (i % 2 == 0) {
            b = elapsedMicroseconds(bare);
            o = elapsedMicroseconds(ours);
        } else {
            o = elapsedMicroseconds(ours);
            b = elapsedMicroseconds(bare);
        }
        result.bare.push_back(b);
        result.ours.push_back(o);
        result.ratios.push_back(o / b);
    }
    for (auto* list : {&result.bare, &result.ours, &result.ratios})
        std::sort(list->begin(), list->end());
    return result;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    for (int count : {50, 1000}) {
        const QByteArray bytes = makePage(count);
        HttpResponse response;
        response.status = 200;
        response.headers.insert("content-type", "application/json; charset=utf-8");
        response.body = bytes;
        const int repeats = count == 50 ? 400 : 60;

        NoteListModel model;
        NoteSearch search;
        const Paired paired = runPaired(
            repeats,
            [&] {
                const Json parsed = Json::parse(bytes.begin(), bytes.end());
                if (!parsed.is_object())
                    std::abort();
            },
            // What the notes home does with a page: parse, read, the card model and the search texts.
            [&] {
                Json body = api::parseBody(response);
                if (!json::requireBool(body, "success"))
                    std::abort();
                HomeScreen::Page page = HomeScreen::readNotesPage(std::move(body));
                search.reset(page.notes);
                model.setNotes(std::move(page.notes));
            });
        std::printf("%4d notes (%7lld bytes): bare parse %8.1f us, ready list %8.1f us (medians); "
                    "ratio median %.2f (p10 %.2f, p90 %.2f)\n",
                    count, static_cast<long long>(bytes.size()), quantile(paired.bare, 0.5),
                    quantile(paired.ours, 0.5), quantile(paired.ratios, 0.5), quantile(paired.ratios, 0.1),
                    quantile(paired.ratios, 0.9));
    }

    // Typing "sürüm planı" one key at a time over 1,000 notes.
    Json body = api::parseBody([&] {
        HttpResponse r;
        r.status = 200;
        r.headers.insert("content-type", "application/json");
        r.body = makePage(1000);
        return r;
    }());
    HomeScreen::Page page = HomeScreen::readNotesPage(std::move(body));
    const QString typed = QStringLiteral("sürüm planı");
    std::vector<double> keys;
    NoteSearch search;
    search.reset(page.notes);
    for (int run = 0; run < 20; ++run) {
        for (int length = 1; length <= typed.size(); ++length) {
            QElapsedTimer timer;
            timer.start();
            const QList<NoteRecord> found = search.filter(typed.left(length));
            keys.push_back(timer.nsecsElapsed() / 1000.0);
            if (found.isEmpty())
                std::abort();
        }
    }
    std::sort(keys.begin(), keys.end());
    std::printf("search over 1000 notes, per keystroke: median %.1f us, worst %.1f us\n", keys[keys.size() / 2], keys.back());
    return 0;
}
