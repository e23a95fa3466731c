/*
 * Writes JSON string literals and object keys directly onto the end of a growing text, with no
 * Json value built on the usual path. appendString scans its input once, copies the stretches that
 * need no escape as whole runs, and breaks a run only for a quote, a backslash or a control byte.
 * A malformed UTF-8 sequence ends the scan: the output is cut back to where it began and the JSON
 * library writes the text instead.
 */
#include "JsonText.h"

#include "Service.h"

namespace velmor::service::json {

namespace {

// The length of the well-formed UTF-8 sequence that starts at text[i] (a byte of 0x80 or more),
// or 0 when it is not one: no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t sequenceLength(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const auto continuation = [&](std::size_t k) { return k < text.size() && (byte(k) & 0xC0) == 0x80; };
    const unsigned char lead = byte(i);
    // 0xC0 and 0xC1 could only begin overlong forms, so the two-byte range starts at 0xC2.
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(i + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(i + 1) || !continuation(i + 2))
            return 0;
        const unsigned char second = byte(i + 1);
        // After E0 a byte below A0 would be overlong (under U+0800); after ED one above 9F would
        // be a surrogate.
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F))
            return 0;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3))
            return 0;
        const unsigned char second = byte(i + 1);
        // After F0 a byte below 90 would be overlong (under U+10000); after F4 one above 8F would
        // pass U+10FFFF.
        if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
            return 0;
        return 4;
    }
    return 0;
}

} // namespace

void appendString(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    const std::size_t start = out.size();
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    std::size_t run = 0; // first byte not yet copied
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = sequenceLength(text, i);
            if (length == 0) {
                // Rare: stored text that is not UTF-8. The library's own replacement rules apply.
                out.resize(start);
                out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
                return;
            }
            i += length;
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        out.append(text.data() + run, i - run);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
        run = ++i;
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

void appendKey(std::string& out, std::string_view name)
{
    out += '"';
    // Copied without escaping: a quote or backslash in the name would break the JSON.
    out += name;
    out += "\":";
}

} // namespace velmor::service::json
