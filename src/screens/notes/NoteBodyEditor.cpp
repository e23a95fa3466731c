/*
 * Keeps a note body string and a QTextDocument in step and carries out the editor's formatting
 * commands on that document. A body set from outside is loaded into the document; each later
 * change of the document is written back to the string and reported, while m_loading keeps a load
 * from reporting itself. The view passes in cursor and selection positions, and the commands read
 * them through range(). A format chosen without a selection waits in m_pendingFormat until text is
 * typed at its position. A body the formatted view cannot carry stays as a string in source mode,
 * and is read into the document when that mode ends.
 */
#include "NoteBodyEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextList>
#include <QUrl>

using notehtml::BlockKind;

NoteBodyEditor::NoteBodyEditor(QObject* parent) : QObject(parent) {}

void NoteBodyEditor::setDocument(QQuickTextDocument* document)
{
    if (document == m_quickDocument)
        return;
    m_quickDocument = document;
    attach(document ? document->textDocument() : nullptr);
    emit documentChanged();
}

// Attaches a document directly, without a QQuickTextDocument; m_quickDocument is left as it is and
// documentChanged is not raised.
void NoteBodyEditor::setTextDocument(QTextDocument* document)
{
    attach(document);
}

// Moves the editor to another document, or to none. Clearing m_loaded makes the next load a first
// one, which leaves no undo step, and lets setBody accept a body equal to the present one.
void NoteBodyEditor::attach(QTextDocument* document)
{
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    m_loaded = false;
    if (!document)
        return;
    // A document reports where it changed only once it has a layout (a text area's always has).
    (void)document->documentLayout();
    connect(document, &QTextDocument::contentsChange, this, &NoteBodyEditor::onContentsChange);
    // A load changes the document too; written back from here, it would look like an edit by the
    // user. The format signal is raised in both cases, because the buttons depend on the document
    // either way.
    connect(document, &QTextDocument::contentsChanged, this, [this] {
        if (!m_loading)
            updateBody();
        emit formatChanged();
    });
    // The bars follow the layout, once per turn of the event loop however often it changes.
    const auto barsDue = [this] {
        // The first signal queues a pass, and further ones return here until updateQuoteBars
        // clears the flag.
        if (std::exchange(m_quoteBarsDue, true))
            return;
        QMetaObject::invokeMethod(this, &NoteBodyEditor::updateQuoteBars, Qt::QueuedConnection);
    };
    connect(document->documentLayout(), &QAbstractTextDocumentLayout::update, this, barsDue);
    connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, barsDue);
    // A body waiting in the source view is read when the formatted view returns.
    if (!(m_sourceMode && m_sourceChanged))
        load(m_body, false);
}

// Computes one vertical bar for each unbroken run of blocks at each quote level. A block at level
// 2 belongs to two runs, so nested quotes show two bars side by side.
void NoteBodyEditor::updateQuoteBars()
{
    // Cleared before the layout is read, so that a change signalled from here on queues another
    // pass.
    m_quoteBarsDue = false;
    QVariantList bars;
    if (m_document) {
        QAbstractTextDocumentLayout* layout = m_document->documentLayout();
        // Runs of blocks at each level: [level] = top of the run, or a negative value for none.
        QList<qreal> runTop;
        qreal lastBottom = 0;
        // Ends the runs deeper than fromLevel, innermost first. The list's size is the level of
        // its last run, which places the bar: level 1 at x = 4, level 2 at x = 24.
        const auto closeRuns = [&bars, &runTop, &lastBottom](int fromLevel) {
            while (runTop.size() > fromLevel) {
                const int level = int(runTop.size());
                const qreal top = runTop.takeLast();
                bars.append(QVariantMap{{QStringLiteral("x"), 20 * level - 16},
                                        {QStringLiteral("y"), top},
                                        {QStringLiteral("height"), lastBottom - top}});
            }
        };
        for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
            const int level = notehtml::quoteLevel(block);
            if (level == 0 && runTop.isEmpty())
                continue;
            // The block's lines, without its margins.
            QRectF rect = layout->blockBoundingRect(block);
            if (const QTextLayout* lines = block.layout(); lines && lines->lineCount() > 0)
                rect = lines->boundingRect().translated(lines->position());
            // Comes before lastBottom is updated, so a finished bar ends at the last block that
            // belonged to it. With levels 1, 2, 1 the inner bar spans the second block alone, and
            // the outer one runs from the first to the third.
            closeRuns(level);
            while (runTop.size() < level)
                runTop.append(rect.top());
            if (level > 0)
                lastBottom = rect.bottom();
        }
        // A quote that reaches the end of the document has no later block to close it.
        closeRuns(0);
    }
    if (bars == m_quoteBars)
        return;
    m_quoteBars = bars;
    emit quoteBarsChanged();
}

// Takes a body from outside. It raises bodyChanged but not bodyEdited, which is kept for changes
// that come from the document.
void NoteBodyEditor::setBody(const QString& body)
{
    // Stops the echo when a body reported by updateBody is set again; reloading it would rewrite
    // the document during typing.
    if (body == m_body && m_loaded)
        return;
    m_body = body;
    emit bodyChanged();
    // The document is left alone in source mode; the flag tells setSourceMode to read the body on
    // the way back.
    if (m_sourceMode) {
        m_sourceChanged = true;
        return;
    }
    // What the formatted view would lose stays as it is, in the source view.
    if (const QStringList parts = notehtml::uncarriedParts(body); !parts.isEmpty()) {
        m_sourceMode = true;
        m_sourceChanged = true;
        m_sourceNotice = sourceNoticeFor(parts);
        emit sourceModeChanged();
        return;
    }
    // The first load cannot be undone, a later one can. Without a document the body just waits in
    // m_body, and attach loads it.
    if (m_document)
        load(body, m_loaded);
}

QString NoteBodyEditor::sourceNoticeFor(const QStringList& parts)
{
    return QStringLiteral("Bu nottaki öğeler (%1) biçimli görünümde gösterilemez; kaybolmasınlar diye not "
                          "kaynak olarak açıldı.")
        .arg(parts.join(QStringLiteral(", ")));
}

void NoteBodyEditor::setSourceMode(bool on)
{
    if (on == m_sourceMode)
        return;
    m_sourceMode = on;
    // The notice explains an automatic switch only, so a change of mode from outside removes it.
    m_sourceNotice.clear();
    // The flag is cleared even when there is no document, because attach then loads the body
    // itself. If the source was not touched, the document still matches and keeps its undo
    // history.
    if (!on && std::exchange(m_sourceChanged, false) && m_document) {
        // Back from the source: the body is what the formatted view shows of it, read as a paste is.
        load(m_body, m_loaded, false);
        // load() reports nothing, so the rewritten body has to be fetched here.
        updateBody();
    }
    emit sourceModeChanged();
}

// Replaces the document's contents with the body; m_document must be set. With undoable the
// replacement is one undo step. With asCame the text of the body is remembered, so that an
// unedited note is not reported in the writer's spelling.
void NoteBodyEditor::load(const QString& body, bool undoable, bool asCame)
{
    m_loading = true;
    m_pendingFormat.reset();
    m_plainAllowed = !notehtml::isHtml(body);
    // Switching undo off also empties the undo history, so the user cannot undo back to the
    // document as it was before the note was loaded.
    if (!undoable)
        m_document->setUndoRedoEnabled(false);
    QTextCursor cursor(m_document);
    cursor.beginEditBlock();
    notehtml::load(cursor, body);
    // The document's change signals arrive by the end of this edit block, which is why m_loading
    // is still set here and is cleared further down.
    cursor.endEditBlock();
    if (!undoable)
        m_document->setUndoRedoEnabled(true);
    // Maps what the writer makes of the loaded document to the body as it came. A body with parts
    // the view does not carry is left out, since the lookup would bring back markup that the
    // document does not hold.
    if (asCame && notehtml::uncarriedParts(body).isEmpty())
        m_loadedBodies.insert(notehtml::write(*m_document, m_plainAllowed), body);
    m_loading = false;
    m_loaded = true;
    emit formatChanged();
}

// Writes the document back to a string. If the result equals the written form of a loaded body,
// that body's own text is used, so undoing every edit brings m_body back to what was loaded.
void NoteBodyEditor::updateBody()
{
    QString written = notehtml::write(*m_document, m_plainAllowed);
    const auto loaded = m_loadedBodies.constFind(written);
    if (loaded != m_loadedBodies.cend())
        written = *loaded;
    // Changes that leave the string the same, such as a new look without new markup, raise no
    // signal.
    if (written == m_body)
        return;
    m_body = written;
    emit bodyChanged();
    emit bodyEdited(m_body);
}

// Decides what a change in the document means for a chosen format, or for text typed next to a
// link.
void NoteBodyEditor::onContentsChange(int position, int removed, int added)
{
    if (m_loading)
        return;
    if (!m_pendingFormat) {
        unlinkTypedAfterLink(position, added);
        return;
    }
    // Anything but an insertion exactly at the chosen position leaves the format unused. With the
    // format waiting at 10, an insertion at 4 shifts its place and drops it, while one at 15
    // leaves it valid.
    if (removed != 0 || added <= 0 || position != m_pendingPosition) {
        if (position <= m_pendingPosition)
            m_pendingFormat.reset();
        return;
    }
    // Typed where a format was chosen: the new text takes it, in the same undo step.
    reformatTyped(position, added, *std::exchange(m_pendingFormat, std::nullopt));
}

namespace {

// The format of the character at a position; none at a block's end.
QTextCharFormat charFormatAt(const QTextDocument& document, int position)
{
    const QTextBlock block = document.findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // The end is exclusive: between two fragments, the one that starts at the position
        // answers. QTextCursor::charFormat would give the character before it.
        if (position >= fragment.position() && position < fragment.position() + fragment.length())
            return fragment.charFormat();
    }
    return {};
}

} // namespace

// Takes the link off text typed at the edge of a link, since inserted text inherits the format it
// follows. With a link over 5 to 9, a letter typed at 9 has no link after it and is unlinked; one
// typed at 7 has the link on both sides and keeps it. The mark in m_typedAt is used up by the
// first change, whichever that is.
void NoteBodyEditor::unlinkTypedAfterLink(int position, int added)
{
    // Only what is typed: an undo puts a link's own characters back.
    if (std::exchange(m_typedAt, -1) != position || added <= 0 || !m_document)
        return;
    QTextCharFormat format = charFormatAt(*m_document, position);
    const QString address = notehtml::linkAddress(format);
    // Inside a link, typing goes on with it.
    if (address.isEmpty() || (notehtml::linkAddress(charFormatAt(*m_document, position + added)) == address &&
                              notehtml::linkAddress(charFormatAt(*m_document, position - 1)) == address))
        return;
    const QTextBlock block = m_document->findBlock(position);
    // Removing the address is not enough: the look is computed again from the block, so that the
    // text is drawn like its surroundings.
    notehtml::setLink(format, QString());
    notehtml::applyCharLook(format, notehtml::blockKind(block), block.blockFormat().headingLevel(),
                            notehtml::quoteLevel(block));
    reformatTyped(position, added, format);
}

// Applies the format on a later turn of the event loop, because the callers run inside the
// document's own change signal, where the insertion is not finished yet.
void NoteBodyEditor::reformatTyped(int position, int added, const QTextCharFormat& format)
{
    QMetaObject::invokeMethod(
        this,
        [this, position, added, format] {
            // The document may have shrunk or gone since the call was queued. characterCount()
            // includes the final block separator, so the last valid position is one less.
            if (!m_document || position + added > m_document->characterCount() - 1)
                return;
            QTextCursor cursor(m_document);
            // Joins the typing's undo step, so that one undo removes the text together with its
            // format.
            cursor.joinPreviousEditBlock();
            cursor.setPosition(position);
            cursor.setPosition(position + added, QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
            cursor.endEditBlock();
        },
        Qt::QueuedConnection);
}

// Called with the text about to be typed. True means the text has been inserted here with the
// chosen format; false leaves the insertion to the caller.
bool NoteBodyEditor::typeWithChosenFormat(const QString& text)
{
    const auto [start, end] = range();
    // Set before the tests, because the mark is needed most when false is returned and the text
    // area inserts the text: unlinkTypedAfterLink compares the change's position with it.
    m_typedAt = start;
    // Control characters, such as a return or a backspace, are left to the ordinary key handling.
    if (!m_document || !m_pendingFormat || start != end || start != m_pendingPosition || text.isEmpty() ||
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return false;
    // Taken out before the insertion, so that onContentsChange finds no waiting format and does
    // not apply it a second time.
    const QTextCharFormat format = *std::exchange(m_pendingFormat, std::nullopt);
    QTextCursor cursor(m_document);
    cursor.setPosition(start);
    // Not an edit block of its own: the typing that follows joins it as one undo step.
    cursor.insertText(text, format);
    return true;
}

// ---- Cursor and selection ----

void NoteBodyEditor::setCursorPosition(int position)
{
    if (position == m_cursorPosition)
        return;
    m_cursorPosition = position;
    // A chosen format belongs to one spot; moving the cursor away discards it, and coming back
    // does not restore it.
    if (m_pendingFormat && position != m_pendingPosition)
        m_pendingFormat.reset();
    emit selectionChanged();
    emit formatChanged();
}

void NoteBodyEditor::setSelectionStart(int position)
{
    if (position == m_selectionStart)
        return;
    m_selectionStart = position;
    emit selectionChanged();
    emit formatChanged();
}

void NoteBodyEditor::setSelectionEnd(int position)
{
    if (position == m_selectionEnd)
        return;
    m_selectionEnd = position;
    emit selectionChanged();
    emit formatChanged();
}

void NoteBodyEditor::placeCursor(int position)
{
    // The text area's cursor has moved with the insertion; it tells so only later.
    m_selectionStart = m_selectionEnd = position;
    // Follows the assignment of the selection, so a handler of its signals already gets the new
    // place from range().
    setCursorPosition(position);
    // setCursorPosition is silent when the position is unchanged, though the selection may have
    // been collapsed.
    emit selectionChanged();
}

// The bounds are stored in order, but the cursor goes to the end as given: select(8, 3) stores 3
// and 8 and puts the cursor at 3.
void NoteBodyEditor::select(int start, int end)
{
    m_selectionStart = std::min(start, end);
    m_selectionEnd = std::max(start, end);
    setCursorPosition(end);
    emit selectionChanged();
    emit formatChanged();
}

// Gives the selection in ascending order or, when it is empty, the cursor's position twice.
// Everything is clamped, because the view's positions can lag behind the document: with
// characterCount() at 8, positions 9 and 4 give 4 and 7. An empty document gives 0 and 0.
std::pair<int, int> NoteBodyEditor::range() const
{
    const int last = m_document ? m_document->characterCount() - 1 : 0;
    const int start = std::clamp(std::min(m_selectionStart, m_selectionEnd), 0, last);
    const int end = std::clamp(std::max(m_selectionStart, m_selectionEnd), 0, last);
    if (start != end)
        return {start, end};
    const int at = std::clamp(m_cursorPosition, 0, last);
    return {at, at};
}

// A waiting format is preferred at its own position, so the buttons show what the next typed
// letter will look like.
QTextCharFormat NoteBodyEditor::currentFormat() const
{
    if (!m_document)
        return {};
    const auto [start, end] = range();
    if (start == end && m_pendingFormat && start == m_pendingPosition)
        return *m_pendingFormat;
    QTextCursor cursor(m_document);
    // A cursor reports the format of the character before it, hence the step past the first
    // selected character.
    cursor.setPosition(start == end ? start : start + 1);
    return cursor.charFormat();
}

namespace {

QTextBlock blockAt(const QTextDocument& document, int position)
{
    return document.findBlock(position);
}

} // namespace

// Like the other block queries below, this looks only at the block where the selection starts; 0
// means that block is no heading.
int NoteBodyEditor::headingLevel() const
{
    if (!m_document)
        return 0;
    const QTextBlock block = blockAt(*m_document, range().first);
    return notehtml::blockKind(block) == BlockKind::Heading ? block.blockFormat().headingLevel() : 0;
}

// A list in any style other than decimal counts as a bullet list.
bool NoteBodyEditor::bulletList() const
{
    if (!m_document)
        return false;
    const QTextBlock block = blockAt(*m_document, range().first);
    return notehtml::blockKind(block) == BlockKind::ListItem && !numberedList();
}

bool NoteBodyEditor::numberedList() const
{
    if (!m_document)
        return false;
    const QTextBlock block = blockAt(*m_document, range().first);
    if (notehtml::blockKind(block) != BlockKind::ListItem)
        return false;
    return block.textList()->format().style() == QTextListFormat::ListDecimal;
}

bool NoteBodyEditor::quote() const
{
    return m_document && notehtml::quoteLevel(blockAt(*m_document, range().first)) > 0;
}

bool NoteBodyEditor::codeBlock() const
{
    return m_document && notehtml::blockKind(blockAt(*m_document, range().first)) == BlockKind::Code;
}

// ---- Characters ----

void NoteBodyEditor::changeCharsIn(int start, int end, const std::function<void(QTextCharFormat&)>& change)
{
    // The new formats are collected first and applied afterwards, since setting a format can split
    // or merge the fragments being walked.
    struct Part {
        int start;
        int end;
        QTextCharFormat format;
    };
    QList<Part> parts;
    for (QTextBlock block = m_document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        const BlockKind kind = notehtml::blockKind(block);
        const int heading = block.blockFormat().headingLevel();
        const int quote = notehtml::quoteLevel(block);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Cuts the fragment to the requested range: a fragment over 0 to 10 with a range of 4
            // to 7 yields 4 to 7.
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from >= to)
                continue;
            QTextCharFormat format = fragment.charFormat();
            change(format);
            // The look depends on the block as well as the character, so it is computed again
            // after the change and separately for each fragment.
            notehtml::applyCharLook(format, kind, heading, quote);
            parts.append({from, to, format});
        }
    }
    QTextCursor cursor(m_document);
    // One edit block makes the whole change a single undo step. Formats do not alter the text's
    // length, so the collected positions stay valid throughout.
    cursor.beginEditBlock();
    for (const Part& part : parts) {
        cursor.setPosition(part.start);
        cursor.setPosition(part.end, QTextCursor::KeepAnchor);
        cursor.setCharFormat(part.format);
    }
    cursor.endEditBlock();
}

// Changes the selected characters at once. Without a selection the document stays as it is, and
// the changed format waits for text typed at the cursor.
void NoteBodyEditor::changeChars(const std::function<void(QTextCharFormat&)>& change)
{
    if (!m_document)
        return;
    const auto [start, end] = range();
    if (start != end) {
        changeCharsIn(start, end, change);
        emit formatChanged();
        return;
    }
    const QTextBlock block = m_document->findBlock(start);
    // Starts from a format already waiting here, so choosing bold and then italic gives both.
    QTextCharFormat format = currentFormat();
    change(format);
    notehtml::applyCharLook(format, notehtml::blockKind(block), block.blockFormat().headingLevel(),
                            notehtml::quoteLevel(block));
    m_pendingFormat = format;
    m_pendingPosition = start;
    emit formatChanged();
}

void NoteBodyEditor::toggleBold()
{
    // Decided once, before the change: a selection of mixed text ends up uniform instead of having
    // each part inverted.
    const bool on = !bold();
    changeChars([on](QTextCharFormat& format) { notehtml::setBold(format, on); });
}

void NoteBodyEditor::toggleItalic()
{
    const bool on = !italic();
    changeChars([on](QTextCharFormat& format) { format.setFontItalic(on); });
}

void NoteBodyEditor::toggleUnderline()
{
    const bool on = !underline();
    changeChars([on](QTextCharFormat& format) { format.setFontUnderline(on); });
}

void NoteBodyEditor::toggleStrike()
{
    const bool on = !strike();
    changeChars([on](QTextCharFormat& format) { format.setFontStrikeOut(on); });
}

void NoteBodyEditor::toggleCode()
{
    const bool on = !code();
    changeChars([on](QTextCharFormat& format) { notehtml::setCode(format, on); });
}

// ---- Links ----

QString NoteBodyEditor::normalizedLinkAddress(const QString& typed)
{
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty())
        return {};
    QString address = trimmed;
    if (!trimmed.contains(QLatin1Char(':'))) {
        const bool mail = trimmed.contains(QLatin1Char('@')) && !trimmed.contains(QLatin1Char('/'));
        address = (mail ? QStringLiteral("mailto:") : QStringLiteral("https://")) + trimmed;
    }
    // An empty result means the address was refused, and applyLink then changes nothing.
    return notehtml::safeLinkAddress(address);
}

// Gives the text a link command works on: the selection or, without one, the whole link at the
// cursor. Equal ends mean there is neither.
std::pair<int, int> NoteBodyEditor::linkRange() const
{
    const auto [start, end] = range();
    if (start != end)
        return {start, end};
    const QString address = link();
    if (address.isEmpty())
        return {start, start};
    const QTextBlock block = m_document->findBlock(start);
    int from = -1;
    int to = -1;
    // A link that is partly bold consists of several fragments, so neighbours with the same
    // address are joined into one run. With fragments 5 to 7 and 7 to 9 and the cursor at 9, the
    // result is 5 to 9: a cursor touching the link's end counts as on it.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const bool same = notehtml::linkAddress(fragment.charFormat()) == address;
        const int fragmentEnd = fragment.position() + fragment.length();
        if (same && from < 0)
            from = fragment.position();
        if (same)
            to = fragmentEnd;
        if (!same && from >= 0 && to < start)
            from = to = -1; // a run before the cursor that ends before it
        if (!same && from >= 0 && to >= start)
            break;
    }
    return from >= 0 && from <= start && to >= start ? std::pair{from, to} : std::pair{start, start};
}

// True when applyLink would have to insert new text, because there is no selection or link to put
// the address on.
bool NoteBodyEditor::linkNeedsText() const
{
    if (!m_document)
        return false;
    const auto [start, end] = linkRange();
    return start == end;
}

// The address is checked again here, as it may come from a note's body and not from applyLink.
// False means it was refused or could not be opened.
bool NoteBodyEditor::openLink(const QString& address)
{
    const QString safe = notehtml::safeLinkAddress(address);
    return !safe.isEmpty() && QDesktopServices::openUrl(QUrl(safe));
}

bool NoteBodyEditor::applyLink(const QString& typed, const QString& text)
{
    const QString address = normalizedLinkAddress(typed);
    if (address.isEmpty() || !m_document)
        return false;
    const auto change = [address](QTextCharFormat& format) { notehtml::setLink(format, address); };
    const auto [start, end] = linkRange();
    // Existing text keeps its wording and only gets the address; the text argument is ignored in
    // this case.
    if (start != end) {
        changeCharsIn(start, end, change);
    } else {
        const QTextBlock block = m_document->findBlock(start);
        QTextCharFormat format = currentFormat();
        change(format);
        notehtml::applyCharLook(format, notehtml::blockKind(block), block.blockFormat().headingLevel(),
                                notehtml::quoteLevel(block));
        QTextCursor cursor(m_document);
        cursor.setPosition(start);
        // Folding white space turns line breaks into spaces, so the link stays within one block.
        QString shown = text.simplified();
        // Qt uses this character as the placeholder for embedded objects, so it must not enter as
        // plain text.
        shown.remove(QChar(0xFFFC));
        cursor.insertText(shown.isEmpty() ? address : shown, format);
        placeCursor(cursor.position());
    }
    emit formatChanged();
    return true;
}

// Without a selection the whole link at the cursor is removed, however many fragments it has.
void NoteBodyEditor::removeLink()
{
    if (!m_document)
        return;
    const auto [start, end] = linkRange();
    if (start == end)
        return;
    changeCharsIn(start, end, [](QTextCharFormat& format) { notehtml::setLink(format, QString()); });
    emit formatChanged();
}

// ---- Blocks ----

void NoteBodyEditor::changeBlocks(const std::function<void(QTextCursor&, QTextBlock&)>& change)
{
    if (!m_document)
        return;
    // Blocks are changed whole, even if the selection covers only part of the first or the last
    // one.
    const auto [start, end] = range();
    QTextCursor cursor(m_document);
    cursor.beginEditBlock();
    QTextBlock block = m_document->findBlock(start);
    const QTextBlock last = m_document->findBlock(end);
    while (block.isValid()) {
        // Read before the change, because restyleBlock needs the kind the block is leaving and
        // cannot find it out afterwards.
        const BlockKind leaving = notehtml::blockKind(block);
        // The change callbacks format the block that holds the cursor, so the cursor has to enter
        // each block first.
        cursor.setPosition(block.position());
        change(cursor, block);
        notehtml::restyleBlock(cursor, block, leaving);
        if (block == last)
            break;
        block = block.next();
    }
    cursor.endEditBlock();
    emit formatChanged();
}

namespace {

// Decides the direction of the block toggles: a command turns its format off only if every
// selected block has it, so a mixed selection is first made uniform.
bool everyBlock(const QTextDocument& document, std::pair<int, int> range,
                const std::function<bool(const QTextBlock&)>& test)
{
    const QTextBlock last = document.findBlock(range.second);
    for (QTextBlock block = document.findBlock(range.first); block.isValid(); block = block.next()) {
        if (!test(block))
            return false;
        if (block == last)
            break;
    }
    return true;
}

void leaveList(QTextBlock& block)
{
    if (QTextList* list = block.textList())
        list->remove(block);
}

// Gives the block at the cursor a new kind; the cursor must already stand in that block.
void setKind(QTextCursor& cursor, QTextBlock& block, BlockKind kind, int headingLevel, int quoteLevel)
{
    if (kind != BlockKind::ListItem)
        leaveList(block);
    // Read after the list has been left: a format copied earlier would still carry the membership
    // and put the block back.
    QTextBlockFormat format = block.blockFormat();
    notehtml::applyBlockLook(format, kind, headingLevel, quoteLevel);
    cursor.setBlockFormat(format);
}

} // namespace

void NoteBodyEditor::toggleHeading(int level)
{
    if (!m_document)
        return;
    level = std::clamp(level, 1, 6);
    // The level has to match too, so choosing level 2 on a level 1 heading changes the level
    // instead of removing the heading.
    const bool off = everyBlock(*m_document, range(), [level](const QTextBlock& block) {
        return notehtml::blockKind(block) == BlockKind::Heading &&
               block.blockFormat().headingLevel() == level;
    });
    changeBlocks([off, level](QTextCursor& cursor, QTextBlock& block) {
        setKind(cursor, block, off ? BlockKind::Paragraph : BlockKind::Heading, level,
                notehtml::quoteLevel(block));
    });
}

void NoteBodyEditor::toggleCodeBlock()
{
    if (!m_document)
        return;
    const bool off = everyBlock(*m_document, range(), [](const QTextBlock& block) {
        return notehtml::blockKind(block) == BlockKind::Code;
    });
    changeBlocks([off](QTextCursor& cursor, QTextBlock& block) {
        setKind(cursor, block, off ? BlockKind::Paragraph : BlockKind::Code, 0, notehtml::quoteLevel(block));
    });
}

void NoteBodyEditor::toggleQuote()
{
    if (!m_document)
        return;
    const bool off = everyBlock(*m_document, range(),
                                [](const QTextBlock& block) { return notehtml::quoteLevel(block) > 0; });
    changeBlocks([off](QTextCursor& cursor, QTextBlock& block) {
        QTextBlockFormat format = block.blockFormat();
        // Only the quote level changes, so a list item or heading stays one. Turning off removes
        // every level at once; turning on sets level 1, even for a deeper block in a mixed
        // selection.
        notehtml::applyBlockLook(format, notehtml::blockKind(block), format.headingLevel(), off ? 0 : 1);
        cursor.setBlockFormat(format);
    });
}

void NoteBodyEditor::toggleBulletList()
{
    toggleList(false);
}

void NoteBodyEditor::toggleNumberedList()
{
    toggleList(true);
}

// Turns the selected blocks into one list of the given kind, or back into paragraphs. A list of
// the other kind is converted, as it fails the sameKind test.
void NoteBodyEditor::toggleList(bool ordered)
{
    if (!m_document)
        return;
    const auto sameKind = [ordered](const QTextBlock& block) {
        return notehtml::blockKind(block) == BlockKind::ListItem &&
               (block.textList()->format().style() == QTextListFormat::ListDecimal) == ordered;
    };
    const bool off = everyBlock(*m_document, range(), sameKind);
    // The list to join: the one just above, when it is of this kind and at this quote level.
    QTextBlock first = m_document->findBlock(range().first);
    // Joining the list above lets its numbering go on: an item added below number 3 becomes number
    // 4.
    QTextList* list = nullptr;
    if (const QTextBlock above = first.previous(); !off && above.isValid() && sameKind(above) &&
                                                   notehtml::quoteLevel(above) == notehtml::quoteLevel(first))
        list = above.textList();
    changeBlocks([off, ordered, &list](QTextCursor& cursor, QTextBlock& block) {
        const int quote = notehtml::quoteLevel(block);
        if (off) {
            setKind(cursor, block, BlockKind::Paragraph, 0, quote);
            return;
        }
        // setKind leaves a list only for other kinds, so the old list has to be left here before
        // the block enters a new one.
        leaveList(block);
        setKind(cursor, block, BlockKind::ListItem, 0, quote);
        if (list) {
            list->add(block);
            return;
        }
        QTextListFormat format;
        format.setStyle(ordered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
        format.setIndent(1);
        // Captured by reference: the first block creates the list and the following ones join it,
        // instead of each starting its own at 1.
        list = cursor.createList(format);
    });
}

// ---- Editing keys ----

bool NoteBodyEditor::enterPressed()
{
    // A return of false leaves the key to the text area; true means that the work is done here.
    if (!m_document)
        return false;
    const auto [start, end] = range();
    if (start != end)
        return false;
    QTextBlock block = m_document->findBlock(start);
    const BlockKind kind = notehtml::blockKind(block);
    QTextCursor cursor(m_document);
    cursor.setPosition(start);
    // Enter on an empty item ends the list: the item becomes a paragraph at the same quote level,
    // and no line is added.
    if (kind == BlockKind::ListItem && block.text().isEmpty()) {
        cursor.beginEditBlock();
        setKind(cursor, block, BlockKind::Paragraph, 0, notehtml::quoteLevel(block));
        notehtml::restyleBlock(cursor, block, kind);
        cursor.endEditBlock();
        emit formatChanged();
        return true;
    }
    // length() counts the block's separator: a heading of 5 letters at position 20 has length 6,
    // and its end is 25. Enter inside a heading is left to the text area.
    if (kind == BlockKind::Heading && start == block.position() + block.length() - 1) {
        QTextBlockFormat paragraph = block.blockFormat();
        notehtml::applyBlockLook(paragraph, BlockKind::Paragraph, 0, notehtml::quoteLevel(block));
        QTextCharFormat chars;
        notehtml::applyCharLook(chars, BlockKind::Paragraph, 0, notehtml::quoteLevel(block));
        // A format chosen at the heading's end is the heading's, not the new paragraph's.
        m_pendingFormat.reset();
        cursor.insertBlock(paragraph, chars);
        // The cursor moves before the new format is set, because setCursorPosition drops a waiting
        // format that belongs to another position.
        placeCursor(cursor.position());
        // What is typed next is text of the paragraph, not of the heading.
        m_pendingFormat = chars;
        m_pendingPosition = cursor.position();
        emit formatChanged();
        return true;
    }
    return false;
}

// At the start of a block, removes one layer of formatting instead of joining the block to the one
// above. A list item in a level 1 quote becomes a quoted paragraph, then a plain one; the third
// press returns false and is left to the text area.
bool NoteBodyEditor::backspacePressed()
{
    if (!m_document)
        return false;
    const auto [start, end] = range();
    QTextBlock block = m_document->findBlock(start);
    if (start != end || start != block.position())
        return false;
    const BlockKind kind = notehtml::blockKind(block);
    const int quote = notehtml::quoteLevel(block);
    if (kind != BlockKind::ListItem && quote == 0)
        return false;
    QTextCursor cursor(m_document);
    cursor.setPosition(start);
    cursor.beginEditBlock();
    if (kind == BlockKind::ListItem)
        setKind(cursor, block, BlockKind::Paragraph, 0, quote);
    else
        setKind(cursor, block, kind, block.blockFormat().headingLevel(), quote - 1);
    notehtml::restyleBlock(cursor, block, kind);
    cursor.endEditBlock();
    emit formatChanged();
    return true;
}

// ---- Paste and drop ----

void NoteBodyEditor::paste(bool selectionClipboard)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(
        selectionClipboard ? QClipboard::Selection : QClipboard::Clipboard);
    // The clipboard can have no data to give, for instance for the selection clipboard on a
    // platform without one.
    if (!data || !m_document)
        return;
    const auto [start, end] = range();
    // HTML is preferred when offered; an empty string makes insertBody use the text.
    insertBody(data->hasHtml() ? data->html() : QString(), data->text(), start, end);
}

void NoteBodyEditor::pastePlain()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !m_document)
        return;
    const auto [start, end] = range();
    insertBody(QString(), data->text(), start, end);
}

void NoteBodyEditor::insertDropped(int position, const QString& html, const QString& text)
{
    if (!m_document)
        return;
    // A drop goes in at its own position and leaves the selected text in place, hence the empty
    // range.
    const int at = std::clamp(position, 0, m_document->characterCount() - 1);
    insertBody(html, text, at, at);
}

// Replaces the range with the HTML or, if that is empty, with the text, as one undo step.
// m_loading is not set, so the document's signals report the result as an edit.
void NoteBodyEditor::insertBody(const QString& html, const QString& text, int start, int end)
{
    QTextCursor cursor(m_document);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    if (!html.isEmpty()) {
        // Read as a note body is read: only the kept elements come in, and nothing is loaded.
        QTextDocument pasted;
        QTextCursor into(&pasted);
        notehtml::loadHtml(into, html);
        cursor.insertFragment(QTextDocumentFragment(&pasted));
    } else {
        QString clean = text;
        // The placeholder for embedded objects is removed, since no object comes with plain text.
        clean.remove(QChar(0xFFFC));
        cursor.insertText(clean);
    }
    cursor.endEditBlock();
}
