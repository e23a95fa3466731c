#include "TextTools.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

namespace velmor::service::text {

namespace {

const std::set<std::string>& stopWords()
{
    static const std::set<std::string> words{
        "ve", "veya", "ile", "için", "ama", "fakat", "gibi", "daha", "çok", "bir", "bu", "şu", "o", "da", "de",
        "ki", "mi", "ne", "olan", "olarak", "sonra", "önce", "kadar", "bile", "her", "hem", "ise", "diye", "şey",
        "gibi", "bunu", "şunu", "onun", "bunun", "bizim", "sizin", "onlar", "biz", "siz", "ben", "sen", "değil",
        "olan", "oldu", "olur", "olacak", "yani", "ancak", "çünkü", "nasıl", "neden", "niçin", "hangi", "gibi",
        "this", "that", "with", "from", "have", "will", "what", "when", "where", "which", "there", "their",
        "about", "would", "could", "should", "into", "than", "then", "them", "they", "your", "also", "just",
        "been", "were", "only", "some", "more", "most", "very", "such", "each", "other", "over", "after"};
    return words;
}

// UTF-8 length of a character from its first byte.
std::size_t charLength(unsigned char c)
{
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xE) return 3;
    if ((c >> 3) == 0x1E) return 4;
    return 1;
}

bool isWordChar(const std::string& ch)
{
    if (ch.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(ch[0]);
        return std::isalnum(c) != 0;
    }
    return ch.size() > 1; // letters outside ASCII (Turkish and others)
}

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> result;
    std::string current;
    std::size_t letters = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = std::min(charLength(static_cast<unsigned char>(text[i])), text.size() - i);
        const std::string ch = text.substr(i, len);
        i += len;
        if (isWordChar(ch)) {
            current += ch;
            ++letters;
            continue;
        }
        if (letters >= 4)
            result.push_back(lowerTurkish(current));
        current.clear();
        letters = 0;
    }
    if (letters >= 4)
        result.push_back(lowerTurkish(current));
    result.erase(std::remove_if(result.begin(), result.end(), [](const std::string& w) {
                     return stopWords().count(w) > 0 || std::all_of(w.begin(), w.end(), ::isdigit);
                 }),
                 result.end());
    return result;
}

std::vector<std::string> sentences(const std::string& text)
{
    std::vector<std::string> result;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        current += text[i];
        const bool end = text[i] == '.' || text[i] == '!' || text[i] == '?' || text[i] == '\n';
        if (end && (i + 1 == text.size() || text[i + 1] == ' ' || text[i + 1] == '\n')) {
            const auto first = current.find_first_not_of(" \n\t");
            if (first != std::string::npos)
                result.push_back(current.substr(first));
            current.clear();
        }
    }
    const auto first = current.find_first_not_of(" \n\t");
    if (first != std::string::npos)
        result.push_back(current.substr(first));
    return result;
}

} // namespace

std::string lowerTurkish(const std::string& text)
{
    static const std::vector<std::pair<std::string, std::string>> pairs{
        {"İ", "i"}, {"I", "ı"}, {"Ç", "ç"}, {"Ğ", "ğ"}, {"Ö", "ö"}, {"Ş", "ş"}, {"Ü", "ü"}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [upper, lower] : pairs) {
            if (text.compare(i, upper.size(), upper) == 0) {
                out += lower;
                i += upper.size();
                replaced = true;
                break;
            }
        }
        if (replaced)
            continue;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        ++i;
    }
    return out;
}

std::string plainText(const std::string& html)
{
    std::string out;
    bool inTag = false;
    for (std::size_t i = 0; i < html.size(); ++i) {
        const char c = html[i];
        if (c == '<') {
            inTag = true;
            out += ' ';
            continue;
        }
        if (c == '>') {
            inTag = false;
            continue;
        }
        if (!inTag)
            out += c;
    }
    static const std::vector<std::pair<std::string, std::string>> entities{
        {"&nbsp;", " "}, {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}};
    for (const auto& [entity, value] : entities) {
        for (std::size_t pos = out.find(entity); pos != std::string::npos; pos = out.find(entity, pos + value.size()))
            out.replace(pos, entity.size(), value);
    }
    std::string folded;
    bool space = true;
    for (char c : out) {
        const bool isSpace = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (isSpace) {
            if (!space)
                folded += ' ';
            space = true;
        } else {
            folded += c;
            space = false;
        }
    }
    while (!folded.empty() && folded.back() == ' ')
        folded.pop_back();
    return folded;
}

std::vector<std::string> keywords(const std::string& text, std::size_t count)
{
    const std::vector<std::string> all = words(text);
    std::unordered_map<std::string, std::pair<int, std::size_t>> stats; // count, first position
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto [it, inserted] = stats.try_emplace(all[i], 0, i);
        ++it->second.first;
    }
    std::vector<std::pair<std::string, std::pair<int, std::size_t>>> ranked(stats.begin(), stats.end());
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        if (a.second.first != b.second.first)
            return a.second.first > b.second.first;
        return a.second.second < b.second.second;
    });
    std::vector<std::string> result;
    for (std::size_t i = 0; i < ranked.size() && result.size() < count; ++i)
        result.push_back(ranked[i].first);
    return result;
}

std::string summary(const std::string& text, std::size_t count)
{
    const std::vector<std::string> all = sentences(text);
    if (all.size() <= count) {
        std::string joined;
        for (const std::string& s : all)
            joined += (joined.empty() ? "" : " ") + s;
        return joined;
    }
    std::map<std::string, int> frequency;
    for (const std::string& w : words(text))
        ++frequency[w];
    std::vector<std::pair<double, std::size_t>> scored;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::vector<std::string> ws = words(all[i]);
        double score = 0;
        for (const std::string& w : ws)
            score += frequency[w];
        scored.emplace_back(ws.empty() ? 0 : score / (1.0 + ws.size() * 0.1), i);
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < count; ++i)
        chosen.push_back(scored[i].second);
    std::sort(chosen.begin(), chosen.end());
    std::string joined;
    for (std::size_t index : chosen)
        joined += (joined.empty() ? "" : " ") + all[index];
    return joined;
}

bool isValidUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t len = 0;
        if (c < 0x80) len = 1;
        else if ((c >> 5) == 0x6 && c >= 0xC2) len = 2;
        else if ((c >> 4) == 0xE) len = 3;
        else if ((c >> 3) == 0x1E && c <= 0xF4) len = 4;
        else return false;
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

} // namespace velmor::service::text
