/*
 * Reads a note body into a text document, and also answers questions about a body without building
 * one: its visible words and the parts a document cannot carry. HTML goes through
 * htmlwalk::walkHtml, whose callbacks hand text and tags to a Reader in turn; the Reader keeps
 * counters and stacks of the open elements and derives block and character formats from them as
 * text arrives. Ending a block writes nothing, and a folded blank is held back until a word
 * follows it. Both loaders clear the document first, because they fill its one remaining paragraph
 * before they insert others.
 */
#include "NoteHtml.h"

#include "HtmlWalk.h"
#include "NoteHtmlShared.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>

#include <algorithm>

namespace notehtml {

namespace {

// Blanks that HTML folds into one.
bool isFoldedBlank(QChar c)
{
    // The no-break space is not among these, so it survives folding as a character of the text.
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == 0x2028 || u == 0x2029;
}

// A named entity beyond the common five, as Qt's own HTML reader knows it; cached.
QString namedEntity(QStringView name)
{
    // Names that are no entity are cached too, with an empty value, so Qt's reader is asked once
    // for each name.
    static QHash<QString, QString> known;
    const QString key = name.toString();
    const auto found = known.constFind(key);
    if (found != known.cend())
        return *found;
    const QString text =
        QTextDocumentFragment::fromHtml(QLatin1Char('&') + key + QLatin1Char(';')).toPlainText();
    // Not an entity: the reader gives it back as written.
    const QString value = text.startsWith(QLatin1Char('&')) ? QString() : text;
    known.insert(key, value);
    return value;
}

// Text with its character references read: named ones, decimal and hexadecimal. A reference that
// reads as nothing stays as written.
QString decodeEntities(QStringView text)
{
    if (!text.contains(QLatin1Char('&')))
        return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // A reference needs a ";" with 1 to 32 characters between it and the "&". Anything else,
        // such as "&;" or a lone "&", is copied as text.
        const qsizetype end = c == QLatin1Char('&') ? text.indexOf(QLatin1Char(';'), i + 1) : -1;
        if (end < 0 || end - i > 33 || end == i + 1) {
            out += c;
            ++i;
            continue;
        }
        const QStringView name = text.mid(i + 1, end - i - 1);
        QString value;
        if (name.startsWith(QLatin1Char('#'))) {
            // "&#x41;" drops two characters and reads 41 in base 16, "&#65;" drops one and reads
            // 65 in base 10; both give "A".
            const bool hex = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'));
            bool ok = false;
            const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            if (ok) {
                // Zero, surrogate halves and numbers beyond the last Unicode code point become the
                // replacement character, as in HTML, instead of ill-formed UTF-16.
                const bool valid = code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
                const char32_t scalar = valid ? char32_t(code) : char32_t(0xFFFD);
                value = QString::fromUcs4(&scalar, 1);
            }
        } else if (name == QLatin1String("amp")) {
            value = QStringLiteral("&");
        } else if (name == QLatin1String("lt")) {
            value = QStringLiteral("<");
        } else if (name == QLatin1String("gt")) {
            value = QStringLiteral(">");
        } else if (name == QLatin1String("quot")) {
            value = QStringLiteral("\"");
        } else if (name == QLatin1String("apos")) {
            value = QStringLiteral("'");
        } else if (name == QLatin1String("nbsp")) {
            // Answered here and not by namedEntity, whose toPlainText would turn the no-break
            // space into an ordinary blank.
            value = QChar(noBreakSpace);
        } else if (std::all_of(name.begin(), name.end(),
                               [](QChar n) { return n.isLetterOrNumber() && n.unicode() < 0x80; })) {
            // Reached only by names of ASCII letters and digits, so no blank or markup gets into
            // the HTML handed to Qt.
            value = namedEntity(name);
        }
        if (value.isEmpty()) {
            // Only the "&" is copied and the scan goes on right behind it, so a reference further
            // along is still found: "&x&lt;" gives "&x<".
            out += c;
            ++i;
            continue;
        }
        out += value;
        // Continues behind the ";" and never reads its own output again: "&amp;lt;" becomes
        // "&lt;", not "<".
        i = end + 1;
    }
    return out;
}

// Calls `onAttribute(name, value)` for each attribute in a tag's rest (` href="x" title=y`), the
// value as written; stops when it returns true.
template <typename OnAttribute> void forEachAttribute(QStringView attributes, OnAttribute&& onAttribute)
{
    qsizetype i = 0;
    const qsizetype n = attributes.size();
    while (i < n) {
        while (i < n && (attributes[i].isSpace() || attributes[i] == QLatin1Char('/')))
            ++i;
        const qsizetype nameStart = i;
        while (i < n && !attributes[i].isSpace() && attributes[i] != QLatin1Char('=') &&
               attributes[i] != QLatin1Char('/'))
            ++i;
        const QStringView attribute = attributes.mid(nameStart, i - nameStart);
        while (i < n && attributes[i].isSpace())
            ++i;
        QStringView value;
        if (i < n && attributes[i] == QLatin1Char('=')) {
            ++i;
            while (i < n && attributes[i].isSpace())
                ++i;
            if (i < n && (attributes[i] == QLatin1Char('"') || attributes[i] == QLatin1Char('\''))) {
                const QChar quote = attributes[i];
                // A quote that is never closed takes the rest of the tag as its value.
                const qsizetype close = attributes.indexOf(quote, i + 1);
                const qsizetype stop = close < 0 ? n : close;
                value = attributes.mid(i + 1, stop - i - 1);
                i = close < 0 ? n : close + 1;
            } else {
                // An unquoted value ends at a blank only, so the slashes of an address stay in it,
                // though a slash ends an attribute's name.
                const qsizetype start = i;
                while (i < n && !attributes[i].isSpace())
                    ++i;
                value = attributes.mid(start, i - start);
            }
        }
        if (!attribute.isEmpty() && onAttribute(attribute, value))
            return;
        if (attribute.isEmpty())
            ++i;
    }
}

// Bullets repeat every three levels: depth 1 is a disc, 2 a circle, 3 a square, 4 a disc again.
// Depth must be at least 1, or the index turns negative.
QTextListFormat listFormat(bool ordered, int depth)
{
    QTextListFormat format;
    static constexpr QTextListFormat::Style bullets[] = {
        QTextListFormat::ListDisc, QTextListFormat::ListCircle, QTextListFormat::ListSquare};
    format.setStyle(ordered ? QTextListFormat::ListDecimal : bullets[(depth - 1) % 3]);
    format.setIndent(depth);
    return format;
}

// Elements inside a line of text; every other element the walk reports starts or ends a block.
bool isInlineTag(const QString& name)
{
    static const QSet<QString> tags{"b",    "strong", "i",   "em",  "u",    "s",     "strike", "del",
                                    "code", "tt",     "sub", "sup", "span", "small", "big",    "a"};
    return tags.contains(name);
}

// ---- Reading ----

// Reads a body's markup into the document through a cursor, block by block.
class Reader {
public:
    // Keeps a reference, so the cursor must outlive the Reader. Its document must have been
    // cleared, because the first block started here fills the existing paragraph.
    explicit Reader(QTextCursor& cursor) : m_cursor(cursor) {}

    void text(QStringView raw)
    {
        const QString decoded = decodeEntities(raw);
        if (m_pre > 0)
            preformatted(decoded);
        else
            flowing(decoded);
    }

    void tag(const QString& name, bool closing, QStringView attributes)
    {
        // The counters and stacks behind the character format change only in tags, so the cached
        // format is dropped here and holds for the text in between.
        m_formatKnown = false;
        // Taken out at each tag and put back below for inline tags, cells and images, so that in
        // "<pre><code>" followed by a line break that break is still skipped.
        const bool preStart = std::exchange(m_preStart, false);
        if (name == QLatin1String("br")) {
            lineBreakTag();
        } else if (name == QLatin1String("p") || name == QLatin1String("div")) {
            // An opening tag reuses a block that is open and still empty: "<li><p>x</p></li>"
            // makes one item, not an empty one and a paragraph.
            if (closing)
                endBlock();
            else if (!(m_blockOpen && m_blockEmpty))
                startBlock();
        } else if (name.size() == 2 && name[0] == QLatin1Char('h') && name[1].isDigit()) {
            m_heading = closing ? 0 : name[1].digitValue();
            if (closing) {
                endBlock();
            } else if (m_blockOpen && m_blockEmpty) {
                // An open, empty block becomes the heading itself, so "<div><h2>x</h2></div>"
                // leaves no empty paragraph above it. Inside a list, kind() still answers
                // ListItem.
                QTextBlockFormat format = blockFormat();
                m_cursor.setBlockFormat(format);
                m_cursor.setBlockCharFormat(charFormat());
            } else {
                startBlock();
            }
        } else if (name == QLatin1String("li")) {
            if (closing)
                endBlock();
            else
                startBlock();
        } else if (name == QLatin1String("ul") || name == QLatin1String("ol")) {
            // Ends the item around a nested list, so the inner items get blocks of their own. The
            // QTextList is not made yet; the first item does that in startBlock. A closing tag
            // with no open list changes nothing.
            endBlock();
            if (!closing)
                m_lists.append({name == QLatin1String("ol"), nullptr});
            else if (!m_lists.isEmpty())
                m_lists.removeLast();
        } else if (name == QLatin1String("blockquote")) {
            endBlock();
            // Stops at zero, so a stray closing tag does not cancel the next quote.
            m_quote = std::max(0, m_quote + (closing ? -1 : 1));
        } else if (name == QLatin1String("pre")) {
            // The block before is ended ahead of the change to m_pre, and the new one is started
            // after it, so that its format is already that of code.
            endBlock();
            m_pre = std::max(0, m_pre + (closing ? -1 : 1));
            if (!closing) {
                startBlock();
                m_preStart = true;
            }
        } else if (htmlwalk::isCellTag(name) || name == QLatin1String("img")) {
            separateWords();
            m_preStart = preStart;
        } else if (htmlwalk::structureTags().contains(name)) {
            // A table's rows, a rule and the blocks of other editors: each starts a block of its own.
            endBlock();
        } else {
            inlineTag(name, closing, attributes);
            m_preStart = preStart;
        }
    }

    void finish()
    {
        // When no block was started, as for a body with nothing but "<b></b>", the one paragraph
        // still gets its look.
        if (m_firstBlockFree)
            m_cursor.setBlockFormat(blockFormat());
    }

private:
    struct ListContext {
        bool ordered = false;
        // The document deletes a list whose last item leaves it.
        QPointer<QTextList> list;
    };

    // Asks in the same order as blockKind, so that a block reads back as the kind it was built as:
    // preformatted text inside a list is Code, not an item.
    BlockKind kind() const
    {
        if (m_pre > 0)
            return BlockKind::Code;
        if (!m_lists.isEmpty())
            return BlockKind::ListItem;
        return m_heading > 0 ? BlockKind::Heading : BlockKind::Paragraph;
    }
    // Only the answer is capped, while m_quote counts on, so closing tags of quotes nested deeper
    // than the cap still match their opening ones.
    int quote() const { return std::min(m_quote, maxNesting); }

    QTextBlockFormat blockFormat() const
    {
        QTextBlockFormat format;
        applyBlockLook(format, kind(), m_heading, quote());
        return format;
    }

    // The format of text at this point; kept until an element opens or closes.
    const QTextCharFormat& charFormat() const
    {
        if (!m_formatKnown) {
            m_format = buildCharFormat();
            m_formatKnown = true;
        }
        return m_format;
    }

    QTextCharFormat buildCharFormat() const
    {
        QTextCharFormat format;
        if (m_bold > 0)
            setBold(format, true);
        if (m_italic > 0)
            format.setFontItalic(true);
        if (m_underline > 0)
            format.setFontUnderline(true);
        if (m_strike > 0)
            format.setFontStrikeOut(true);
        if (m_code > 0)
            setCode(format, true);
        // The innermost of nested sub and sup elements decides.
        if (!m_vertical.isEmpty())
            format.setVerticalAlignment(m_vertical.last());
        // One step at most, and opposites cancel: two open "big" give 1, while a "big" with a
        // "small" inside gives 0 and sets nothing.
        if (const int size = std::clamp(m_big - m_small, -1, 1); size != 0)
            format.setProperty(QTextFormat::FontSizeAdjustment, size);
        if (!m_links.isEmpty() && !m_links.last().isEmpty())
            setLink(format, m_links.last());
        // Must come last, because it derives the look from the marks set above.
        applyCharLook(format, kind(), m_heading, quote());
        return format;
    }

    void startBlock()
    {
        const QTextBlockFormat format = blockFormat();
        // A document always has one block. Inserting before using that one would leave an empty
        // paragraph at the top.
        if (m_firstBlockFree) {
            m_cursor.setBlockFormat(format);
            m_cursor.setBlockCharFormat(charFormat());
            m_firstBlockFree = false;
        } else {
            m_cursor.insertBlock(format, charFormat());
        }
        if (kind() == BlockKind::ListItem) {
            ListContext& context = m_lists.last();
            const int depth = int(std::min<qsizetype>(m_lists.size(), maxNesting));
            // The list is null for the first item, and again if the document has deleted it; a new
            // one is then created with this block as its first item. Later items join the same
            // list, which keeps its numbering running.
            if (context.list)
                context.list->add(m_cursor.block());
            else
                context.list = m_cursor.createList(listFormat(context.ordered, depth));
        }
        m_blockOpen = true;
        m_blockEmpty = true;
        m_lineStart = true;
        m_space = false;
    }

    void ensureBlock()
    {
        // Text outside any block element, or after one has ended, gets a paragraph of its own
        // here.
        if (!m_blockOpen)
            startBlock();
    }

    void endBlock()
    {
        m_blockOpen = false;
        // A blank still waiting at the end of a block is dropped with it.
        m_space = false;
    }

    void insert(const QString& text)
    {
        if (text.isEmpty())
            return;
        m_cursor.insertText(text, charFormat());
        m_blockEmpty = false;
        m_endsInBlank = text.back() == QLatin1Char(' ');
    }

    void flowing(const QString& text)
    {
        // Characters gather in `run` and go in with one format, since no tag can fall inside one
        // call.
        QString run;
        // A blank keeps the format where it stood ("a <b>b</b>": the blank is not bold).
        bool blankHere = false;
        for (const QChar c : text) {
            if (isFoldedBlank(c)) {
                // Blanks at the start of a line or between blocks are dropped, so the line break
                // in "</p>" and "<p>" written on two lines makes no paragraph.
                if (m_blockOpen && !m_lineStart) {
                    // Stays false when the blank was already waiting from an earlier text, whose
                    // format then wins over this one.
                    blankHere = blankHere || !m_space;
                    m_space = true;
                }
                continue;
            }
            if (isDocumentControl(c))
                continue;
            ensureBlock();
            // A blank from this same text joins the run. One from before a tag is written by
            // itself in the saved format: for "a <b>b</b>" the first call inserts "a" and saves
            // the plain format, the second writes the plain blank and then the bold "b".
            if (std::exchange(m_space, false)) {
                if (blankHere) {
                    run += QLatin1Char(' ');
                } else {
                    insert(std::exchange(run, QString()));
                    m_cursor.insertText(QStringLiteral(" "), m_spaceFormat);
                }
            }
            blankHere = false;
            run += c;
            m_lineStart = false;
        }
        insert(run);
        // Saved only if the waiting blank began in this text; otherwise the format saved earlier
        // stays.
        if (m_space && blankHere)
            m_spaceFormat = charFormat();
    }

    void preformatted(const QString& text)
    {
        QString run;
        for (qsizetype i = 0; i < text.size(); ++i) {
            QChar c = text[i];
            if (c == QLatin1Char('\r')) {
                // Skipped without touching m_preStart, so a "\r\n" right after the opening tag is
                // dropped as a whole.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                    continue;
                c = QLatin1Char('\n');
            }
            const bool newLine = c == QLatin1Char('\n') || c.unicode() == 0x2028 || c.unicode() == 0x2029;
            // The line break right after the opening tag is not part of the text, as in HTML.
            if (std::exchange(m_preStart, false) && newLine)
                continue;
            // Each line of preformatted text is a block of its own: "a\nb" inserts "a", starts a
            // block, and leaves "b" for the next one.
            if (newLine) {
                ensureBlock();
                insert(std::exchange(run, QString()));
                startBlock();
                continue;
            }
            if (isDocumentControl(c))
                continue;
            ensureBlock();
            run += c;
        }
        insert(run);
    }

    // Between the cells of a row (and where an image stood): the words on either side stay apart.
    void separateWords()
    {
        // With no word before it in the block there is nothing to keep apart.
        if (!m_blockOpen || m_blockEmpty)
            return;
        // Blanks are not folded in preformatted text, so this one is written at once, unless the
        // text already ends in one. In flowing text it only waits, and vanishes if no word
        // follows.
        if (m_pre > 0) {
            if (!m_endsInBlank)
                insert(QStringLiteral(" "));
        } else if (!m_lineStart && !m_space) {
            m_space = true;
            m_spaceFormat = charFormat();
        }
    }

    void lineBreakTag()
    {
        ensureBlock();
        if (m_pre > 0) {
            startBlock();
            return;
        }
        // Blanks around a break are dropped: the waiting one here, those after it because
        // m_lineStart is set. "a <br> b" holds "a", the break and "b" in one block.
        m_space = false;
        insert(QString(QChar(lineBreak)));
        m_lineStart = true;
    }

    void inlineTag(const QString& name, bool closing, QStringView attributes)
    {
        // Open elements are counted, not switched: in "<b><strong>x</strong>y</b>" the count goes
        // 1, 2, 1, so "y" stays bold. Stray closing tags stop at zero. A "span" matches no branch
        // and changes nothing.
        const int step = closing ? -1 : 1;
        const auto count = [step](int& counter) { counter = std::max(0, counter + step); };
        if (name == QLatin1String("b") || name == QLatin1String("strong"))
            count(m_bold);
        else if (name == QLatin1String("i") || name == QLatin1String("em"))
            count(m_italic);
        else if (name == QLatin1String("u"))
            count(m_underline);
        else if (name == QLatin1String("s") || name == QLatin1String("strike") ||
                 name == QLatin1String("del"))
            count(m_strike);
        else if (name == QLatin1String("code") || name == QLatin1String("tt"))
            count(m_code);
        else if (name == QLatin1String("small"))
            count(m_small);
        else if (name == QLatin1String("big"))
            count(m_big);
        else if (name == QLatin1String("sub") || name == QLatin1String("sup"))
            vertical(name == QLatin1String("sub") ? QTextCharFormat::AlignSubScript
                                                  : QTextCharFormat::AlignSuperScript,
                     closing);
        else if (name == QLatin1String("a"))
            link(closing, attributes);
    }

    void vertical(QTextCharFormat::VerticalAlignment alignment, bool closing)
    {
        if (!closing) {
            m_vertical.append(alignment);
            return;
        }
        // Takes away the latest entry of its own sort, so a wrongly nested "<sub><sup></sub>"
        // leaves the "sup" open.
        const qsizetype at = m_vertical.lastIndexOf(alignment);
        if (at >= 0)
            m_vertical.remove(at);
    }

    void link(bool closing, QStringView attributes)
    {
        if (closing) {
            if (!m_links.isEmpty())
                m_links.removeLast();
            return;
        }
        // A refused or missing address is pushed as well, as an empty string, so that the closing
        // tag removes its own entry and not that of an outer link.
        m_links.append(safeLinkAddress(notehtml::attributeValue(attributes, QLatin1String("href"))));
    }

    QTextCursor& m_cursor;
    // Mutable because the const charFormat() fills this cache on first use.
    mutable QTextCharFormat m_format;
    mutable bool m_formatKnown = false;
    bool m_firstBlockFree = true;
    bool m_blockOpen = false;
    bool m_blockEmpty = true;
    // The last text inserted ends in a blank (cells of preformatted text need only one between them).
    bool m_endsInBlank = false;
    bool m_lineStart = true;
    // A folded blank waits for the next character: none is written at a line's end.
    bool m_space = false;
    // Has a meaning only while m_space is set and the blank came from an earlier text or from
    // separateWords.
    QTextCharFormat m_spaceFormat;
    bool m_preStart = false;
    int m_quote = 0;
    int m_pre = 0;
    int m_heading = 0;
    // Outermost list first; the last entry receives new items, and the size gives the depth.
    QList<ListContext> m_lists;
    int m_bold = 0, m_italic = 0, m_underline = 0, m_strike = 0, m_code = 0, m_small = 0, m_big = 0;
    QList<QTextCharFormat::VerticalAlignment> m_vertical;
    QStringList m_links;
};

// Puts the cursor's document back to one empty paragraph (inside the caller's edit).
void clearDocument(QTextCursor& cursor)
{
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // The block that remains after the removal can still belong to a list, and would show its
    // bullet in the new text.
    if (QTextList* list = cursor.block().textList())
        list->remove(cursor.block());
    cursor.setBlockFormat(QTextBlockFormat());
    // Both character formats are reset, so that formatting of the old text does not pass to the
    // new.
    cursor.setBlockCharFormat(QTextCharFormat());
    cursor.setCharFormat(QTextCharFormat());
}

} // namespace

QString attributeValue(QStringView attributes, QLatin1String name)
{
    // The first attribute of that name wins, compared without regard to case. An empty value and a
    // missing attribute give the same result.
    QString found;
    forEachAttribute(attributes, [&found, name](QStringView attribute, QStringView value) {
        if (attribute.compare(name, Qt::CaseInsensitive) != 0)
            return false;
        found = decodeEntities(value);
        return true;
    });
    return found;
}

QString visibleText(const QString& body)
{
    QString text;
    if (!isHtml(body)) {
        // Plain text is taken as it stands: "&amp;" is not read as a reference here.
        text = body;
    } else {
        text.reserve(body.size());
        htmlwalk::walkHtml(
            body, [&text](QStringView raw) { text += decodeEntities(raw); },
            [&text](const QString& name, bool, QStringView) {
                // Only inline tags leave the letters on either side joined: "a<b>b</b>" gives
                // "ab", but "a<br>b" gives "a b".
                if (htmlwalk::structureTags().contains(name) || !isInlineTag(name))
                    text += QLatin1Char(' ');
            });
    }
    QString words;
    words.reserve(text.size());
    // A blank is written only ahead of a further word, so none stands at either end: " a  b "
    // gives "a b".
    bool blank = true;
    for (const QChar c : std::as_const(text)) {
        // A folded blank passes even if it also counts as a control character, so that a tab or
        // line break still parts two words.
        if (isDocumentControl(c) && !isFoldedBlank(c))
            continue;
        if (c.isSpace() || isFoldedBlank(c)) {
            blank = true;
            continue;
        }
        if (std::exchange(blank, false) && !words.isEmpty())
            words += QLatin1Char(' ');
        words += c;
    }
    return words;
}

QStringList uncarriedParts(const QString& body)
{
    QStringList parts;
    if (!isHtml(body))
        return parts;
    // Each part is named once, in the order in which the body first shows it.
    const auto add = [&parts](const QString& part) {
        if (!parts.contains(part))
            parts.append(part);
    };
    htmlwalk::walkHtml(
        body, [](QStringView) {},
        [&add](const QString& name, bool closing, QStringView attributes) {
            if (htmlwalk::isTableTag(name))
                add(QStringLiteral("tablo"));
            else if (name == QLatin1String("hr"))
                add(QStringLiteral("yatay çizgi"));
            else if (name == QLatin1String("img"))
                add(QStringLiteral("görsel"));
            // An image has been named already, so its attributes are not reported a second time.
            if (closing || name == QLatin1String("img"))
                return;
            const bool link = name == QLatin1String("a");
            forEachAttribute(attributes, [&add, link](QStringView attribute, QStringView value) {
                // A link's address is kept when it is safe; where it opens is the reader's choice.
                if (link && attribute.compare(QLatin1String("href"), Qt::CaseInsensitive) == 0) {
                    if (safeLinkAddress(decodeEntities(value)).isEmpty())
                        add(QStringLiteral("desteklenmeyen bağlantı"));
                    return false;
                }
                if (link && (attribute.compare(QLatin1String("target"), Qt::CaseInsensitive) == 0 ||
                             attribute.compare(QLatin1String("rel"), Qt::CaseInsensitive) == 0))
                    return false;
                // Any other attribute is reported under this one name, a class or an id as much as
                // a style.
                add(QStringLiteral("renk veya stil"));
                return true;
            });
        },
        [&add](const QString& name, bool, QStringView) {
            // The document's own frame holds nothing of the note.
            if (name == QLatin1String("html") || name == QLatin1String("body"))
                return;
            // This callback gets the elements the walk does not pass on; those dropped together
            // with their contents are named apart from those of which only the tag goes.
            add(htmlwalk::droppedWithContents().contains(name) ? QStringLiteral("gömülü içerik")
                                                               : QStringLiteral("desteklenmeyen öğe"));
        });
    return parts;
}

bool isHtml(const QString& body)
{
    // The order of the two signs does not matter: "3 > 2 < 5" counts as HTML, while a text with
    // only one of them is plain.
    return body.contains(QLatin1Char('<')) && body.contains(QLatin1Char('>'));
}

void load(QTextCursor& cursor, const QString& body)
{
    if (isHtml(body))
        loadHtml(cursor, body);
    else
        loadPlain(cursor, body);
}

void loadHtml(QTextCursor& cursor, const QString& html)
{
    // No edit block is opened here, so a caller that wants a single undo step must open one around
    // the call.
    clearDocument(cursor);
    Reader reader(cursor);
    htmlwalk::walkHtml(
        html, [&reader](QStringView text) { reader.text(text); },
        [&reader](const QString& name, bool closing, QStringView attributes) {
            reader.tag(name, closing, attributes);
        });
    // Only after the walk is it known whether any block was started.
    reader.finish();
}

void loadPlain(QTextCursor& cursor, const QString& text)
{
    clearDocument(cursor);
    QTextBlockFormat paragraph;
    applyBlockLook(paragraph, BlockKind::Paragraph, 0, 0);
    cursor.setBlockFormat(paragraph);
    QString line;
    bool first = true;
    // Ends one line. The first fills the existing paragraph and later ones insert their own, so
    // "a\n\nb" gives three paragraphs, the middle one empty.
    const auto flush = [&] {
        if (!first)
            cursor.insertBlock(paragraph, QTextCharFormat());
        first = false;
        if (!line.isEmpty())
            cursor.insertText(line, QTextCharFormat());
        line.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        // In "\r\n" the "\n" alone ends the line; a "\r" by itself ends one too.
        if (u == '\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            continue;
        if (u == '\n' || u == '\r' || u == 0x2028 || u == 0x2029) {
            flush();
            continue;
        }
        if (!isDocumentControl(c))
            line += c;
    }
    // The last line has no break behind it. An empty text also comes here, and leaves its one
    // paragraph empty.
    flush();
}

} // namespace notehtml
