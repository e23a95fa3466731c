#include "NoteSearch.h"

void NoteSearch::reset(QList<NoteRecord> notes)
{
    // The lower-cased texts wait for the first query: most pages are never searched, and a page is
    // ready sooner without them.
    m_notes = std::move(notes);
    m_texts.clear();
}

QList<NoteRecord> NoteSearch::filter(const QString& query)
{
    if (query.isEmpty())
        return m_notes;
    // Made once per page, so that every later keystroke only compares.
    if (m_texts.size() != m_notes.size()) {
        m_texts.reserve(m_notes.size());
        for (const NoteRecord& note : std::as_const(m_notes)) {
            QStringList texts{json::text(*note, "title").value_or(QString()).toLower(),
                              json::text(*note, "content").value_or(QString()).toLower()};
            for (const QString& tag : notes::listTags(*note))
                texts.append(tag.toLower());
            m_texts.append(std::move(texts));
        }
    }
    const QString needle = query.toLower();
    QList<NoteRecord> matching;
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        const QStringList& texts = m_texts[i];
        if (std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(needle); }))
            matching.append(m_notes[i]);
    }
    return matching;
}
