/*
 * Fills a database with made-up content: a fixed demo account with notes, files, notifications and
 * a payment, or an account with as many generated notes as the caller asks for. Both look for the
 * user first; the demo seeding stops if it exists, the other adds notes to it. The notes go in
 * through direct SQL under one Database::Lock, and the search text is refreshed after the commit
 * because these inserts do not fill it. Categories come from the shared ones (user_id IS NULL).
 */
#include "Service.h"

#include "Security.h"

#include <ctime>
#include <fstream>

namespace velmor::service {

namespace {

// Field order matters, because demoNotes() fills these by position and leaves out trailing flags,
// which then stay false. For example, `"", false, true` after the tags means no category, not
// pinned, archived.
struct DemoNote {
    std::string title;
    std::string content;
    std::vector<std::string> tags;
    std::string category; // a shared category's name, or empty
    bool pinned = false;
    bool archived = false;
    bool trashed = false;
};

std::vector<DemoNote> demoNotes()
{
    // Titles also serve as keys: seedDemo() finds the notes that get files by exact title, so
    // renaming one here without changing the attach() calls drops its attachments silently.
    std::vector<DemoNote> notes{
        {"Hoş geldiniz", "<h2>Velmor'a hoş geldiniz 👋</h2><p>Notlarınızı <b>kartlar</b> hâlinde görür, "
                         "kategori ve etiketlerle <i>düzenlersiniz</i>.</p><ul><li>Sabitleyin</li><li>Arşivleyin</li>"
                         "<li>Paylaşın</li></ul>",
         {"başlangıç", "rehber"}, "Kişisel", true},
        {"Haftalık toplantı", "<p><b>Gündem:</b> sürüm planı, hata listesi, müşteri geri bildirimleri.</p>"
                              "<blockquote>Karar: sürüm Cuma günü çıkacak.</blockquote>",
         {"iş", "toplantı"}, "İş", true},
        {"Alışveriş listesi", "<ul><li>Süt</li><li>Ekmek</li><li>Zeytin</li><li>Çay</li></ul>", {"market"}, "Alışveriş"},
        {"Kitap önerileri", "<p>Tutunamayanlar, Saatleri Ayarlama Enstitüsü, İnce Memed.</p>", {"kitap", "okuma"},
         "Kişisel"},
        {"Proje fikri", "<p>Notları sesli okuyan bir özellik. <code>espeak</code> ile denenebilir.</p>",
         {"fikir", "proje"}, "Fikirler"},
        {"Sınav takvimi", "<p>Matematik: 12 Ocak<br>Fizik: 15 Ocak<br>Kimya: 19 Ocak</p>", {"okul", "sınav"}, "Okul"},
        {"Tatil planı", "<p>Kapadokya'da üç gün: balon turu, Göreme, Ihlara Vadisi.</p>", {"seyahat"}, "Kişisel"},
        {"Eski notlar", "<p>Geçen yılın hedefleri: spor, kitap, yabancı dil.</p>", {"hedef"}, "", false, true},
        {"Arşivlenmiş tarif", "<p>Mercimek çorbası: mercimek, soğan, havuç, kimyon.</p>", {"tarif"}, "", false,
         true},
        {"Silinecek taslak", "<p>Bu taslak artık gerekli değil.</p>", {"taslak"}, "", false, false, true},
        {"Eski alışveriş", "<p>Pil, ampul, koli bandı.</p>", {"market"}, "Alışveriş", false, false, true},
    };
    for (int i = 1; i <= 18; ++i)
        notes.push_back({"Günlük not " + std::to_string(i),
                         "<p>Bugün " + std::to_string(i) + ". gün. Kısa bir değerlendirme: <b>odak</b>, "
                         "<i>üretkenlik</i> ve dinlenme dengesi.</p>",
                         {"günlük"}, i % 3 == 0 ? "İş" : "Kişisel"});
    return notes;
}

} // namespace

void seedDemo(Service& service, const std::string& password)
{
    Database& db = service.db();
    // An existing demo account ends the call, so repeated calls add nothing twice, and a different
    // password is not applied to that account.
    if (db.queryOne("SELECT id FROM users WHERE username = 'demo'"))
        return;
    const std::string at = Service::now();
    const std::string hash = security::hashPassword(password);
    Database::Lock lock(db, true);
    const std::int64_t userId = db.insert("INSERT INTO users (username, email, password_hash, is_verified, plan_id, subscription_start_date, "
               "subscription_end_date, created_at) VALUES ('demo', 'demo@velmor.local', ?, 1, 2, ?, ?, ?)",
               {hash, at, Service::dateAfterDays(30), at});

    std::vector<DemoNote> notes = demoNotes();
    // Oldest first, so that the first notes of the list end up as the newest.
    for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
        // Stays NULL for an empty name, and also when no shared category has that name.
        SqlValue category = nullptr;
        if (!it->category.empty()) {
            if (auto row = db.queryOne("SELECT id FROM categories WHERE user_id IS NULL AND name = ?", {it->category}))
                category = row->integer(0);
        }
        Json tags = Json::array();
        for (const std::string& tag : it->tags)
            tags.push_back(tag);
        // A set deleted_at is what puts a note in the trash, while archiving sets both is_archived
        // and archived_at. "Eski notlar" thus gets 1, a time and NULL.
        db.execute("INSERT INTO notes (user_id, title, content, category_id, tags, is_pinned, is_archived, archived_at, "
                   "deleted_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {userId, it->title, it->content, category, tags.dump(),
                    static_cast<std::int64_t>(it->pinned), static_cast<std::int64_t>(it->archived),
                    it->archived ? SqlValue(at) : SqlValue(nullptr), it->trashed ? SqlValue(at) : SqlValue(nullptr), at, at});
    }

    // Searches this account's notes only, so a note of the same title elsewhere is not picked. An
    // unknown title adds neither file nor row.
    auto attach = [&](const std::string& noteTitle, const std::string& fileName, const std::string& mime,
                      const std::string& ext, const std::string& content) {
        auto note = db.queryOne("SELECT id FROM notes WHERE user_id = ? AND title = ?", {userId, noteTitle});
        if (!note)
            return;
        const std::string stored = security::randomToken(16) + "." + ext;
        // The temporary stream closes at the end of this statement, before the row goes in. Binary
        // mode keeps the bytes unchanged, so file_size can come from content.size(), which counts
        // bytes, not letters.
        std::ofstream(service.uploadsDir() / stored, std::ios::binary) << content;
        db.execute("INSERT INTO attachments (note_id, user_id, file_name, stored_name, mime_type, file_size, created_at) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?)",
                   {note->integer(0), userId, fileName, stored, mime, static_cast<std::int64_t>(content.size()), at});
    };
    attach("Haftalık toplantı", "toplantı-notları.txt", "text/plain", "txt",
           "Haftalık toplantı\n- Sürüm Cuma günü\n- Hata listesi gözden geçirildi\n");
    attach("Haftalık toplantı", "gündem.md", "text/markdown", "md", "# Gündem\n1. Sürüm\n2. Hatalar\n");
    attach("Haftalık toplantı", "katılımcılar.csv", "text/csv", "csv", "ad,rol\nAyşe,geliştirici\nMehmet,tasarımcı\n");
    attach("Proje fikri", "taslak.txt", "text/plain", "txt", "Sesli okuma özelliği için ilk taslak.\n");

    service.notify(userId, "Hoş geldiniz", "Velmor'a hoş geldiniz! Notlarınız sizi bekliyor.", "welcome");
    service.notify(userId, "Premium planınız etkin", "Premium planınız 30 gün boyunca etkin.", "payment");
    // Must follow the first notify() call, whose type it matches; the "payment" notification is
    // left as it was.
    db.execute("UPDATE notifications SET is_read = 1 WHERE user_id = ? AND type = 'welcome'", {userId});
    service.notify(userId, "Yeni özellik", "Artık notlarınız için AI ile etiket önerisi alabilirsiniz.", "info");

    db.execute("INSERT INTO payments (payment_id, user_id, plan_id, method, amount, status, billing_name, billing_email, "
               "billing_phone, created_at) VALUES (?, ?, 3, 'iban', 149.99, 'pending', 'Demo Kullanıcı', "
               "'demo@velmor.local', '', ?)",
               {"PAY-" + security::randomToken(8), userId, at});
    lock.commit();
    service.refreshSearchText();
}

namespace {

// Words of the generated notes; a few Turkish ones recur at known rates, so searches for them find a
// predictable share of an account.
const std::vector<std::string>& fillerWords()
{
    // Built once, on first use. Words are picked by index modulo their number (27), so adding or
    // removing one changes the generated text.
    static const std::vector<std::string> words{
        "toplantı", "rapor",  "plan",  "müşteri", "sürüm",  "liste", "taslak", "hedef", "okuma",
        "yazılım",  "deneme", "öneri", "bütçe",   "takvim", "görev", "ekip",   "sunum", "özet",
        "fikir",    "çizim",  "ölçüm", "şablon",  "güncel", "değer", "yorum",  "kayıt", "adım"};
    return words;
}

// A timestamp `minutesBefore` minutes before `base`, in the service's format.
std::string minutesBefore(std::time_t base, std::int64_t minutes)
{
    const std::time_t t = base - static_cast<std::time_t>(minutes) * 60;
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

} // namespace

std::int64_t seedNotes(Service& service, const std::string& username, const std::string& password,
                       std::int64_t count)
{
    Database& db = service.db();
    std::int64_t userId = 0;
    // An existing account keeps its password and plan, and the new notes join those it already
    // has; a second run therefore adds another `count` notes.
    if (auto row = db.queryOne("SELECT id FROM users WHERE username = ?", {username})) {
        userId = row->integer(0);
    } else {
        const std::string at = Service::now();
        userId = db.insert(
            "INSERT INTO users (username, email, password_hash, is_verified, plan_id, "
            "subscription_start_date, subscription_end_date, created_at) VALUES (?, ?, ?, 1, 3, ?, ?, ?)",
            {username, username + "@velmor.local", security::hashPassword(password), at,
             Service::dateAfterDays(365), at});
    }
    std::vector<std::int64_t> categories;
    for (const Row& row : db.query("SELECT id FROM categories WHERE user_id IS NULL ORDER BY id"))
        categories.push_back(row.integer(0));
    const std::vector<std::string>& words = fillerWords();
    const std::vector<std::string> tagPool{"iş",      "günlük", "ışık",   "proje", "okul",
                                           "seyahat", "kitap",  "market", "fikir", "toplantı",
                                           "Çalışma", "hedef",  "tarif",  "spor"};
    const std::time_t base = std::time(nullptr);

    Database::Lock lock(db, true);
    for (std::int64_t i = 0; i < count; ++i) {
        // Every fifth note is archived and every tenth (of the rest) is in the trash; every 40th is
        // pinned; pairs of neighbours share a time, so equal times meet at page boundaries.
        const bool archived = i % 5 == 4;
        // Of each ten notes, two are archived (4 and 9), one is in the trash (3) and seven are
        // neither.
        const bool trashed = !archived && i % 10 == 3;
        // Multiples of 40 end in 0, so a pinned note is neither archived nor in the trash.
        const bool pinned = i % 40 == 0;
        // The integer division comes first and makes the pairs: with count 10, notes 1 and 2 both
        // get 4 * 7 = 28 minutes, notes 7 and 8 get 7, and note 9 gets 0.
        const std::string at = minutesBefore(base, (count - i) / 2 * 7);
        std::string title = words[i % words.size()] + " " + std::to_string(i);
        // With the two phrases below, this gives known hit counts: notes 0 to 999 hold İstanbul in
        // 143 titles, IŞIK in 91 texts and ÇALIŞMA in 77.
        if (i % 7 == 0)
            title += " İstanbul";
        std::string content = "<p>";
        // Steps of 3 through 27 words visit nine of them and then repeat: note 0 uses the words at
        // 0, 3, 6 and so on up to 24. The filler of every third note therefore contains
        // "toplantı", the word at 0.
        for (std::int64_t w = 0; w < 40; ++w)
            content += words[(i * 7 + w * 3) % words.size()] + (w % 9 == 8 ? ". " : " ");
        content += "</p><p><b>Not " + std::to_string(i) + "</b>";
        if (i % 11 == 0)
            content += " IŞIK ve gölge";
        if (i % 13 == 0)
            content += " ÇALIŞMA saatleri";
        content += "</p>";
        Json tags = Json::array();
        // Gives zero to three tags; steps of 5 in a pool of 14 cannot repeat a tag within a note.
        // Note 3 takes indexes 3, 8 and 13 (proje, fikir, spor), and note 4 stores an empty array.
        for (std::int64_t t = 0; t < i % 4; ++t)
            tags.push_back(tagPool[(i + t * 5) % tagPool.size()]);
        // Every sixth note goes without a category. The empty() test must come before the modulo,
        // which would otherwise divide by zero.
        const SqlValue category = i % 6 == 5 || categories.empty()
                                      ? SqlValue(nullptr)
                                      : SqlValue(categories[i % categories.size()]);
        db.execute("INSERT INTO notes (user_id, title, content, category_id, tags, is_pinned, is_archived, "
                   "archived_at, "
                   "deleted_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {userId, title, content, category, tags.dump(), static_cast<std::int64_t>(pinned),
                    static_cast<std::int64_t>(archived), archived ? SqlValue(at) : SqlValue(nullptr),
                    trashed ? SqlValue(at) : SqlValue(nullptr), at, at});
    }
    lock.commit();
    service.refreshSearchText();
    return userId;
}

} // namespace velmor::service
