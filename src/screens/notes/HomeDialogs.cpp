/*
 * Backs two dialogs of the notes home: one edits its category and tag filters, the other puts a
 * link on the clipboard. The filter choice is copied from the home at construction, changed only
 * in that copy and handed back through applyFilters, which loads the list again. Closing without
 * applying or clearing leaves the home's filters as they were.
 */
#include "HomeDialogs.h"

#include "HomeScreen.h"
#include "app/DesktopServices.h"
#include "app/MessageLine.h"
#include "base/Palette.h"

// `home` must not be null here, though it may be gone later. The lists are copies too, so a late
// load cannot shift the chip indexes.
FiltersDialog::FiltersDialog(HomeScreen* home)
    : m_home(home), m_categories(home->categories()), m_tags(home->popularTags()), m_category(home->selectedCategory()),
      m_tag(home->selectedTag())
{
}

QUrl FiltersDialog::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/FiltersDialog.qml"));
}

static QVariantMap chip(const QString& label, bool selected, const QColor& fill)
{
    return {{"label", label}, {"selected", selected}, {"color", selected ? fill : palette::fieldFill}};
}

QVariantList FiltersDialog::categoryChips() const
{
    QVariantList chips{chip(QStringLiteral("Tümü"), !m_category, palette::primary)};
    for (const Category& c : m_categories) {
        const bool selected = m_category && m_category->id() == c.id();
        chips.append(chip(c.name(), selected, notes::categoryColor(c.color()).value_or(palette::primary)));
    }
    return chips;
}

QVariantList FiltersDialog::tagChips() const
{
    QVariantList chips{chip(QStringLiteral("Tümü"), !m_tag, palette::primary)};
    for (const Tag& t : m_tags)
        chips.append(chip(QStringLiteral("%1 (%2)").arg(t.name()).arg(t.count()), m_tag && *m_tag == t.name(), palette::success));
    return chips;
}

void FiltersDialog::chooseCategory(int index)
{
    // Indexes count categories, not chips: "Tümü" is the first chip but index -1. With 3
    // categories, -1 and 3 both clear the choice, and the range test runs before
    // m_categories[index] is read.
    if (index < 0 || index >= m_categories.size() || (m_category && m_category->id() == m_categories[index].id()))
        m_category.reset();
    else
        m_category = m_categories[index];
    emit chipsChanged();
}

void FiltersDialog::chooseTag(int index)
{
    // Tags are matched by name, categories by id.
    if (index < 0 || index >= m_tags.size() || (m_tag && *m_tag == m_tags[index].name()))
        m_tag.reset();
    else
        m_tag = m_tags[index].name();
    emit chipsChanged();
}

void FiltersDialog::clear()
{
    m_category.reset();
    m_tag.reset();
    emit chipsChanged();
    if (m_home)
        m_home->applyFilters(std::nullopt, std::nullopt);
    requestClose();
}

void FiltersDialog::apply()
{
    if (m_home)
        m_home->applyFilters(m_category, m_tag);
    requestClose();
}

ShareDialog::ShareDialog(QString link, const AppContext& context) : m_link(std::move(link)), m_context(context) {}

QUrl ShareDialog::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/ShareDialog.qml"));
}

void ShareDialog::copyAndClose()
{
    m_context.desktop->setClipboardText(m_link);
    requestClose();
    m_context.messages->show(QStringLiteral("Paylaşım linki panoya kopyalandı!"), palette::success);
}
