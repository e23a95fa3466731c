/*
 * Turns JSON text into values and back, and reads single members out of a value with differing
 * strictness. Text goes through parse() as UTF-8 into parseUtf8(), where the library's SAX parser
 * drives BoundedReader, which counts the nesting and hands the events on to the library's own
 * builder. The readers that take a key look it up with member(), so a missing key and a value that
 * is no object look alike to them. boundedText() walks a value itself, with its own limits on
 * depth and size.
 */
#include "Json.h"

#include "ReadError.h"

namespace json {

namespace {

// Builds the value like the library's own reader, but refuses nesting deeper than maxDepth (so that
// nothing that walks the value later recurses without bound) and describes a syntax error without
// the bytes it was reading: they may be part of a token, a cookie or a password.
class BoundedReader {
public:
    using Builder = nlohmann::detail::json_sax_dom_parser<Json>;

    // The builder writes straight into `result`, which must outlive the reader; `true` lets the
    // builder throw the library's exceptions.
    explicit BoundedReader(Json& result) : m_builder(result, true) {}

    bool null() { return m_builder.null(); }
    bool boolean(bool value) { return m_builder.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return m_builder.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return m_builder.number_unsigned(value); }
    bool number_float(Json::number_float_t value, const Json::string_t& text)
    {
        return m_builder.number_float(value, text);
    }
    bool string(Json::string_t& value) { return m_builder.string(value); }
    bool binary(Json::binary_t& value) { return m_builder.binary(value); }
    bool key(Json::string_t& value) { return m_builder.key(value); }
    // The depth check comes first: a refused level never reaches the builder, and the false result
    // makes the parser stop.
    bool start_object(std::size_t elements) { return enter() && m_builder.start_object(elements); }
    bool end_object()
    {
        --m_depth;
        return m_builder.end_object();
    }
    bool start_array(std::size_t elements) { return enter() && m_builder.start_array(elements); }
    bool end_array()
    {
        --m_depth;
        return m_builder.end_array();
    }

    // Throwing here carries the error out through sax_parse(), so a syntax error never comes back
    // to parseUtf8() as a mere false result.
    [[noreturn]] bool parse_error(std::size_t position, const std::string& lastRead,
                                  const nlohmann::detail::exception& error)
    {
        std::string description = withoutQuoted(error.what(), lastRead);
        // Syntax errors already name line and column. A number overflow does not: for 1e999 the
        // message ends in "number overflow parsing" once the quote is gone, and the byte position
        // is added.
        if (description.find(" at line ") == std::string::npos)
            description += " at byte " + std::to_string(position);
        throw ReadError(description);
    }

    // Tells a refusal for depth from other ends of the parse. It works because enter() leaves the
    // count raised when it refuses, and parsing stops before an end event could lower it.
    bool tooDeep() const { return m_depth > json::maxDepth; }

private:
    // Counts the level before comparing: the 64th nested container makes the depth 64 and passes,
    // the 65th makes it 65 and is refused.
    bool enter() { return ++m_depth <= json::maxDepth; }

    // The library's message with the quoted input removed; its kind and position stay.
    static std::string withoutQuoted(std::string message, const std::string& lastRead)
    {
        const std::string quoted = "'" + lastRead + "'";
        // Longest form first, so that the words leading up to the quote go with it. Trying the
        // bare quote first would leave "; last read: " dangling at the end of the message.
        for (const std::string& lead : {"; last read: " + quoted, " " + quoted, quoted}) {
            const std::size_t at = message.find(lead);
            if (at != std::string::npos)
                return message.erase(at, lead.size());
        }
        return message;
    }

    Builder m_builder;
    int m_depth = 0;
};

} // namespace

Json parseUtf8(const QByteArray& utf8)
{
    Json result;
    BoundedReader reader(result);
    // The parser also insists on the end of the input, so further text after a complete value is a
    // syntax error.
    const bool complete = Json::sax_parse(utf8.begin(), utf8.end(), &reader);
    if (!complete && reader.tooDeep())
        throw ReadError(
            QStringLiteral("[json.exception.parse_error] nesting deeper than %1 levels").arg(maxDepth));
    if (!complete)
        throw ReadError(QStringLiteral("[json.exception.parse_error] the JSON text is incomplete"));
    return result;
}

Json parse(const QString& text)
{
    return parseUtf8(text.toUtf8());
}

QByteArray serialise(const Json& value)
{
    // No indentation, and characters beyond ASCII stay as they are. With `replace`, a string
    // holding malformed UTF-8 gets U+FFFD in place of the bad bytes; the default handler would
    // throw.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The pointer leads into `object`: it is valid only while that value lives and is not changed.
const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The value must be a string: for another kind get_ref() throws the library's type error, which is
// not a ReadError.
QString toQString(const Json& textValue)
{
    const std::string& s = textValue.get_ref<const std::string&>();
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::optional<QString> text(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return toQString(*value);
}

QString textOr(const Json& object, const char* key, const QString& fallback)
{
    const Json* value = member(object, key);
    if (!value || value->is_null())
        return fallback;
    if (!value->is_string())
        throw ReadError(QStringLiteral("type '%1' is not a subtype of type 'String' ('%2')")
                            .arg(QString::fromLatin1(value->type_name()), QLatin1String(key)));
    return toQString(*value);
}

bool isTrue(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

bool requireBool(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    // A missing member is reported as "null", the same as one that is present and null.
    if (!value || !value->is_boolean())
        throw ReadError(QStringLiteral("type '%1' is not a subtype of type 'bool' ('%2')")
                            .arg(QString::fromLatin1(value ? value->type_name() : "null"), QLatin1String(key)));
    return value->get<bool>();
}

bool boolOr(const Json& object, const char* key, bool fallback)
{
    const Json* value = member(object, key);
    if (!value || value->is_null())
        return fallback;
    if (!value->is_boolean())
        throw ReadError(QStringLiteral("type '%1' is not a subtype of type 'bool' ('%2')")
                            .arg(QString::fromLatin1(value->type_name()), QLatin1String(key)));
    return value->get<bool>();
}

std::optional<qint64> integer(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value || !value->is_number_integer())
        return std::nullopt;
    // The parser stores non-negative integers as unsigned, so these need a range check before the
    // cast: 9223372036854775807 still fits, 9223372036854775808 gives nothing. Negative ones are
    // stored signed and fit as they are.
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(u);
    }
    return value->get<std::int64_t>();
}

namespace {

// Appends `value` to `out` until `limit` bytes are passed. The limit is a point to stop at, not an
// exact size: closing brackets and the piece being written may go beyond it, and boundedText()
// makes the final cut.
void appendCompact(std::string& out, const Json& value, int depth, std::size_t limit)
{
    if (out.size() > limit)
        return;
    if (value.is_string() && value.get_ref<const std::string&>().size() > limit) {
        // Only what can be shown is written out.
        out += Json(value.get_ref<const std::string&>().substr(0, limit))
                   .dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    if (!value.is_structured()) {
        out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    const bool isObject = value.is_object();
    out += isObject ? '{' : '[';
    // Depth counts from 1, so a container at level 64 is written as {…} or […] without being
    // entered, which bounds the recursion. An empty one has nothing to leave out and stays {} or
    // [].
    if (depth >= maxDepth && !value.empty()) {
        out += "\u2026";
    } else {
        bool first = true;
        for (auto it = value.begin(); it != value.end() && out.size() <= limit; ++it) {
            if (!first)
                out += ',';
            first = false;
            if (isObject) {
                // The key is wrapped as a JSON string so that it is quoted, escaped and shortened
                // like any other; it adds no level, hence the unchanged depth.
                appendCompact(out, Json(it.key()), depth, limit);
                out += ':';
            }
            appendCompact(out, *it, depth + 1, limit);
        }
    }
    out += isObject ? '}' : ']';
}

} // namespace

QString boundedText(const Json& value, qsizetype maxChars)
{
    std::string out;
    // Counted in bytes while writing (a character takes at most four), cut in characters after.
    appendCompact(out, value, 1, std::size_t(maxChars) * 4);
    QString text = QString::fromUtf8(out.data(), qsizetype(out.size()));
    // Output that stopped early always ends up here: with 256 characters the limit is 1024 bytes,
    // and more bytes than that make more than 256 characters.
    if (text.size() > maxChars) {
        qsizetype keep = maxChars - 1;
        // One place is kept for the ellipsis. If the last kept unit is the first half of a
        // surrogate pair, it is dropped too, so that no half character remains.
        if (keep > 0 && text.at(keep - 1).isHighSurrogate())
            --keep;
        text = text.left(keep) + QChar(0x2026);
    }
    return text;
}

} // namespace json
