/*
 * Turns the active search and filters into chips for the row above a list, and converts them for
 * QML. A chip's kind crosses into QML as a name from kindName(), and kindFromName() maps that name
 * back.
 */
#include "ActiveFilters.h"

#include <QVariantMap>

namespace activefilters {

QList<Chip> chips(const QString& searchText, const std::optional<QString>& categoryName,
                  const std::optional<QString>& tag)
{
    QList<Chip> found;
    if (!searchText.isEmpty())
        found.append({Kind::Search, QStringLiteral("Arama: “%1”").arg(searchText)});
    // Unlike the tag, a category counts as soon as it is present, even with an empty name.
    if (categoryName)
        found.append({Kind::Category, QStringLiteral("Kategori: ") + *categoryName});
    if (tag && !tag->isEmpty())
        found.append({Kind::Tag, QStringLiteral("Etiket: ") + *tag});
    return found;
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Search:
        return QStringLiteral("search");
    case Kind::Category:
        return QStringLiteral("category");
    case Kind::Tag:
        return QStringLiteral("tag");
    }
    return {};
}

std::optional<Kind> kindFromName(const QString& name)
{
    // Searches through kindName(), so the names are written in one place; a new kind must be added
    // to this list too, or its name is not recognised.
    for (Kind kind : {Kind::Search, Kind::Category, Kind::Tag}) {
        if (kindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

QVariantList toVariantList(const QList<Chip>& chips)
{
    QVariantList list;
    for (const Chip& chip : chips)
        list.append(
            QVariantMap{{QStringLiteral("kind"), kindName(chip.kind)},
                        {QStringLiteral("label"), chip.label},
                        {QStringLiteral("clearName"), QStringLiteral("Filtreyi kaldır: ") + chip.label}});
    return list;
}

} // namespace activefilters
