#pragma once

#include "NoteRecords.h"

// The notes home's search over a loaded page: a note matches when the lower-cased query is in its
// lower-cased title, content or one of its tags (a tags list only). Lower-casing is Unicode's
// default mapping, not the Turkish one.
class NoteSearch {
public:
    void reset(QList<NoteRecord> notes);
    QList<NoteRecord> filter(const QString& query);

private:
    QList<NoteRecord> m_notes;
    QList<QStringList> m_texts;
};
