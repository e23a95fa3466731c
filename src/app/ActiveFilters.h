#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// The search and filters that narrow a list, as the chip row above the list names them, and what
// the empty list says while they are active.
namespace activefilters {

enum class Kind { Search, Category, Tag };

struct Chip {
    Kind kind;
    QString label;
    friend bool operator==(const Chip&, const Chip&) = default;
};

// In the order the row shows them: the search text, the category, the tag. A search text counts
// as it is typed (spaces too); an empty tag is no filter.
QList<Chip> chips(const QString& searchText, const std::optional<QString>& categoryName,
                  const std::optional<QString>& tag);

// For QML: each chip as {kind, label, clearName}, `clearName` naming its clear control.
QVariantList toVariantList(const QList<Chip>& chips);
QString kindName(Kind kind);
std::optional<Kind> kindFromName(const QString& name);

// The empty list's heading and line while a search or filter is active.
inline const QString noMatchTitle = QStringLiteral("Eşleşen not yok");
inline const QString noMatchHint = QStringLiteral(
    "Arama veya filtreyle eşleşen not bulunamadı; filtreyi kaldırarak tüm notları görebilirsiniz.");

} // namespace activefilters
