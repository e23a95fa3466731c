#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Decoded JSON keeps integers, reals, booleans and texts apart, and object keys in their order.
using Json = nlohmann::ordered_json;

namespace json {

// Answers of the service nest a few levels; deeper ones are refused as unreadable, so that nothing
// walking a decoded value recurses without bound.
inline constexpr int maxDepth = 64;

// Parses decoded text; a syntax error, or nesting deeper than maxDepth, throws ReadError. The
// description keeps the parser's kind and position of the failure but never quotes the input.
Json parse(const QString& text);

// Parses UTF-8 bytes; malformed UTF-8, syntax or nesting throws ReadError as parse() does.
Json parseUtf8(const QByteArray& utf8);

// Serialises with keys in insertion order, as UTF-8 bytes.
QByteArray serialise(const Json& value);

// The member of an object, or nullptr when the value is no object or the key is missing.
const Json* member(const Json& object, const char* key);

// A member that is a text, or nothing. A present member of another kind also gives nothing.
std::optional<QString> text(const Json& object, const char* key);

// A text member, or the fallback when it is missing or null; another kind throws ReadError.
QString textOr(const Json& object, const char* key, const QString& fallback);

// True only for a member that is the boolean true.
bool isTrue(const Json& object, const char* key);

// Strict reading: the member must be a boolean; missing or of another kind throws ReadError.
bool requireBool(const Json& object, const char* key);

// A boolean member, or the fallback when it is missing or null; another kind throws ReadError.
bool boolOr(const Json& object, const char* key, bool fallback);

// A member that is an integer (not a real), or nothing.
std::optional<qint64> integer(const Json& object, const char* key);

QString toQString(const Json& textValue);

// Compact JSON text of any value, at most `maxChars` characters (then ending in "…") and at most
// maxDepth levels (deeper ones written as "…"): safe for values that did not come from parse().
QString boundedText(const Json& value, qsizetype maxChars = 256);

} // namespace json
