// Times the service's AI helpers on a 100 KB Turkish HTML note: the same calls the
// /ai/suggest-tags and /ai/generate-summary routes make. Run by hand: ai_bench [runs]
#include "core/TextTools.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A note of paragraphs built from varied, inflected Turkish sentences with markup and entities.
std::string sampleNote(std::size_t bytes)
{
    const std::vector<std::string> subjects{"Proje",   "Toplantı", "Bütçe",  "Takvim",  "Ekip",
                                            "Müşteri", "Rapor",    "Sunucu", "Tasarım", "İstanbul'daki ofis"};
    const std::vector<std::string> middles{
        "ekibinin planına göre",           "gelecek haftaya kadar",          "yöneticilerin onayıyla",
        "müşterilerimizin isteği üzerine", "raporların sonuçlarına bakarak", "&quot;acil&quot; olarak"};
    const std::vector<std::string> verbs{"gözden geçirildi.",     "yeniden planlandı!", "tamamlanacak mı?",
                                         "toplantıda konuşuldu.", "bütçeye eklendi.",   "ertelendi&hellip;"};
    std::string html;
    std::size_t n = 0;
    while (html.size() < bytes) {
        html += "<p>";
        // n runs on across paragraphs, so the text varies. As 7 % 6 is 1, the verbs simply go
        // round in order, while a middle stays for three sentences; with ten subjects, the same
        // sentence sequence returns after 90 sentences (15 paragraphs).
        for (int s = 0; s < 6; ++s, ++n)
            html += "<b>" + subjects[n % subjects.size()] + "</b> " + middles[(n / 3) % middles.size()] +
                    " " + verbs[(n * 7) % verbs.size()] + " ";
        html += "</p>\n";
    }
    return html;
}

// Returns the durations in ascending order, which report() needs because it reads its figures by
// position. The first run is counted like the others, with no warm-up.
template <typename Call> std::vector<double> time(int runs, Call&& call)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        call();
        // The clock is read before push_back runs, so growth of the vector is not in the sample.
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

// Needs at least one sample. With 30 runs it reads ms[15], ms[27] and ms[29]; with 6 it reads
// ms[3] and ms[5], so p90 equals the maximum.
void report(const char* name, const std::vector<double>& ms)
{
    std::printf("%-16s median %7.2f ms   p90 %7.2f ms   max %7.2f ms   (%zu runs)\n", name, ms[ms.size() / 2],
                ms[ms.size() * 9 / 10], ms.back(), ms.size());
}

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is not a number, and the clamp turns that into one run, so
    // report() never gets an empty list.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const std::string note = sampleNote(100 * 1024);
    std::printf("note: %zu bytes of HTML\n", note.size());

    // Declared outside the lambdas so that the last run's results can be printed at the end.
    std::vector<std::string> tags;
    std::string summary;
    report("suggestTags", time(runs, [&] { tags = velmor::service::text::suggestTags(note, 5); }));
    report("summarize", time(runs, [&] { summary = velmor::service::text::summarize(note); }));

    // Hostile bodies at the service's 200 KB limit: bare ampersands, unclosed comments and tags.
    for (const char* unit : {"&", "&#x", "<!--", "<a ", "</scrip"}) {
        std::string hostile;
        while (hostile.size() < 200 * 1024)
            hostile += unit;
        std::printf("hostile \"%s\": ", unit);
        // One sample covers both calls. A fifth of the runs, 6 by default; below 5 the division
        // gives 0, hence the clamp.
        report("both", time(std::max(1, runs / 5), [&] {
                   velmor::service::text::suggestTags(hostile, 5);
                   velmor::service::text::summarize(hostile);
               }));
    }

    std::printf("tags:");
    for (const std::string& tag : tags)
        std::printf(" [%s]", tag.c_str());
    std::printf("\nsummary: %zu bytes\n", summary.size());
    return 0;
}
