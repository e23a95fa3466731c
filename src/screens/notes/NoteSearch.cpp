/*
 * Filters notes by a substring, ignoring case. reset must run whenever the notes change, as filter
 * searches the texts it prepared.
 */
#include "NoteSearch.h"

void NoteSearch::reset(QList<NoteRecord> notes)
{
    // The lower-cased texts are made with the page, so that every keystroke only compares.
    m_notes = std::move(notes);
    m_texts.clear();
    m_texts.reserve(m_notes.size());
    for (const NoteRecord& note : m_notes) {
        // Title, content and tags stay separate strings, so a query can't match across two of
        // them.
        QStringList texts{json::text(*note, "title").value_or(QString()).toLower(),
                          json::text(*note, "content").value_or(QString()).toLower()};
        for (const QString& tag : notes::listTags(*note))
            texts.append(tag.toLower());
        m_texts.append(std::move(texts));
    }
}

QList<NoteRecord> NoteSearch::filter(const QString& query)
{
    if (query.isEmpty())
        return m_notes;
    const QString needle = query.toLower();
    QList<NoteRecord> matching;
    // m_texts[i] belongs to m_notes[i]; both lists must keep the same order and length.
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        const QStringList& texts = m_texts[i];
        if (std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(needle); }))
            matching.append(m_notes[i]);
    }
    return matching;
}
