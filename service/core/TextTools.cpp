/*
 * Turns HTML note bodies into plain text, tag suggestions, summaries and search text, with Turkish
 * rules for letter case and word endings. textLines comes first on each of these paths: it strips
 * the markup and leaves line ends where blocks were. From there folded tidies the white space for
 * plainText and summarize, while contentWords cuts text into folded words with stems, by which
 * suggestTags and summarize count. Text is mostly walked through decode, which reads malformed
 * bytes as U+FFFD instead of failing, so those steps work on input that is not valid UTF-8. The
 * functions share no changing state, only constant tables built on first use.
 */
#include "TextTools.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace velmor::service::text {

namespace {

// Filler words that never make a useful tag, in Turkish folded case (and a few English ones, since
// notes mix both).
const std::unordered_set<std::string_view>& stopWords()
{
    // Looked up with the folded word before its ending is cut, so inflected forms such as "bunu"
    // and "bunun" need entries of their own. An entry must be spelled as foldTurkish leaves it, or
    // it will not match.
    static const std::unordered_set<std::string_view> words{
        "acaba",  "ama",      "ancak",   "artık",    "aslında",    "ayrıca", "az",      "bana",    "bazı",
        "belki",  "ben",      "bende",   "beni",     "benim",      "beri",   "bile",    "bir",     "biraz",
        "birçok", "biri",     "birkaç",  "birlikte", "birşey",     "biz",    "bize",    "bizi",    "bizim",
        "bizler", "böyle",    "bu",      "buna",     "bunda",      "bundan", "bunlar",  "bunları", "bunların",
        "bunu",   "bunun",    "burada",  "bütün",    "çok",        "çünkü",  "da",      "daha",    "dahi",
        "de",     "defa",     "değil",   "diğer",    "diye",       "dolayı", "eden",    "eder",    "edildi",
        "en",     "etmek",    "etti",    "evet",     "fakat",      "gayet",  "gibi",    "göre",    "hangi",
        "hatta",  "hayır",    "hem",     "hep",      "hepsi",      "her",    "herkes",  "hiç",     "için",
        "içinde", "idi",      "iken",    "ile",      "ilgili",     "imiş",   "ise",     "işte",    "kadar",
        "kendi",  "kendine",  "kez",     "ki",       "kim",        "kimse",  "lakin",   "mı",      "mi",
        "mu",     "mü",       "nasıl",   "ne",       "neden",      "nerede", "nereye",  "niçin",   "niye",
        "o",      "olabilir", "olacak",  "olan",     "olarak",     "oldu",   "oldukça", "olduğu",  "olduğunu",
        "olmak",  "olması",   "olmayan", "olmuş",    "olsa",       "olur",   "on",      "ona",     "ondan",
        "onlar",  "onlara",   "onları",  "onların",  "onu",        "onun",   "orada",   "öyle",    "önce",
        "pek",    "sadece",   "sana",    "sen",      "seni",       "senin",  "siz",     "size",    "sizi",
        "sizin",  "sizler",   "sonra",   "şey",      "şeyi",       "şeyler", "şimdi",   "şöyle",   "şu",
        "şuna",   "şunu",     "tabi",    "tabii",    "tarafından", "tüm",    "üzere",   "var",     "ve",
        "veya",   "ya",       "yada",    "yani",     "yine",       "yok",    "yoksa",   "zaten",   "about",
        "also",   "and",      "are",     "been",     "but",        "could",  "for",     "from",    "have",
        "into",   "just",     "more",    "most",     "not",        "only",   "other",   "over",    "should",
        "some",   "such",     "than",    "that",     "the",        "their",  "them",    "then",    "there",
        "they",   "this",     "very",    "was",      "were",       "what",   "when",    "where",   "which",
        "will",   "with",     "would",   "you",      "your"};
    return words;
}

// Inflectional endings taken off a word, longest first, so that its forms count as one word. Only
// endings that leave at least four letters are taken, which keeps short roots whole.
const std::vector<std::string_view>& suffixes()
{
    // Sorted once, on first use. The views point at string literals, so they stay valid for the
    // whole run.
    static const std::vector<std::string_view> endings = [] {
        std::vector<std::string_view> list{
            "lerinden", "larından", "lerinde", "larında", "lerine", "larına", "lerini", "larını", "ımızın",
            "imizin",   "umuzun",   "ümüzün",  "lerin",   "ların",  "leri",   "ları",   "ımız",   "imiz",
            "umuz",     "ümüz",     "ınız",    "iniz",    "unuz",   "ünüz",   "ından",  "inden",  "undan",
            "ünden",    "ında",     "inde",    "unda",    "ünde",   "ının",   "inin",   "unun",   "ünün",
            "ndan",     "nden",     "ler",     "lar",     "dan",    "den",    "tan",    "ten",    "nda",
            "nde",      "nın",      "nin",     "nun",     "nün",    "yla",    "yle",    "sı",     "si",
            "su",       "sü",       "yı",      "yi",      "yu",     "yü",     "ya",     "ye",     "da",
            "de",       "ta",       "te",      "ın",      "in",     "un",     "ün",     "la",     "le",
            "ı",        "i",        "u",       "ü",       "a",      "e"};
        // Sizes are in bytes, so ı and ü count twice. Where one ending closes another, as "den"
        // closes "lerinden", the longer one still has more bytes and is tried first.
        std::stable_sort(list.begin(), list.end(),
                         [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
        return list;
    }();
    return endings;
}

// Counted in code points, not bytes. Shorter words are dropped before the stop words are looked
// up.
constexpr std::size_t minimumLetters = 3;
// Letters that must remain after a cut: "evler" keeps its "ler", since only "ev" would be left.
constexpr std::size_t minimumStem = 4;
constexpr std::size_t longestSentence = 400; // code points kept of one summary sentence

// Decodes one UTF-8 character at `i`; invalid bytes read as U+FFFD, one byte long.
char32_t decode(std::string_view s, std::size_t& i)
{
    // The cast keeps bytes from 0x80 up positive where char is signed; the shifts and comparisons
    // below rely on that. The caller must pass an `i` below s.size().
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    // The lead byte gives the length. A continuation byte (0x80 to 0xBF) in this place matches no
    // pattern and gives 0.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The lead byte's payload bits come first, then six bits from each continuation byte. For ş,
    // bytes C5 9F: 0xC5 & 0x1F = 5, 5 << 6 = 320, and 320 | 0x1F = 351, which is U+015F.
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) >> 6) != 0x2) {
            // Steps over the lead byte alone, so the byte that broke the sequence is read afresh:
            // C3 41 gives U+FFFD and then 'A'. Since `i` moves on in each branch, loops built on
            // decode end.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += len;
    return cp;
}

// Writes one code point as UTF-8, the reverse of decode: 351 (ş) becomes 0xC0 | 5 = C5 and 0x80 |
// 0x1F = 9F.
void append(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Lower-cases one code point for comparing words, and also takes the circumflex off â, î and û.
// Code points outside these rules come back unchanged.
char32_t foldTurkish(char32_t cp)
{
    if (cp == U'I')
        return U'ı';
    if (cp == U'İ')
        return U'i';
    if (cp >= U'A' && cp <= U'Z')
        return cp + 32;
    // Capitals here lie 32 below their small letters, as Ç (C7) and ç (E7). D7 is the
    // multiplication sign, which adding 32 would turn into the division sign.
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)
        return cp + 32; // Ç, Ö, Ü and the other Latin-1 capitals
    // These two sit directly before their small letters: Ğ is U+011E and ğ is U+011F.
    if (cp == U'Ğ' || cp == U'Ş')
        return cp + 1;
    if (cp == U'â')
        return U'a'; // the circumflex only marks a long vowel
    if (cp == U'î')
        return U'i';
    if (cp == U'û')
        return U'u';
    return cp;
}

// Decides what belongs to a word. Digits count too, so "covid19" stays one word; contentWords
// later drops words made of digits alone. Above ASCII it works by exclusion: what none of the
// ranges rules out is a letter.
bool isLetter(char32_t cp)
{
    if (cp < 0x80)
        return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9');
    if (cp < 0xC0)
        return false; // Latin-1 punctuation and symbols, no-break space
    if (cp == 0xD7 || cp == 0xF7)
        return false;
    // This range includes the curly apostrophe U+2019, so contentWords gets to see it as a
    // possible start of a suffix.
    if (cp >= 0x2000 && cp <= 0x2BFF)
        return false; // punctuation, arrows, symbols
    if (cp >= 0x3000 && cp <= 0x303F)
        return false;
    if (cp >= 0x1F000)
        return false; // emoji
    // U+FFFD is what decode returns for a malformed byte; refusing it ends the word there and
    // keeps the replacement character out of tags. U+FEFF is the byte order mark.
    return cp != 0xFFFD && cp != 0xFEFF;
}

bool isSentenceEnd(char32_t cp)
{
    return cp == '.' || cp == '!' || cp == '?' || cp == U'…';
}

// The value of an HTML character reference such as "amp", "#351" or "#x15F"; 0 when unknown.
char32_t entityValue(std::string_view name)
{
    // A lone "#" is too short for this branch, finds no name in the table below and gives 0.
    if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        // Seven digits at most keep the sum within 32 bits, even in hexadecimal (0xFFFFFFF).
        if (digits.empty() || digits.size() > 7)
            return 0;
        char32_t value = 0;
        for (char c : digits) {
            int d = c >= '0' && c <= '9' ? c - '0' : -1;
            // Setting bit 0x20 makes the letter small, so 'F' and 'f' both give 15.
            if (hex && d < 0 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
                d = (c | 0x20) - 'a' + 10;
            if (d < 0)
                return 0;
            // "#351" runs through 3, 35 and 351; "#x15F" through 1, 21 and 21 * 16 + 15 = 351.
            value = value * (hex ? 16 : 10) + static_cast<char32_t>(d);
        }
        // Surrogates and values past U+10FFFF are no characters that UTF-8 can carry, so they
        // become U+FFFD. "#0" yields 0 and is treated like an unknown name.
        return value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF) ? U'\uFFFD' : value;
    }
    // Names are case-sensitive, which keeps "Ccedil" and "ccedil" apart. nbsp is mapped to a plain
    // space; shy has a value of its own so that textLines can tell it from an unknown name.
    static const std::unordered_map<std::string_view, char32_t> named{
        {"nbsp", U' '},   {"amp", U'&'},    {"lt", U'<'},     {"gt", U'>'},     {"quot", U'"'},
        {"apos", U'\''},  {"ccedil", U'ç'}, {"Ccedil", U'Ç'}, {"ouml", U'ö'},   {"Ouml", U'Ö'},
        {"uuml", U'ü'},   {"Uuml", U'Ü'},   {"scedil", U'ş'}, {"Scedil", U'Ş'}, {"gbreve", U'ğ'},
        {"Gbreve", U'Ğ'}, {"imath", U'ı'},  {"inodot", U'ı'}, {"Idot", U'İ'},   {"acirc", U'â'},
        {"icirc", U'î'},  {"ucirc", U'û'},  {"hellip", U'…'}, {"ndash", U'–'},  {"mdash", U'—'},
        {"rsquo", U'’'},  {"lsquo", U'‘'},  {"ldquo", U'“'},  {"rdquo", U'”'},  {"laquo", U'«'},
        {"raquo", U'»'},  {"shy", 0xAD}};
    const auto it = named.find(name);
    return it == named.end() ? 0 : it->second;
}

// Expects the name in small letters and without its slash, as textLines prepares it, so opening
// and closing tags are treated alike.
bool isBlockTag(std::string_view name)
{
    static const std::unordered_set<std::string_view> blocks{
        "p",  "div",     "br",      "li",     "ul",     "ol", "h1",    "h2",         "h3",
        "h4", "h5",      "h6",      "tr",     "td",     "th", "table", "blockquote", "pre",
        "hr", "section", "article", "header", "footer", "dd", "dt"};
    return blocks.count(name) > 0;
}

// The text of an HTML body with each block (paragraph, line break, list item…) on its own line. The
// contents of script and style elements and of comments are dropped; unknown entities read as a space.
std::string textLines(const std::string& html)
{
    std::string out;
    out.reserve(html.size());
    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        // A '<' counts as markup only before a letter, '/', '!' or '?', so the one in "a < b"
        // stays in the text.
        const bool opensTag = c == '<' && i + 1 < html.size() &&
                              (std::isalpha(static_cast<unsigned char>(html[i + 1])) != 0 ||
                               html[i + 1] == '/' || html[i + 1] == '!' || html[i + 1] == '?');
        if (opensTag) {
            // Tested before the general tag, because a comment may hold a '>' that would end it
            // too early. A comment that is never closed swallows the rest.
            if (html.compare(i, 4, "<!--") == 0) {
                const std::size_t end = html.find("-->", i + 4);
                i = end == std::string::npos ? html.size() : end + 3;
                out += ' ';
                continue;
            }
            const std::size_t end = html.find('>', i + 1);
            if (end == std::string::npos) { // an unclosed tag: the rest is markup, not text
                break;
            }
            std::size_t n = i + 1;
            if (n < end && html[n] == '/')
                ++n;
            std::string name;
            // Twelve characters are enough to tell the names apart: the longest one looked for,
            // "blockquote", has ten. For "<!doctype" the name stays empty and the tag reads as a
            // space.
            while (n < end && std::isalnum(static_cast<unsigned char>(html[n])) != 0 && name.size() < 12)
                name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[n++])));
            i = end + 1;
            // A tag ending in "/>" is taken to have no contents, so nothing after it is skipped.
            if ((name == "script" || name == "style") && html[end - 1] != '/') {
                const std::string close = "</" + name;
                std::size_t stop = i;
                // Looks for the closing tag in either case by comparing a lower-cased piece at
                // each "</". Other "</" inside a script, in a string for example, are stepped
                // over.
                while (stop != std::string::npos) {
                    stop = html.find("</", stop);
                    if (stop == std::string::npos)
                        break;
                    std::string candidate = html.substr(stop, close.size());
                    std::transform(candidate.begin(), candidate.end(), candidate.begin(),
                                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
                    if (candidate == close)
                        break;
                    stop += 2;
                }
                const std::size_t after =
                    stop == std::string::npos ? std::string::npos : html.find('>', stop);
                // Without a closing tag the rest of the body counts as script or style and is
                // dropped.
                i = after == std::string::npos ? html.size() : after + 1;
            }
            // A tag leaves at least a space behind, so that "one</li><li>two" does not run
            // together. The surplus is folded away later, or simply separates words.
            out += isBlockTag(name) ? '\n' : ' ';
            continue;
        }
        if (c == '&') {
            // Only a short look ahead, so that a body of ampersands costs no more than any other text.
            const std::size_t semi = html.substr(i + 1, 10).find(';');
            if (semi != std::string::npos) {
                const std::string_view name(html.data() + i + 1, semi);
                // Rejects chance finds: in "a & b; c" the name would be " b", whose space shows
                // that the '&' is plain text, to be copied as it stands.
                const bool plausible = !name.empty() && std::all_of(name.begin(), name.end(), [](char ch) {
                    return std::isalnum(static_cast<unsigned char>(ch)) != 0 || ch == '#';
                });
                if (plausible) {
                    const char32_t value = entityValue(name);
                    // A soft hyphen leaves nothing, so "kal&shy;em" reads "kalem" as one word; an
                    // unknown name leaves a space.
                    if (value == 0 || value == 0xAD) {
                        out += value == 0 ? " " : "";
                    } else {
                        // The decoded character goes straight to the output and is not scanned
                        // again: "&amp;lt;" gives the text "&lt;", not a '<'.
                        append(out, value);
                    }
                    // Passes the '&', the name and the ';': 3 + 2 = 5 characters for "&amp;".
                    i += semi + 2;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// Strips ASCII white space from both ends; text made of nothing else gives an empty string.
std::string trimmed(std::string_view s)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

// Folds runs of white space into one space, keeping line ends when `keepLines` is set.
std::string folded(const std::string& text, bool keepLines)
{
    std::string out;
    out.reserve(text.size());
    bool pendingSpace = false, pendingLine = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        const char32_t cp = decode(text, i);
        if (cp == ' ' || cp == '\t' || cp == '\r' || cp == 0xA0 || cp == '\n' || cp == 0x2028 ||
            cp == 0x2029) {
            // One line end anywhere in a run marks the whole run: "a \n  b" becomes "a\nb" with
            // `keepLines` and "a b" without.
            pendingLine = pendingLine || cp == '\n' || cp == 0x2028 || cp == 0x2029;
            pendingSpace = true;
            continue;
        }
        // The separator is written only once a visible character follows, so none is left at the
        // start or end of the result.
        if (pendingSpace && !out.empty())
            out += keepLines && pendingLine ? '\n' : ' ';
        pendingSpace = pendingLine = false;
        // Copies the source bytes rather than encoding `cp` again, so malformed bytes pass through
        // unchanged instead of turning into U+FFFD.
        out.append(text, start, i - start);
    }
    return out;
}

// One content word in two shapes: `stem` is the key for counting, `form` is what suggestTags may
// show.
struct Word {
    std::string form; // folded surface form
    std::string stem;
};

// Cuts up to three endings, one a pass: "kalemlerde" loses "de", then "ler", and stays at "kalem".
// The stem need not be a real word, as it serves only as a key and is not shown.
std::string stemOf(const std::string& word)
{
    std::string stem = word;
    for (int pass = 0; pass < 3; ++pass) {
        bool cut = false;
        for (std::string_view ending : suffixes()) {
            // The size test comes first: it keeps the subtraction from wrapping and stops an
            // ending from consuming the whole word.
            if (stem.size() <= ending.size() ||
                stem.compare(stem.size() - ending.size(), ending.size(), ending) != 0)
                continue;
            const std::string rest = stem.substr(0, stem.size() - ending.size());
            std::size_t letters = 0;
            // Counts the bytes that are not continuation bytes, which gives letters rather than
            // bytes.
            for (std::size_t k = 0; k < rest.size(); ++k)
                letters += (static_cast<unsigned char>(rest[k]) >> 6) != 0x2;
            // Goes on to shorter endings instead of giving up: "evlerinde" cannot lose "lerinde",
            // which leaves two letters, but loses "inde" and becomes "evler".
            if (letters < minimumStem)
                continue;
            stem = rest;
            cut = true;
            break;
        }
        if (!cut)
            break;
    }
    return stem;
}

// The content words of a piece of text, folded, stop words and numbers dropped. A word's ending after
// an apostrophe (İstanbul'da) is a suffix and is left out.
std::vector<Word> contentWords(std::string_view text)
{
    std::vector<Word> result;
    std::string current;
    std::size_t letters = 0;
    bool digitsOnly = true, skipping = false;
    const auto finish = [&] {
        // The tests run on the folded form, so "BİR" is found as "bir". An empty `current` fails
        // the first one, which makes finish harmless between separators.
        if (letters >= minimumLetters && !digitsOnly && stopWords().count(current) == 0)
            result.push_back(Word{current, stemOf(current)});
        current.clear();
        letters = 0;
        digitsOnly = true;
        skipping = false;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = decode(text, i);
        if (isLetter(cp)) {
            // Letters after an apostrophe are read but not kept, until a character that is no
            // letter calls finish.
            if (skipping)
                continue;
            append(current, foldTurkish(cp));
            ++letters;
            digitsOnly = digitsOnly && cp >= '0' && cp <= '9';
            continue;
        }
        // An apostrophe starts a suffix only between letters. In a quoted 'kalem' the first mark
        // has no letters before it and the last none after it, so both simply end a word.
        if ((cp == '\'' || cp == U'’') && letters > 0 && i < text.size()) {
            // A copy, so that looking ahead does not consume the next letter.
            std::size_t peek = i;
            if (isLetter(decode(text, peek))) {
                skipping = true;
                continue;
            }
        }
        finish();
    }
    // The last word may have no separator after it.
    finish();
    return result;
}

// Sentences of line-structured text: a line end, or . ! ? … before white space, ends one.
std::vector<std::string> sentences(const std::string& text)
{
    std::vector<std::string> result;
    std::size_t start = 0, i = 0;
    const auto cut = [&](std::size_t end) {
        // Trimming removes the space or line end between two sentences; pieces that turn out empty
        // are not stored.
        std::string sentence = trimmed(std::string_view(text).substr(start, end - start));
        if (!sentence.empty())
            result.push_back(std::move(sentence));
        start = end;
    };
    while (i < text.size()) {
        const char32_t cp = decode(text, i);
        if (cp == '\n') {
            // A line end closes a sentence even without punctuation, which keeps headings and list
            // items apart from the text after them. The caller must therefore fold with
            // `keepLines` set.
            cut(i);
        } else if (isSentenceEnd(cp) && (i == text.size() || text[i] == ' ' || text[i] == '\n')) {
            cut(i);
        }
    }
    // Picks up a last sentence without an end mark. If the text was already cut at its end, the
    // piece is empty and is skipped.
    cut(text.size());
    return result;
}

// At most `longestSentence` characters of a sentence, cut at a word boundary.
std::string shortened(const std::string& sentence)
{
    // `i` and `lastSpace` are byte offsets while `count` counts code points; decode keeps `i` on a
    // character boundary.
    std::size_t i = 0, count = 0, lastSpace = std::string::npos;
    while (i < sentence.size() && count < longestSentence) {
        if (sentence[i] == ' ')
            lastSpace = i;
        decode(sentence, i);
        ++count;
    }
    if (i >= sentence.size())
        return sentence;
    // With no space to cut at, the cut falls at `i`, which is still between two characters. The
    // ellipsis comes on top of the limit.
    return sentence.substr(0, lastSpace != std::string::npos && lastSpace > 0 ? lastSpace : i) + "…";
}

} // namespace

std::string lowerTurkish(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t cp = decode(text, i);
        // The one-byte step tells a malformed byte from a real U+FFFD in the text, which takes
        // three bytes and is written back as itself.
        if (cp == 0xFFFD && i - start == 1 && static_cast<unsigned char>(text[start]) >= 0x80)
            out += text[start]; // keep bytes that are not UTF-8 as they are
        else if (cp == U'â' || cp == U'î' || cp == U'û')
            out.append(text, start, i - start);
        else
            append(out, foldTurkish(cp));
    }
    return out;
}

// Markup goes first, as the spaces and line ends it leaves are merged by the folding:
// "<p>Merhaba&nbsp;<b>dünya</b></p>" gives "Merhaba dünya".
std::string plainText(const std::string& html)
{
    return trimmed(folded(textLines(html), false));
}

std::vector<std::string> suggestTags(const std::string& html, std::size_t count)
{
    // The words that share a stem: how often they occur, the index of the first one, and the count
    // of each form.
    struct Group {
        std::size_t total = 0;
        std::size_t first = 0;
        std::unordered_map<std::string, std::size_t> forms;
    };
    // No folding is needed here, since white space of whatever length only separates words.
    const std::vector<Word> words = contentWords(textLines(html));
    std::unordered_map<std::string, Group> groups;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // `inserted` is true just for the first word of a stem, so `first` keeps the earliest
        // position.
        auto [it, inserted] = groups.try_emplace(words[i].stem);
        if (inserted)
            it->second.first = i;
        ++it->second.total;
        ++it->second.forms[words[i].form];
    }
    // Pointers into `groups`; the map must not lose entries while they are in use.
    std::vector<const Group*> ranked;
    ranked.reserve(groups.size());
    for (const auto& entry : groups)
        ranked.push_back(&entry.second);
    // No two groups share a `first`, so the order is fully settled and does not depend on how the
    // hash map walks its entries.
    std::sort(ranked.begin(), ranked.end(), [](const Group* a, const Group* b) {
        return a->total != b->total ? a->total > b->total : a->first < b->first;
    });
    std::vector<std::string> result;
    for (std::size_t i = 0; i < ranked.size() && result.size() < count; ++i) {
        // The shortest form, which is the least inflected; on a tie the one used most, then the
        // alphabetically first, so that answers repeat.
        const auto best = std::min_element(ranked[i]->forms.begin(), ranked[i]->forms.end(),
                                           [](const auto& a, const auto& b) {
                                               if (a.first.size() != b.first.size())
                                                   return a.first.size() < b.first.size();
                                               if (a.second != b.second)
                                                   return a.second > b.second;
                                               return a.first < b.first;
                                           });
        result.push_back(best->first);
    }
    return result;
}

std::string summarize(const std::string& html)
{
    const std::vector<std::string> all = sentences(folded(textLines(html), true));
    // About a fifth of the sentences, from two to five: 10 give 12 / 5 = 2, 20 give 22 / 5 = 4,
    // and from 23 on it is 5.
    const std::size_t count = std::clamp<std::size_t>((all.size() + 2) / 5, 2, 5);
    std::vector<std::size_t> chosen;
    // Short notes are returned whole, and an empty one gives an empty summary. Past this point
    // there are more sentences than `count`, so the pick below stays in range.
    if (all.size() <= count) {
        for (std::size_t i = 0; i < all.size(); ++i)
            chosen.push_back(i);
    } else {
        std::vector<std::vector<Word>> words;
        words.reserve(all.size());
        std::unordered_map<std::string, std::size_t> frequency;
        // The counts must cover the whole note before the first sentence is scored.
        for (const std::string& sentence : all) {
            words.push_back(contentWords(sentence));
            for (const Word& w : words.back())
                ++frequency[w.stem];
        }
        // A sentence represents the note when it holds many of the note's frequent words; dividing by
        // the square root of its length keeps long sentences from winning by length alone.
        std::vector<std::pair<double, std::size_t>> scored;
        for (std::size_t i = 0; i < all.size(); ++i) {
            std::unordered_set<std::string> seen;
            double score = 0;
            // A stem adds its count once per sentence, while repeats still lengthen the divisor.
            // Four different words with counts 3, 2, 2 and 1 score 8 / 2 = 4.
            for (const Word& w : words[i])
                if (seen.insert(w.stem).second)
                    score += static_cast<double>(frequency[w.stem]);
            // A sentence without content words gets 0 outright: 0 / 0 would be NaN, which the sort
            // cannot order.
            scored.emplace_back(
                words[i].empty() ? 0.0 : score / std::sqrt(static_cast<double>(words[i].size())), i);
        }
        // Being stable, the sort prefers the earlier of two sentences with equal scores.
        std::stable_sort(scored.begin(), scored.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (std::size_t i = 0; i < count; ++i)
            chosen.push_back(scored[i].second);
        // Goes from order of score back to order in the note.
        std::sort(chosen.begin(), chosen.end());
    }
    std::string joined;
    for (std::size_t index : chosen)
        joined += (joined.empty() ? "" : " ") + shortened(all[index]);
    return joined;
}

// Checks the bytes itself instead of using decode, whose U+FFFD could as well stand for a real
// U+FFFD in the text. Empty text is valid.
bool isValidUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The bounds on lead bytes are tighter than in decode: C0 and C1 could only begin overlong
        // forms of ASCII, and leads above F4 lie past U+10FFFF.
        std::size_t len = 0;
        if (c < 0x80)
            len = 1;
        else if ((c >> 5) == 0x6 && c >= 0xC2)
            len = 2;
        else if ((c >> 4) == 0xE)
            len = 3;
        else if ((c >> 3) == 0x1E && c <= 0xF4)
            len = 4;
        else
            return false;
        // A sequence cut off by the end of the text is invalid; checking first keeps the loop
        // below inside the string.
        if (i + len > text.size())
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2)
                return false;
        }
        i += len;
    }
    return true;
}

std::vector<std::string> searchFields(const std::string& title, const std::string& content,
                                      const std::string& tagsJson)
{
    // Title and body are there even when empty, so the result has at least two entries, and
    // searchText can take the first without a check.
    std::vector<std::string> fields{lowerTurkish(title), lowerTurkish(plainText(content))};
    // With exceptions turned off, malformed JSON gives a discarded value, which is no array, so
    // the note is searched without tags. Entries that are not strings are passed over.
    const nlohmann::json tags = nlohmann::json::parse(tagsJson, nullptr, false);
    if (tags.is_array()) {
        for (const auto& tag : tags) {
            if (tag.is_string())
                fields.push_back(lowerTurkish(tag.get<std::string>()));
        }
    }
    return fields;
}

// Title "Süt", body "Ekmek al" and tags ["Ev"] give "süt\nekmek al\nev". A query has to be lowered
// by lowerTurkish as well, or its capitals will not match.
std::string searchText(const std::string& title, const std::string& content, const std::string& tagsJson)
{
    const std::vector<std::string> fields = searchFields(title, content, tagsJson);
    std::string joined = fields.front();
    for (std::size_t i = 1; i < fields.size(); ++i) {
        joined += '\n';
        joined += fields[i];
    }
    return joined;
}

// Reads the source once and does not look at its own output, so the '&' of an added reference is
// not escaped again. The five characters are ASCII and cannot occur inside a multi-byte UTF-8
// character, so going byte by byte is enough. entityValue knows all five references.
std::string escapeHtml(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace velmor::service::text
