#pragma once

#include "api/Json.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

// A note or attachment record: the decoded map as the service sent it, shared between the screens
// that hold it (the notes home hands the very record to the editor).
using NoteRecord = std::shared_ptr<Json>;

class Category {
public:
    // Fails (ReadError) unless `id` is an integer and `name`, `color` and `created_at` are texts.
    static Category fromJson(const Json& map);
    qint64 id() const { return m_id; }
    QString name() const { return m_name; }
    QString color() const { return m_color; }

private:
    Category(qint64 id, QString name, QString color) : m_id(id), m_name(std::move(name)), m_color(std::move(color)) {}
    qint64 m_id;
    QString m_name;
    QString m_color;
};

class Tag {
public:
    // Fails (ReadError) unless `name` is a text and `count` an integer.
    static Tag fromJson(const Json& map);
    QString name() const { return m_name; }
    qint64 count() const { return m_count; }

private:
    Tag(QString name, qint64 count) : m_name(std::move(name)), m_count(count) {}
    QString m_name;
    qint64 m_count;
};

namespace notes {

// The tags of a note where only a list counts (the notes home and its search): the text form of
// each element.
QStringList listTags(const Json& note);
// The tags of a note for the editor: a list, or one comma-separated text.
QStringList editorTags(const Json& note);
// A `tags` value: a list's elements as texts, untouched; a text split at "," into trimmed,
// non-empty pieces; nothing otherwise.
QStringList tagsAsList(const Json* value);

// Pinned on the notes home: `is_pinned` is the boolean true. In the editor: the number 1 or true.
bool isPinnedOnHome(const Json& note);
bool isPinnedInEditor(const Json& note);

// "#rrggbb" (or "#aarrggbb" read as such) to a colour: the first "#" becomes "0xff"; nothing when
// the text is not a colour.
std::optional<QColor> categoryColor(const QString& text);
// A category drop-down's entries, in order: {name, color}.
QVariantList categoryOptions(const QList<Category>& categories);
// The colour a category is drawn in: its own, or the muted text colour when it has none readable.
QColor displayColor(const QString& colorText);

// A text of the service's date-time form: the fields as written and, for elapsed-time sums, the
// moment it names (a text without a zone is local time).
struct ServiceDateTime {
    QDate date;
    QTime time;
    QDateTime moment;
};
std::optional<ServiceDateTime> readDateTime(const QString& text);

// The text form of a JSON value: a text as it is, anything else as compact JSON of bounded length.
QString textForm(const Json& value);

// A member in its text form; `fallback` when it is missing or null.
QString fieldText(const Json& record, const char* key, const QString& fallback = {});

// The record's `category` when it is a map.
const Json* category(const Json& note);

// "/notes/" and the note's `id` in its text form: the note's path under the API.
QString notePath(const Json& note);

// Presentation rules shared by the notes home, the archive and the trash.
// How a date reads: the notes home tells recent ones by their time or "Dün"; the archive and the
// trash always give the day, taken in UTC when the text names a zone.
enum class DateStyle { Relative, DayInUtc };
QString formatDate(const std::optional<QString>& text, const QDateTime& now = QDateTime::currentDateTime(),
                   DateStyle style = DateStyle::Relative);
QString formatFileSize(qint64 bytes);
// An attachment's `file_size` in bytes, for every screen: an integer as it is, a real cut towards
// zero, both held to the range of qint64; 0 when missing or not a number.
qint64 fileSize(const Json& attachment);
// The Material icon name for a media type.
QString fileIcon(const QString& mimeType);
// The window of at most five page numbers around the current page.
QList<int> buildPageNumbers(int currentPage, int totalPages);

} // namespace notes
