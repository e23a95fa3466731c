#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Decoded JSON keeps integers, reals, booleans and texts apart, and object keys in their order.
using Json = nlohmann::ordered_json;

namespace json {

// Parses decoded text; a syntax error throws ReadError with the parser's own description.
Json parse(const QString& text);

// Parses UTF-8 bytes; malformed UTF-8 or syntax throws ReadError.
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

} // namespace json
