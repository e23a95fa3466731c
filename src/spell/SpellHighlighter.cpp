/*
 * Keeps the marks of misspelled words in a document's layout and turns them into lines to draw.
 * Two ways lead there: the base class calls highlightBlock for the blocks an edit touched, and a
 * timer drives runSlice, which hands waiting blocks to recheck. isDue separates the two by the
 * frontier and the range of the last edit, and both get their words from misspelledIn. Changes of
 * marks or layout end in marksDue, which queues a single updateMarks.
 */
#include "SpellHighlighter.h"

#include "body/NoteHtml.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <climits>

SpellHighlighter::SpellHighlighter(QObject* parent) : QSyntaxHighlighter(parent)
{
    m_misspelled.setProperty(MisspelledProperty, true);
    m_slices.setSingleShot(true);
    // An interval of 0 fires once the pending events are handled, so typing and drawing get their
    // turn between slices.
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &SpellHighlighter::runSlice);
    setChecker(SpellChecker::instance());
}

SpellHighlighter::~SpellHighlighter()
{
    // The highlighter's own ending takes its marks off the document, a change not to be heard here.
    if (QTextDocument* doc = document())
        doc->disconnect(this);
}

void SpellHighlighter::setChecker(SpellChecker* checker)
{
    if (m_checker == checker)
        return;
    if (m_checker)
        m_checker->disconnect(this);
    m_checker = checker;
    // The lambda fills in block 0: the signal carries no argument and cannot be connected straight
    // to a function that takes one.
    if (m_checker)
        connect(m_checker, &SpellChecker::revisionChanged, this, [this] { restart(); });
    restart();
}

void SpellHighlighter::setQuickDocument(QQuickTextDocument* document)
{
    if (m_quickDocument == document)
        return;
    m_quickDocument = document;
    attach(document ? document->textDocument() : nullptr);
    emit textDocumentChanged();
}

void SpellHighlighter::setTextDocument(QTextDocument* document)
{
    attach(document);
}

void SpellHighlighter::attach(QTextDocument* document)
{
    if (QTextDocument* old = this->document())
        old->disconnect(this);
    // Connected before the highlighter's own handler, so that it knows the edit when it checks.
    if (document) {
        connect(document, &QTextDocument::contentsChange, this, &SpellHighlighter::onContentsChange);
        connect(document->documentLayout(), &QAbstractTextDocumentLayout::update, this,
                &SpellHighlighter::marksDue);
        connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                &SpellHighlighter::marksDue);
    }
    // Positions in the old document mean nothing in the new one; -1 switches off both the edit
    // test in isDue and the exception for typing.
    m_editFrom = m_editTo = m_typedTo = -1;
    setDocument(document);
    restart();
}

void SpellHighlighter::setCursorPosition(int position)
{
    if (position == m_cursorPosition)
        return;
    m_cursorPosition = position;
    emit cursorPositionChanged();
    // The cursor left the word being typed: it is judged now.
    if (m_typedTo >= 0 && position != m_typedTo && document()) {
        const QTextBlock block = document()->findBlock(std::exchange(m_typedTo, -1));
        if (block.isValid() && isDue(block))
            recheck(block);
    }
}

void SpellHighlighter::onContentsChange(int position, int removed, int added)
{
    if (removed > largeEdit || added > largeEdit) {
        m_editFrom = m_editTo = m_typedTo = -1;
        restart(document()->findBlock(position).blockNumber());
        return;
    }
    m_editFrom = position;
    m_editTo = position + added;
    // A character or two put in where nothing was taken out is typing.
    m_typedTo = removed == 0 && added > 0 && added <= 2 ? position + added : -1;
}

void SpellHighlighter::restart(int fromBlock)
{
    // The frontier only moves back here: with everything checked, a restart from block 12 sets it
    // to 12, while one still at 5 stays at 5 and loses no waiting block.
    m_frontier = qMin(m_frontier, qMax(0, fromBlock));
    if (!document()) {
        setChecking(false);
        return;
    }
    setChecking(true);
    // Starting a running timer sets it anew, so several restarts in one turn still lead to one
    // slice.
    m_slices.start();
}

void SpellHighlighter::setChecking(bool on)
{
    if (on == m_checking)
        return;
    m_checking = on;
    emit checkingChanged();
}

void SpellHighlighter::runSlice()
{
    if (!document())
        return;
    QElapsedTimer clock;
    clock.start();
    QTextBlock block = document()->findBlockByNumber(m_frontier);
    // The clock is read between blocks, so a single long block can take more than the slice.
    while (block.isValid() && clock.elapsed() < sliceMilliseconds) {
        // Counted first, so that isDue already takes the block as reached while it is rechecked.
        ++m_frontier;
        recheck(block);
        block = block.next();
    }
    if (block.isValid()) {
        m_slices.start();
        return;
    }
    // No block number reaches this value, so from now on blocks are due as soon as the highlighter
    // calls for them.
    m_frontier = INT_MAX;
    setChecking(false);
}

void SpellHighlighter::finishNow()
{
    while (m_checking && document()) {
        // runSlice is called directly and starts the timer again while blocks remain; the loop
        // ends when it turns checking off.
        m_slices.stop();
        runSlice();
    }
}

// Both ends of the edit count as touched. Enter pressed at 25 gives the range 25 to 26: the old
// block still reaches past 25 and the new one starts at 26, so both are checked at once.
bool SpellHighlighter::isDue(const QTextBlock& block) const
{
    if (block.blockNumber() < m_frontier)
        return true;
    // A block the last edit wrote to, before the slices reach it.
    return m_editFrom >= 0 && block.position() <= m_editTo && block.position() + block.length() > m_editFrom;
}

bool SpellHighlighter::isExcluded(const QTextBlock& block, int start, int end)
{
    if (notehtml::blockKind(block) == notehtml::BlockKind::Code)
        return true;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int from = fragment.position() - block.position();
        // Fragments that merely adjoin the word are passed over: for a word at [4, 9), one ending
        // at 4 or starting at 9 has no say. A single overlapping character is enough to exclude
        // the whole word.
        if (from >= end || from + fragment.length() <= start)
            continue;
        const QTextCharFormat format = fragment.charFormat();
        if (notehtml::isCode(format) || format.isAnchor())
            return true;
    }
    return false;
}

QList<SpellChecker::Range> SpellHighlighter::misspelledIn(const QTextBlock& block, const QString& text) const
{
    QList<SpellChecker::Range> words;
    // An empty answer also clears: when checking is turned off, recheck finds no words and takes
    // the old marks away.
    if (!m_checker || !m_checker->isEnabled() || !m_checker->isReady() ||
        notehtml::blockKind(block) == notehtml::BlockKind::Code)
        return words;
    // From document to block positions: with the block at 100 and typing up to 107, the checker is
    // told 7. The block's length counts its separator, so typing at its very end is included.
    const int typing = m_typedTo >= block.position() && m_typedTo < block.position() + block.length()
                           ? m_typedTo - block.position()
                           : -1;
    for (const SpellChecker::Range& word : m_checker->misspelled(text, typing)) {
        if (!isExcluded(block, word.start, word.end))
            words.append(word);
    }
    return words;
}

void SpellHighlighter::highlightBlock(const QString& text)
{
    marksDue();
    const QTextBlock block = currentBlock();
    // Returning without setting a format leaves the block unmarked until its slice.
    if (!isDue(block))
        return;
    for (const SpellChecker::Range& word : misspelledIn(block, text))
        setFormat(word.start, word.end - word.start, m_misspelled);
}

void SpellHighlighter::recheck(const QTextBlock& block)
{
    QList<QTextLayout::FormatRange> ranges;
    for (const SpellChecker::Range& word : misspelledIn(block, block.text()))
        ranges.append(QTextLayout::FormatRange{word.start, word.end - word.start, m_misspelled});
    QTextLayout* layout = block.layout();
    // Unchanged blocks stop here, which spares the layout a redraw for each correct block of a
    // long note.
    if (layout->formats() == ranges)
        return;
    layout->setFormats(ranges);
    document()->markContentsDirty(block.position(), block.length());
    marksDue();
}

void SpellHighlighter::setViewport(const QRectF& viewport)
{
    if (viewport == m_viewport)
        return;
    m_viewport = viewport;
    emit viewportChanged();
    marksDue();
}

void SpellHighlighter::marksDue()
{
    // The flag stays set until updateMarks runs, so further requests before that add nothing to
    // the queue.
    if (std::exchange(m_marksDue, true))
        return;
    QMetaObject::invokeMethod(this, &SpellHighlighter::updateMarks, Qt::QueuedConnection);
}

void SpellHighlighter::updateMarks()
{
    m_marksDue = false;
    QVariantList marks;
    QTextDocument* doc = document();
    if (doc) {
        QAbstractTextDocumentLayout* layout = doc->documentLayout();
        // A screen's height of margin above and below what shows, for scrolling.
        const QRectF shown = m_viewport.isEmpty()
                                 ? QRectF()
                                 : m_viewport.adjusted(0, -m_viewport.height(), 0, m_viewport.height());
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            const QList<QTextLayout::FormatRange> ranges = block.layout()->formats();
            if (ranges.isEmpty())
                continue;
            const QRectF blockRect = layout->blockBoundingRect(block);
            if (!shown.isNull() && !blockRect.intersects(shown))
                continue;
            for (const QTextLayout::FormatRange& range : ranges) {
                if (!range.format.boolProperty(MisspelledProperty))
                    continue;
                // One line a row the word takes (a long word may wrap).
                int at = range.start;
                const int end = range.start + range.length;
                // Each round covers the part on one line: a word at [10, 30) on a line ending at
                // 18 gives [10, 18), then [18, 30).
                while (at < end) {
                    const QTextLine line = block.layout()->lineForTextPosition(at);
                    if (!line.isValid())
                        break;
                    const int lineEnd = qMin(end, line.textStart() + line.textLength());
                    const qreal x = line.cursorToX(at);
                    const qreal width = line.cursorToX(lineEnd) - x;
                    marks.append(
                        QVariantMap{{QStringLiteral("x"), blockRect.left() + x},
                                    {QStringLiteral("y"), blockRect.top() + line.y() + line.ascent()},
                                    {QStringLiteral("width"), width}});
                    // Without progress on this line the loop would never end.
                    if (lineEnd <= at)
                        break;
                    at = lineEnd;
                }
            }
        }
    }
    if (marks == m_marks)
        return;
    m_marks = marks;
    emit marksChanged();
}

bool SpellHighlighter::isMarked(int position) const
{
    if (!document())
        return false;
    const QTextBlock block = document()->findBlock(position);
    const int offset = position - block.position();
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        if (range.format.boolProperty(MisspelledProperty) && offset >= range.start &&
            offset < range.start + range.length)
            return true;
    }
    return false;
}

QVariantMap SpellHighlighter::wordAt(int position)
{
    if (!document() || !m_checker)
        return {};
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return {};
    QVariantMap word = m_checker->wordAt(block.text(), position - block.position());
    if (word.isEmpty())
        return {};
    const int start = word.value(QStringLiteral("start")).toInt();
    const int end = word.value(QStringLiteral("end")).toInt();
    if (isExcluded(block, start, end))
        return {};
    word.insert(QStringLiteral("start"), block.position() + start);
    word.insert(QStringLiteral("end"), block.position() + end);
    return word;
}

void SpellHighlighter::replaceWord(int start, int end, const QString& text)
{
    QTextDocument* doc = document();
    // characterCount includes the final separator, so the last usable position is one less: for
    // "abc" it is 4, and an end of 3 passes.
    if (!doc || start < 0 || end <= start || end >= doc->characterCount())
        return;
    QTextCursor cursor(doc);
    // The format of the word's first character, for the word put in its place.
    cursor.setPosition(start + 1);
    // A cursor reports the format of the character before it, hence the step to start + 1.
    const QTextCharFormat format = cursor.charFormat();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    cursor.insertText(text, format);
    cursor.endEditBlock();
}
