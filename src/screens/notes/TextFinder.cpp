/*
 * Keeps the positions of a query's matches in a text document and moves an index through them. A
 * new document, a new query, a document change and a replacement lead to search(), which rebuilds
 * the ascending list and lets startAt() choose the current match. next() and previous() shift just
 * the index. Positions are valid for the text they were found in, so the replacing methods search
 * again after editing.
 */
#include "TextFinder.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

TextFinder::TextFinder(QObject* parent) : QObject(parent) {}

void TextFinder::setDocument(QQuickTextDocument* document)
{
    if (document == m_quickDocument)
        return;
    m_quickDocument = document;
    attach(document ? document->textDocument() : nullptr);
    emit documentChanged();
}

void TextFinder::setTextDocument(QTextDocument* document)
{
    attach(document);
}

void TextFinder::attach(QTextDocument* document)
{
    // Without this, edits in the previous document would still start searches here.
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (document) {
        connect(document, &QTextDocument::contentsChanged, this, [this] {
            if (!m_query.isEmpty())
                search(matchStart());
        });
    }
    search(0);
}

void TextFinder::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    // Read before m_query changes, so typing more letters stays near the current match; -1 becomes
    // 0 below.
    const int from = matchStart();
    m_query = query;
    emit queryChanged();
    search(std::max(from, 0));
}

QString TextFinder::countText() const
{
    if (m_query.isEmpty())
        return {};
    if (m_matches.isEmpty())
        return QStringLiteral("Sonuç yok");
    return QStringLiteral("%1 / %2").arg(m_current + 1).arg(m_matches.size());
}

void TextFinder::search(int from)
{
    m_matches.clear();
    m_current = -1;
    if (m_document && !m_query.isEmpty()) {
        // The plain text has one character per position of the document.
        const QString text = m_document->toPlainText();
        // Matches don't overlap: "aa" in "aaaa" gives 0 and 2. They come out ascending, as the
        // binary search in startAt() requires.
        for (qsizetype at = text.indexOf(m_query, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(m_query, at + m_query.size(), Qt::CaseInsensitive))
            m_matches.append(int(at));
        startAt(from);
        return;
    }
    emit resultsChanged();
}

void TextFinder::startAt(int position)
{
    if (m_matches.isEmpty()) {
        m_current = -1;
    } else {
        const auto found = std::lower_bound(m_matches.cbegin(), m_matches.cend(), position);
        // Past the last match it wraps: for matches 4, 10 and 20, position 11 gives index 2 and 21
        // gives 0.
        m_current = found == m_matches.cend() ? 0 : int(found - m_matches.cbegin());
    }
    emit resultsChanged();
}

void TextFinder::next()
{
    if (m_matches.isEmpty())
        return;
    m_current = (m_current + 1) % int(m_matches.size());
    emit resultsChanged();
}

void TextFinder::previous()
{
    if (m_matches.isEmpty())
        return;
    // Adding the size avoids a negative remainder: with 3 matches, index 0 goes to (0 - 1 + 3) % 3
    // = 2.
    m_current = (m_current - 1 + int(m_matches.size())) % int(m_matches.size());
    emit resultsChanged();
}

bool TextFinder::replaceCurrent(const QString& replacement)
{
    if (!m_document || m_current < 0)
        return false;
    const int start = matchStart();
    QTextCursor cursor(m_document);
    cursor.setPosition(start);
    cursor.setPosition(matchEnd(), QTextCursor::KeepAnchor);
    cursor.insertText(replacement);
    // The next match after the replaced text is current.
    search(start + int(replacement.size()));
    return true;
}

int TextFinder::replaceAll(const QString& replacement)
{
    if (!m_document || m_matches.isEmpty())
        return 0;
    // A copy, because the edit's contentsChanged runs search(), which refills m_matches; the
    // returned count needs it too.
    const QList<int> matches = m_matches;
    const int length = int(m_query.size());
    QTextCursor cursor(m_document);
    cursor.beginEditBlock();
    // From the last, so that the earlier positions stay where they were.
    for (auto it = matches.crbegin(); it != matches.crend(); ++it) {
        cursor.setPosition(*it);
        cursor.setPosition(*it + length, QTextCursor::KeepAnchor);
        cursor.insertText(replacement);
    }
    cursor.endEditBlock();
    search(0);
    return int(matches.size());
}
