/*
 * Reads the service's JSON records and turns their fields into what the screens show. Category and
 * Tag are strict: a missing or mistyped field throws ReadError. The functions in `notes` are
 * lenient instead and answer odd input with a fallback, an empty list, zero or no value, so one
 * bad field does not stop a note from being shown. They keep no state between calls apart from
 * constant tables.
 */
#include "NoteRecords.h"

#include "api/ReadError.h"
#include "base/Palette.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

// The error names the type and the key, as in "Tag.name is not a text", but not the value found.
QString requiredText(const Json& map, const char* key, const char* type)
{
    const Json* value = json::member(map, key);
    if (!value || !value->is_string())
        throw ReadError(QStringLiteral("%1.%2 is not a text").arg(QLatin1String(type), QLatin1String(key)));
    return json::toQString(*value);
}

qint64 requiredInteger(const Json& map, const char* key, const char* type)
{
    const std::optional<qint64> value = json::integer(map, key);
    if (!value)
        throw ReadError(QStringLiteral("%1.%2 is not an integer").arg(QLatin1String(type), QLatin1String(key)));
    return *value;
}

} // namespace

Category Category::fromJson(const Json& map)
{
    const qint64 id = requiredInteger(map, "id", "Category");
    QString name = requiredText(map, "name", "Category");
    QString color = requiredText(map, "color", "Category");
    // Checked only for being a text; the value itself is not kept.
    requiredText(map, "created_at", "Category");
    return Category(id, std::move(name), std::move(color));
}

Tag Tag::fromJson(const Json& map)
{
    QString name = requiredText(map, "name", "Tag");
    return Tag(std::move(name), requiredInteger(map, "count", "Tag"));
}

namespace notes {

QString textForm(const Json& value)
{
    if (value.is_string())
        return json::toQString(value);
    return json::boundedText(value);
}

QString fieldText(const Json& record, const char* key, const QString& fallback)
{
    const Json* value = json::member(record, key);
    // A member that is present but null counts as missing, so the fallback covers both.
    return value && !value->is_null() ? textForm(*value) : fallback;
}

const Json* category(const Json& note)
{
    const Json* value = json::member(note, "category");
    return value && value->is_object() ? value : nullptr;
}

// A note without an `id` gives just "/notes/".
QString notePath(const Json& note)
{
    const Json* id = json::member(note, "id");
    return QStringLiteral("/notes/") + (id ? textForm(*id) : QString());
}

QStringList listTags(const Json& note)
{
    const Json* value = json::member(note, "tags");
    return value && value->is_array() ? tagsAsList(value) : QStringList();
}

QStringList editorTags(const Json& note)
{
    return tagsAsList(json::member(note, "tags"));
}

// Accepts null, so callers can pass on a missing member unchecked. The text "a, ,b" gives a and b,
// while a list keeps its elements as they are, empty ones included.
QStringList tagsAsList(const Json* value)
{
    QStringList tags;
    if (value && value->is_array()) {
        for (const Json& element : *value)
            tags.append(textForm(element));
        return tags;
    }
    if (value && value->is_string()) {
        for (const QString& piece : json::toQString(*value).split(QLatin1Char(','))) {
            const QString trimmed = piece.trimmed();
            if (!trimmed.isEmpty())
                tags.append(trimmed);
        }
    }
    return tags;
}

bool isPinnedOnHome(const Json& note)
{
    return json::isTrue(note, "is_pinned");
}

bool isPinnedInEditor(const Json& note)
{
    // The service marks pinned notes with true and the editor writes back 1: both mean pinned, or
    // every save from the editor would unpin a pinned note.
    const std::optional<qint64> value = json::integer(note, "is_pinned");
    return (value && *value == 1) || json::isTrue(note, "is_pinned");
}

std::optional<QColor> categoryColor(const QString& text)
{
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return std::nullopt;
    QString hex = text;
    // The 0xff supplies an opaque alpha: "#4caf50" becomes 0xff4caf50. Text in front of the "#"
    // stays in place and normally makes the number unreadable.
    hex.replace(hash, 1, QStringLiteral("0xff"));
    bool ok = false;
    const qulonglong value = hex.toULongLong(&ok, 16);
    // QRgb holds 32 bits; a larger value would be cut to some other colour by the cast below.
    if (!ok || value > 0xffffffffULL)
        return std::nullopt;
    return QColor::fromRgba(static_cast<QRgb>(value));
}

QColor displayColor(const QString& colorText)
{
    return categoryColor(colorText).value_or(palette::mutedText);
}

QVariantList categoryOptions(const QList<Category>& categories)
{
    QVariantList options;
    for (const Category& c : categories)
        options.append(QVariantMap{{QStringLiteral("name"), c.name()},
                                   {QStringLiteral("color"), displayColor(c.color())}});
    return options;
}

// Reads a date, optionally with a time, a fraction and a zone. The whole trimmed text has to fit
// the pattern, and a date that does not exist, such as 30 February, gives nothing.
std::optional<ServiceDateTime> readDateTime(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?\s*(Z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    ServiceDateTime result;
    result.date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Brings the fraction to exactly three digits, as milliseconds: "5" becomes 500 and "123456"
    // becomes 123. A missing fraction becomes 000.
    const QString fraction = m.captured(7).left(3).leftJustified(3, QLatin1Char('0'));
    // A date alone means midnight. Missing seconds are captured as an empty text, which toInt
    // reads as 0.
    result.time = m.captured(4).isEmpty()
                      ? QTime(0, 0)
                      : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), fraction.toInt());
    if (!result.date.isValid() || !result.time.isValid())
        return std::nullopt;
    const QString zone = m.captured(8);
    if (zone.isEmpty()) {
        result.moment = QDateTime(result.date, result.time);
    } else if (zone == QLatin1String("Z")) {
        result.moment = QDateTime(result.date, result.time, QTimeZone::utc());
    } else {
        QString digits = zone.mid(1);
        digits.remove(QLatin1Char(':'));
        // "+05:30" is now "0530" and gives (5 * 60 + 30) * 60 = 19800 seconds. "+03" has no minute
        // digits, which count as 0, and gives 10800.
        const int seconds = (digits.left(2).toInt() * 60 + digits.mid(2, 2).toInt()) * 60;
        result.moment = QDateTime(result.date, result.time, QTimeZone(zone.startsWith(QLatin1Char('-')) ? -seconds : seconds));
    }
    if (!result.moment.isValid())
        return std::nullopt;
    return result;
}

QString formatDate(const std::optional<QString>& text, const QDateTime& now, DateStyle style)
{
    const QString unknown = QStringLiteral("Bilinmiyor");
    if (!text)
        return unknown;
    const std::optional<ServiceDateTime> read = readDateTime(*text);
    if (!read)
        return unknown;
    QDate day = read->date;
    if (style == DateStyle::Relative) {
        // Counts full spans of 24 hours, not calendar days: 23 hours ago gives 0 and 30 hours ago
        // gives 1. The division cuts towards zero, so a moment less than a day ahead gives 0 too.
        const qint64 days = read->moment.msecsTo(now) / (24LL * 3600 * 1000);
        if (days == 0)
            return read->time.toString(QStringLiteral("HH:mm"));
        if (days == 1)
            return QStringLiteral("Dün");
    } else if (read->moment.timeSpec() != Qt::LocalTime) {
        // "2024-05-01T01:00+03:00" is 22:00 UTC on the day before and reads 30/4/2024. A text
        // without a zone keeps its date as written.
        day = read->moment.toUTC().date();
    }
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

// Units are steps of 1024 with one decimal from KB on: 1023 gives "1023 B", 1536 gives "1.5 KB".
QString formatFileSize(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes >= 1048576)
        return QString::number(bytes / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    return QString::number(bytes / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

qint64 fileSize(const Json& attachment)
{
    const Json* value = json::member(attachment, "file_size");
    if (!value || !value->is_number())
        return 0;
    // Asked before is_number_integer, which is true for unsigned numbers as well; a value above
    // the range of qint64 would otherwise turn negative.
    if (value->is_number_unsigned())
        return qint64(
            std::min<std::uint64_t>(value->get<std::uint64_t>(), std::numeric_limits<qint64>::max()));
    if (value->is_number_integer())
        return value->get<qint64>();
    // A real outside the range of qint64 has no integer value; it is held to the nearest end.
    const double real = value->get<double>();
    // NaN fails both range comparisons below and would reach the cast, whose result is then
    // undefined.
    if (std::isnan(real))
        return 0;
    // Compared with 2^63 because the largest qint64 has no exact double. Every double below it
    // converts within range.
    if (real >= 9223372036854775808.0) // 2^63
        return std::numeric_limits<qint64>::max();
    if (real <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(real);
}

QString fileIcon(const QString& mimeType)
{
    // The first matching rule wins, so the order matters: "image/svg+xml" is an image although
    // "xml" comes later, and "application/x-zip-compressed" is an archive before the
    // "application/x-" rule is reached. Matching is case-sensitive.
    static const QList<QPair<QStringList, QString>> rules{
        {{"pdf"}, "picture_as_pdf"},
        {{"image"}, "image"},
        {{"video"}, "videocam"},
        {{"audio"}, "audiotrack"},
        {{"text"}, "text_snippet"},
        {{"word", "document"}, "description"},
        {{"spreadsheet", "excel"}, "table_chart"},
        {{"presentation", "powerpoint"}, "slideshow"},
        {{"zip", "rar", "archive", "compressed"}, "archive"},
        {{"javascript", "json", "html", "css", "xml", "sql"}, "code"},
        {{"application/x-", "executable"}, "apps"},
    };
    for (const auto& [needles, icon] : rules) {
        for (const QString& needle : needles) {
            if (mimeType.contains(needle))
                return icon;
        }
    }
    return QStringLiteral("insert_drive_file");
}

// The current page sits in the middle where there is room: page 5 of 10 gives 3 to 7. A total of
// zero or less counts as one page, so the list is never empty.
QList<int> buildPageNumbers(int currentPage, int totalPages)
{
    const int total = std::max(1, totalPages);
    int first = std::clamp(currentPage - 2, 1, total);
    const int last = std::clamp(first + 4, 1, total);
    // Near the end the window is cut short and is moved back to fill up: page 10 of 10 starts as 8
    // to 10 and becomes 6 to 10. With fewer than five pages it simply holds them all.
    if (last - first < 4)
        first = std::clamp(last - 4, 1, total);
    QList<int> pages;
    for (int page = first; page <= last; ++page)
        pages.append(page);
    return pages;
}

} // namespace notes
