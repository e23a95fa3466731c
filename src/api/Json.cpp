#include "Json.h"

#include "ReadError.h"

namespace json {

Json parseUtf8(const QByteArray& utf8)
{
    try {
        return Json::parse(utf8.begin(), utf8.end());
    } catch (const Json::exception& e) {
        throw ReadError(std::string(e.what()));
    }
}

Json parse(const QString& text)
{
    return parseUtf8(text.toUtf8());
}

QByteArray serialise(const Json& value)
{
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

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
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(u);
    }
    return value->get<std::int64_t>();
}

} // namespace json
