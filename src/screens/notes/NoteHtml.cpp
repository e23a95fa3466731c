/*
 * Turns a note's body, markup or plain text, into the content of a QTextDocument and writes that
 * content back as a body. Loading empties the document through the caller's cursor; for markup,
 * the walk over the tags then feeds a Reader, which keeps counts of the open elements and derives
 * block and character formats from them. Writing goes the other way, block by block, and opens or
 * closes elements where the formats change. The two directions meet in the format properties:
 * applyBlockLook, applyCharLook, setBold and setLink store them, and blockKind, quoteLevel,
 * isBold, isCode and linkAddress read them back. A change to one side of such a pair therefore
 * needs the same change on the other.
 */
#include "NoteHtml.h"

#include "HtmlWalk.h"
#include "app/Palette.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>

#include <algorithm>
#include <cstring>

namespace notehtml {

namespace {

// QTextDocument holds a line break inside a block as this character. It is written as br in
// flowing text and as a newline in preformatted and plain text.
constexpr char16_t lineBreak = 0x2028;
constexpr char16_t noBreakSpace = 0xA0;
// Deeper quotes and lists are read at this depth: their indent would push the text off the page.
constexpr int maxNesting = 8;

// Blanks that HTML folds into one.
bool isFoldedBlank(QChar c)
{
    // The no-break space is left out on purpose of the rule: it survives folding, which is what
    // lets appendFlowing keep blanks that would otherwise vanish.
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == 0x2028 || u == 0x2029;
}

// Characters that the document reads as its own (paragraph and frame separators, embedded
// objects): never text of a note.
bool isDocumentControl(QChar c)
{
    // U+2028 is not in the set, as a line break inside a block is a legitimate part of a note.
    const char16_t u = c.unicode();
    return u == 0x2029 || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC;
}

// A named entity beyond the common five, as Qt's own HTML reader knows it; cached.
QString namedEntity(QStringView name)
{
    // The key is the name without its ampersand and semicolon, in its own case. A name that turns
    // out to be no entity is kept too, as an empty string, so repeating it costs a lookup and not
    // another run of the HTML reader.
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
    // Text without an ampersand holds no reference and skips the scan.
    if (!text.contains(QLatin1Char('&')))
        return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        const qsizetype end = c == QLatin1Char('&') ? text.indexOf(QLatin1Char(';'), i + 1) : -1;
        // A name may have 1 to 32 characters: the distance to the semicolon counts the ampersand
        // as well, hence 33. Outside that range, or with no semicolon ahead, the ampersand is
        // ordinary text.
        if (end < 0 || end - i > 33 || end == i + 1) {
            out += c;
            ++i;
            continue;
        }
        const QStringView name = text.mid(i + 1, end - i - 1);
        QString value;
        if (name.startsWith(QLatin1Char('#'))) {
            const bool hex = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'));
            bool ok = false;
            // "&#x41;" drops two characters and reads "41" in base 16, giving 65, the letter A;
            // "&#65;" drops one and reads base 10. With no digits, or a number too large for uint,
            // ok stays false and the reference is left as written.
            const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            if (ok) {
                // Zero, the surrogate range and numbers past the end of Unicode are not
                // characters, so they become U+FFFD instead of putting a broken code unit into the
                // text.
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
            value = QChar(noBreakSpace);
        } else if (std::all_of(name.begin(), name.end(),
                               [](QChar n) { return n.isLetterOrNumber() && n.unicode() < 0x80; })) {
            // The condition above lets through ASCII letters and digits alone, so the name cannot
            // bring markup of its own into the string that namedEntity gives to Qt's reader.
            value = namedEntity(name);
        }
        // Just the ampersand is copied and the scan resumes right after it, so a reference further
        // along is still found. In "& &lt;" the first try takes " &lt" as the name and fails; the
        // second ampersand then reads as "<".
        if (value.isEmpty()) {
            out += c;
            ++i;
            continue;
        }
        // The value goes straight to the output and is not scanned again: "&amp;lt;" gives the
        // text "&lt;", not "<".
        out += value;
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
        // A slash counts as a separator here, so the one that ends a self-closed tag does not
        // become an attribute.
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
        // An attribute without "=" is still reported, with an empty value. Blanks on either side
        // of the sign are accepted.
        if (i < n && attributes[i] == QLatin1Char('=')) {
            ++i;
            while (i < n && attributes[i].isSpace())
                ++i;
            if (i < n && (attributes[i] == QLatin1Char('"') || attributes[i] == QLatin1Char('\''))) {
                const QChar quote = attributes[i];
                // The other kind of quote may stand inside the value. When the closing quote is
                // missing, the value runs to the end of the tag and the loop ends.
                const qsizetype close = attributes.indexOf(quote, i + 1);
                const qsizetype stop = close < 0 ? n : close;
                value = attributes.mid(i + 1, stop - i - 1);
                i = close < 0 ? n : close + 1;
            } else {
                const qsizetype start = i;
                // An unquoted value ends at a blank only, so the slashes of an address stay in it.
                while (i < n && !attributes[i].isSpace())
                    ++i;
                value = attributes.mid(start, i - start);
            }
        }
        // A stray "=" leaves the name empty: the value behind it is read past, without a call.
        if (!attribute.isEmpty() && onAttribute(attribute, value))
            return;
        if (attribute.isEmpty())
            ++i;
    }
}

// Level 1 is the first entry. Other levels are clamped, so 0 takes the size of level 1 (24) and 9
// that of level 6 (16).
int headingPixelSize(int level)
{
    static constexpr int sizes[] = {24, 20, 18, 16, 16, 16};
    return sizes[std::clamp(level, 1, 6) - 1];
}

// Clamped like the sizes, so the two tables stay in step: one entry per level from 1 to 6.
int headingBottomMargin(int level)
{
    static constexpr int margins[] = {16, 12, 10, 8, 8, 8};
    return margins[std::clamp(level, 1, 6) - 1];
}

// The depth must be at least 1, as the bullet is picked by (depth - 1) % 3: depth 1 gives a disc,
// 3 a square, 4 a disc again. It is also stored as the list's indent, from which writeHtml works
// out the nesting.
QTextListFormat listFormat(bool ordered, int depth)
{
    QTextListFormat format;
    static constexpr QTextListFormat::Style bullets[] = {
        QTextListFormat::ListDisc, QTextListFormat::ListCircle, QTextListFormat::ListSquare};
    format.setStyle(ordered ? QTextListFormat::ListDecimal : bullets[(depth - 1) % 3]);
    format.setIndent(depth);
    return format;
}

bool isOrdered(const QTextList* list)
{
    // Lettered and Roman lists count as ordered although listFormat makes decimal ones, so such a
    // list is written as ol. Any other style is written as ul.
    switch (list->format().style()) {
    case QTextListFormat::ListDecimal:
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman:
        return true;
    default:
        return false;
    }
}

// Code on the editor's field, which has the view's code colour itself: a shade apart from both.
const QColor codeBackground = palette::infoBox;

// Fixed pitch is the property that isCode tests, so this call is what makes text count as code.
// Turning it off clears the three properties instead of setting opposites, which lets the
// document's default font show through again.
void setMonospace(QTextCharFormat& format, bool on)
{
    if (on) {
        format.setFontFixedPitch(true);
        format.setFontFamilies(QStringList{QStringLiteral("monospace")});
        format.setFontStyleHint(QFont::Monospace);
    } else {
        format.clearProperty(QTextFormat::FontFixedPitch);
        format.clearProperty(QTextFormat::FontFamilies);
        format.clearProperty(QTextFormat::FontStyleHint);
    }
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
    // The cursor is held by reference and must outlive the reader. It has to stand in a document
    // just emptied by clearDocument, because the first block started takes over the single empty
    // one there.
    explicit Reader(QTextCursor& cursor) : m_cursor(cursor) {}

    void text(QStringView raw)
    {
        // References are decoded before blanks are folded, so a blank written as a number folds
        // like a typed one, while a no-break space stays.
        const QString decoded = decodeEntities(raw);
        if (m_pre > 0)
            preformatted(decoded);
        else
            flowing(decoded);
    }

    void tag(const QString& name, bool closing, QStringView attributes)
    {
        // A tag may change the state that the character format is built from, so the kept format
        // is dropped before anything else. The counters change nowhere but below this call, which
        // is what keeps charFormat right.
        m_formatKnown = false;
        // Block elements and br end the wait for the line break after an opening pre. Cells,
        // images and inline tags put the flag back below, so in a pre with a code element directly
        // inside, the first line break is still skipped.
        const bool preStart = std::exchange(m_preStart, false);
        if (name == QLatin1String("br")) {
            lineBreakTag();
        } else if (name == QLatin1String("p") || name == QLatin1String("div")) {
            // An opening p or div takes over a block that is open and still empty. Without this, a
            // p directly inside an li would leave an empty item and start a second one.
            if (closing)
                endBlock();
            else if (!(m_blockOpen && m_blockEmpty))
                startBlock();
        } else if (name.size() == 2 && name[0] == QLatin1Char('h') && name[1].isDigit()) {
            // The level is stored as written; digits above 6 are clamped where the look is
            // applied, and 0 reads as a paragraph.
            m_heading = closing ? 0 : name[1].digitValue();
            if (closing) {
                endBlock();
            } else if (m_blockOpen && m_blockEmpty) {
                // Nothing has been written in this block yet, so it is turned into the heading in
                // place. Inside a list item kind() still answers ListItem, and the heading has no
                // effect on the look.
                QTextBlockFormat format = blockFormat();
                m_cursor.setBlockFormat(format);
                m_cursor.setBlockCharFormat(charFormat());
            } else {
                startBlock();
            }
        } else if (name == QLatin1String("li")) {
            // Without an open list the kind is not ListItem, so a stray li simply starts a block
            // like any other.
            if (closing)
                endBlock();
            else
                startBlock();
        } else if (name == QLatin1String("ul") || name == QLatin1String("ol")) {
            endBlock();
            // No document list is made yet: the first item creates it, so a list without items
            // leaves no trace. A closing tag takes off the innermost list whichever of the two
            // names it has, and is ignored when none is open.
            if (!closing)
                m_lists.append({name == QLatin1String("ol"), nullptr});
            else if (!m_lists.isEmpty())
                m_lists.removeLast();
        } else if (name == QLatin1String("blockquote")) {
            endBlock();
            // Stopping at zero keeps a stray closing tag from cancelling the next opening one:
            // close, then open, gives level 1 and not 0.
            m_quote = std::max(0, m_quote + (closing ? -1 : 1));
        } else if (name == QLatin1String("pre")) {
            endBlock();
            m_pre = std::max(0, m_pre + (closing ? -1 : 1));
            if (!closing) {
                // The counter has to move first, since startBlock takes the block's kind from it.
                // The flag comes last and covers the text right behind the tag.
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
        // No block was started, as in a body of blanks alone. The document's one block still has
        // the bare format from clearDocument, so it gets the usual look here.
        if (m_firstBlockFree)
            m_cursor.setBlockFormat(blockFormat());
    }

private:
    // The list is null until its first item starts, and turns null again when the document deletes
    // it; startBlock then creates a new one.
    struct ListContext {
        bool ordered = false;
        // The document deletes a list whose last item leaves it.
        QPointer<QTextList> list;
    };

    BlockKind kind() const
    {
        // Code comes before list, and list before heading, in the same order as in blockKind, so
        // that a block is read back as the kind it was loaded as. A pre inside an li becomes a
        // code block outside the list.
        if (m_pre > 0)
            return BlockKind::Code;
        if (!m_lists.isEmpty())
            return BlockKind::ListItem;
        return m_heading > 0 ? BlockKind::Heading : BlockKind::Paragraph;
    }
    // The counter itself runs on past the limit so that closing tags still match: with 10 quotes
    // open the depth shown is 8, and after three closings it is 7.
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

    // Gathers the marks from the counters first and calls applyCharLook last, because that
    // function picks the colours and the heading weight from the link, code and bold marks already
    // set.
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
        // The innermost of the open sub and sup elements wins.
        if (!m_vertical.isEmpty())
            format.setVerticalAlignment(m_vertical.last());
        // Big and small cancel each other, and one step either way is the most that is kept: three
        // big and one small make 2, clamped to 1.
        if (const int size = std::clamp(m_big - m_small, -1, 1); size != 0)
            format.setProperty(QTextFormat::FontSizeAdjustment, size);
        // An empty last address means that the innermost link had no accepted one; its text is
        // then plain, even inside another link.
        if (!m_links.isEmpty() && !m_links.last().isEmpty())
            setLink(format, m_links.last());
        applyCharLook(format, kind(), m_heading, quote());
        return format;
    }

    void startBlock()
    {
        const QTextBlockFormat format = blockFormat();
        // A QTextDocument has at least one block, so the first one started fills that block.
        // Inserting here as well would put an empty paragraph before every note.
        if (m_firstBlockFree) {
            m_cursor.setBlockFormat(format);
            m_cursor.setBlockCharFormat(charFormat());
            m_firstBlockFree = false;
        } else {
            m_cursor.insertBlock(format, charFormat());
        }
        if (kind() == BlockKind::ListItem) {
            ListContext& context = m_lists.last();
            // Lists nested deeper than 8 share the indent of depth 8.
            const int depth = int(std::min<qsizetype>(m_lists.size(), maxNesting));
            // Later items join the list that the first one made, so they remain one list even when
            // a nested list stood between them.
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
        if (!m_blockOpen)
            startBlock();
    }

    // Inserts nothing: it marks that the next text needs a block of its own. Several closing tags
    // in a row thus leave no empty blocks. A blank still waiting is dropped, so a block does not
    // end in one.
    void endBlock()
    {
        m_blockOpen = false;
        m_space = false;
    }

    // Writes in the current format and keeps the two flags about the last text up to date. The
    // line-start flag is left to the callers, as a line break goes through here too.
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
        // Collects characters of one format and inserts them together. Blanks are not added when
        // met but noted in m_space, and become a single one when a visible character follows.
        QString run;
        // A blank keeps the format where it stood ("a <b>b</b>": the blank is not bold).
        bool blankHere = false;
        for (const QChar c : text) {
            if (isFoldedBlank(c)) {
                // Blanks at a line's start or outside a block are dropped, so the white space
                // between two block tags does not open a paragraph.
                if (m_blockOpen && !m_lineStart) {
                    // A blank already waiting from an earlier text keeps its claim: in "a <b>
                    // b</b>" the one blank written is the plain one, not the bold one.
                    blankHere = blankHere || !m_space;
                    m_space = true;
                }
                continue;
            }
            if (isDocumentControl(c))
                continue;
            ensureBlock();
            if (std::exchange(m_space, false)) {
                // A blank from this same text has the current format and joins the run. One left
                // over from an earlier text is inserted by itself in the format remembered for it:
                // for "a <b>b</b>" that is "a", a plain blank, then a bold "b".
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
        // The tag that comes next may change the format, so the format of the waiting blank is
        // remembered now.
        if (m_space && blankHere)
            m_spaceFormat = charFormat();
    }

    // Gives each line a code block of its own; writeHtml joins neighbouring ones into one pre
    // again. A newline at the end leaves an empty last block, which is written back as that
    // newline.
    void preformatted(const QString& text)
    {
        QString run;
        for (qsizetype i = 0; i < text.size(); ++i) {
            QChar c = text[i];
            // The carriage return of a pair is passed over before m_preStart is looked at, so a
            // pair right after the opening tag is skipped as one line break. A lone one counts as
            // a newline.
            if (c == QLatin1Char('\r')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                    continue;
                c = QLatin1Char('\n');
            }
            const bool newLine = c == QLatin1Char('\n') || c.unicode() == 0x2028 || c.unicode() == 0x2029;
            // The line break right after the opening tag is not part of the text, as in HTML.
            if (std::exchange(m_preStart, false) && newLine)
                continue;
            if (newLine) {
                // A line break may come while no block is open; the line that it ends must then
                // exist before the next one starts.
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
        if (!m_blockOpen || m_blockEmpty)
            return;
        // Blanks are not folded in preformatted text, so the blank is written at once. In flowing
        // text it only waits, and is dropped if nothing follows. Either way a second call in a row
        // adds nothing, so cells "a" and "b" give "a b".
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
        // A blank before the break would hang at the line's end, so it is dropped; setting the
        // line start below does the same for blanks after the break.
        m_space = false;
        insert(QString(QChar(lineBreak)));
        m_lineStart = true;
    }

    void inlineTag(const QString& name, bool closing, QStringView attributes)
    {
        const int step = closing ? -1 : 1;
        // Counts, not flags, so nested elements with the same effect work: after the inner strong
        // closes in "<b><strong>x</strong>y</b>", the count is still 1 and "y" stays bold.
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

    // Sub and sup exclude each other in a format, so the open ones are kept in order instead of
    // being counted. Closing removes the latest of its own kind, even when the other kind was
    // opened after it.
    void vertical(QTextCharFormat::VerticalAlignment alignment, bool closing)
    {
        if (!closing) {
            m_vertical.append(alignment);
            return;
        }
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
        // An address that is refused is added as an empty string, so that the closing tag takes
        // off its own entry and not that of a link around it.
        m_links.append(safeLinkAddress(notehtml::attributeValue(attributes, QLatin1String("href"))));
    }

    QTextCursor& m_cursor;
    // Kept for charFormat, which is const, hence mutable. Valid only while m_formatKnown is set.
    mutable QTextCharFormat m_format;
    mutable bool m_formatKnown = false;
    // True until the first block is started: the document's own empty block is still unused.
    bool m_firstBlockFree = true;
    // Whether new text goes on in the current block. After endBlock the cursor still stands in the
    // old one, but text must not be added there.
    bool m_blockOpen = false;
    // Nothing inserted since the block started; a waiting blank does not count. Meaningful only
    // while the block is open.
    bool m_blockEmpty = true;
    // The last text inserted ends in a blank (cells of preformatted text need only one between them).
    bool m_endsInBlank = false;
    // No visible character yet since the block started or since the last br; blanks are dropped
    // while this holds.
    bool m_lineStart = true;
    // A folded blank waits for the next character: none is written at a line's end.
    bool m_space = false;
    // The format for a blank that waits across a tag; it is read only when m_space was set by an
    // earlier text.
    QTextCharFormat m_spaceFormat;
    bool m_preStart = false;
    // This counter and the next are the true nesting, without the cap at maxNesting. The heading
    // below is a level, not a count, as any closing heading tag resets it.
    int m_quote = 0;
    int m_pre = 0;
    int m_heading = 0;
    // The open lists, innermost last; their number is the depth of the next item.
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
    // The block that remains after the removal can still belong to a list. It leaves the list
    // before its format is reset, because leaving puts the list's indent on the block.
    if (QTextList* list = cursor.block().textList())
        list->remove(cursor.block());
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    cursor.setCharFormat(QTextCharFormat());
}

// ---- Writing ----

// An inline element the writer opens, in the order of nesting (outermost first).
struct Mark {
    // Points to a string literal and owns nothing. Equality compares the characters, as equal
    // literals need not share an address.
    const char* tag;
    QString address;
    bool operator==(const Mark& other) const
    {
        return std::strcmp(tag, other.tag) == 0 && address == other.address;
    }
};

// The order is fixed, so that neighbouring fragments share as long a beginning as possible and
// writeLine has few elements to reopen. An empty result means text without formatting, which is
// what hasFormatting relies on.
QList<Mark> marksOf(const QTextCharFormat& format, BlockKind kind)
{
    QList<Mark> marks;
    const QString address = linkAddress(format);
    if (!address.isEmpty())
        marks.append(Mark{"a", address});
    if (isBold(format, kind))
        marks.append(Mark{"b", {}});
    if (format.fontItalic())
        marks.append(Mark{"i", {}});
    // A link is underlined by applyCharLook as part of its look, so its underline is not written
    // as a mark of its own.
    if (format.fontUnderline() && address.isEmpty())
        marks.append(Mark{"u", {}});
    if (format.fontStrikeOut())
        marks.append(Mark{"s", {}});
    // In a code block all text is monospaced; the pre element already says so.
    if (kind != BlockKind::Code && isCode(format))
        marks.append(Mark{"code", {}});
    if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        marks.append(Mark{"sub", {}});
    else if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        marks.append(Mark{"sup", {}});
    const int size = format.intProperty(QTextFormat::FontSizeAdjustment);
    if (size < 0)
        marks.append(Mark{"small", {}});
    else if (size > 0)
        marks.append(Mark{"big", {}});
    return marks;
}

void appendAttribute(QString& out, const QString& value)
{
    // The ampersand is written as an entity because decodeEntities runs over the value when it is
    // read: "?a=1&b=2" goes out with "&amp;" and comes back unchanged.
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        default:
            out += c;
        }
    }
}

void openMark(QString& out, const Mark& mark)
{
    out += QLatin1Char('<');
    out += QLatin1String(mark.tag);
    if (!mark.address.isEmpty()) {
        out += QLatin1String(" href=\"");
        appendAttribute(out, mark.address);
        out += QLatin1Char('"');
    }
    out += QLatin1Char('>');
}

void closeMark(QString& out, const Mark& mark)
{
    out += QLatin1String("</");
    out += QLatin1String(mark.tag);
    out += QLatin1Char('>');
}

bool isBlankChar(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// A character that HTML would read as markup (or fold away), written as its entity; false for any
// other.
bool appendEntity(QString& out, QChar c)
{
    switch (c.unicode()) {
    case '&':
        out += QLatin1String("&amp;");
        return true;
    case '<':
        out += QLatin1String("&lt;");
        return true;
    case '>':
        out += QLatin1String("&gt;");
        return true;
    case noBreakSpace:
        out += QLatin1String("&nbsp;");
        return true;
    default:
        return false;
    }
}

// One character of flowing text: a blank that HTML would fold away (at a line's ends, or after
// another blank) is written as a no-break space.
void appendFlowing(QString& out, const QString& line, qsizetype i)
{
    const QChar c = line[i];
    if (isBlankChar(c)) {
        // In "a  b" the first blank stays a plain one and the second, which follows a blank,
        // becomes a no-break space. The line-start test comes first below, so the character before
        // index 0 is not read.
        const bool lineStart = i == 0 || line[i - 1].unicode() == lineBreak;
        const bool lineEnd = i + 1 == line.size() || line[i + 1].unicode() == lineBreak;
        out +=
            lineStart || lineEnd || isBlankChar(line[i - 1]) ? QLatin1String("&nbsp;") : QLatin1String(" ");
    } else if (c.unicode() == lineBreak) {
        out += QLatin1String("<br>");
    } else if (!appendEntity(out, c) && !isDocumentControl(c)) {
        out += c;
    }
}

// One character of preformatted text: a line break inside a line is a new line.
void appendPreformatted(QString& out, QChar c)
{
    if (c.unicode() == lineBreak)
        out += QLatin1Char('\n');
    else if (!appendEntity(out, c) && !isDocumentControl(c))
        out += c;
}

// Writes one block's text with its marks. The line must be the block's own text, since fragment
// positions are turned into indexes of it. At a new fragment the marks shared with the open ones
// stay open: from b to b and i only i is opened; from there to i alone, both are closed and i is
// opened again.
void writeLine(QString& out, const QTextBlock& block, BlockKind kind, const QString& line)
{
    const int blockStart = block.position();
    QList<Mark> open;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat format = fragment.charFormat();
        // An embedded image has no text to write; the marks around it stay open for the next
        // fragment.
        if (format.isImageFormat())
            continue;
        const QList<Mark> wanted = marksOf(format, kind);
        qsizetype same = 0;
        while (same < open.size() && same < wanted.size() && open[same] == wanted[same])
            ++same;
        while (open.size() > same)
            closeMark(out, open.takeLast());
        for (qsizetype k = same; k < wanted.size(); ++k) {
            openMark(out, wanted[k]);
            open.append(wanted[k]);
        }
        const qsizetype from = fragment.position() - blockStart;
        const qsizetype to = std::min<qsizetype>(from + fragment.length(), line.size());
        // Flowing text is given the whole line and an index, not a single character, because
        // whether a blank would fold depends on its neighbours, which may lie in another fragment.
        for (qsizetype i = from; i < to; ++i) {
            if (kind == BlockKind::Code)
                appendPreformatted(out, line[i]);
            else
                appendFlowing(out, line, i);
        }
    }
    while (!open.isEmpty())
        closeMark(out, open.takeLast());
}

// A block's written line, kept with what it was written from: every block but the one being typed
// in is written again unchanged at each keystroke, and then costs a comparison, not a rewrite.
struct WrittenLine : QTextBlockUserData {
    QString text;
    // Per fragment, in turn: its length and the index of its format in the document.
    QList<int> fragments;
    // The kind is part of the comparison because the same text and formats give other marks and
    // blanks in another kind of block.
    BlockKind kind = BlockKind::Paragraph;
    QString html;
};

void writeInline(QString& out, const QTextBlock& block, BlockKind kind)
{
    QString line = block.text();
    QList<int> fragments;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // Within one document an equal index means an equal format, so two numbers stand for a
        // fragment and no format has to be compared.
        if (fragment.isValid())
            fragments << fragment.length() << fragment.charFormatIndex();
    }
    // A QTextBlock is a handle, so data set through this copy lands on the block itself, even
    // though the document came in as const.
    QTextBlock writable(block);
    // User data of another class gives null here and is replaced below.
    auto* kept = dynamic_cast<WrittenLine*>(writable.userData());
    if (kept && kept->kind == kind && kept->text == line && kept->fragments == fragments) {
        out += kept->html;
        return;
    }
    QString html;
    writeLine(html, block, kind, line);
    out += html;
    if (!kept) {
        // The block takes ownership in setUserData and deletes the line along with itself.
        kept = new WrittenLine;
        writable.setUserData(kept);
    }
    kept->text = std::move(line);
    kept->fragments = std::move(fragments);
    kept->kind = kind;
    kept->html = std::move(html);
}

// A single empty block counts as empty only when it is a plain paragraph: an empty list item,
// heading, code block or quote is still written as markup.
bool isEmptyDocument(const QTextDocument& document)
{
    const QTextBlock first = document.begin();
    return document.blockCount() == 1 && first.text().isEmpty() && blockKind(first) == BlockKind::Paragraph &&
           quoteLevel(first) == 0;
}

} // namespace

// The first attribute of that name counts, in any case, with its references decoded. A missing
// attribute and one without a value both give an empty string.
QString attributeValue(QStringView attributes, QLatin1String name)
{
    QString found;
    forEachAttribute(attributes, [&found, name](QStringView attribute, QStringView value) {
        if (attribute.compare(name, Qt::CaseInsensitive) != 0)
            return false;
        found = decodeEntities(value);
        return true;
    });
    return found;
}

// Gives the words of a body separated by single blanks, with none at either end, so a body of tags
// and blanks gives an empty string.
QString visibleText(const QString& body)
{
    QString text;
    if (!isHtml(body)) {
        text = body;
    } else {
        text.reserve(body.size());
        htmlwalk::walkHtml(
            body, [&text](QStringView raw) { text += decodeEntities(raw); },
            [&text](const QString& name, bool, QStringView) {
                // A tag that is not inline parts the words around it: two paragraphs "a" and "b"
                // give "a b". An inline one does not, so a word that is partly bold stays whole.
                if (htmlwalk::structureTags().contains(name) || !isInlineTag(name))
                    text += QLatin1Char(' ');
            });
    }
    QString words;
    words.reserve(text.size());
    bool blank = true;
    for (const QChar c : std::as_const(text)) {
        // U+2029 is in both sets and counts as a blank; the other control characters vanish
        // without parting a word.
        if (isDocumentControl(c) && !isFoldedBlank(c))
            continue;
        // isSpace includes the no-break space, so here, unlike in Reader, it folds as well.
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

// Names what loading would leave out of a body, each part once and in the order first met. Plain
// text has none.
QStringList uncarriedParts(const QString& body)
{
    QStringList parts;
    if (!isHtml(body))
        return parts;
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
            // Closing tags carry no attributes of interest, and an image is already named as a
            // whole, so its attributes are not reported as styling.
            if (closing || name == QLatin1String("img"))
                return;
            const bool link = name == QLatin1String("a");
            forEachAttribute(attributes, [&add, link](QStringView attribute, QStringView value) {
                // A link's address is kept when it is safe; where it opens is the reader's choice.
                if (link && attribute.compare(QLatin1String("href"), Qt::CaseInsensitive) == 0) {
                    if (safeLinkAddress(decodeEntities(value)).isEmpty())
                        add(QStringLiteral("desteklenmeyen bağlantı"));
                    // Returning false moves on to the next attribute, so a link can be reported
                    // for its address and for its styling.
                    return false;
                }
                if (link && (attribute.compare(QLatin1String("target"), Qt::CaseInsensitive) == 0 ||
                             attribute.compare(QLatin1String("rel"), Qt::CaseInsensitive) == 0))
                    return false;
                // Any other attribute, on any element, counts as styling. One is enough for the
                // message, so the search stops.
                add(QStringLiteral("renk veya stil"));
                return true;
            });
        },
        [&add](const QString& name, bool, QStringView) {
            // The document's own frame holds nothing of the note.
            if (name == QLatin1String("html") || name == QLatin1String("body"))
                return;
            add(htmlwalk::droppedWithContents().contains(name) ? QStringLiteral("gömülü içerik")
                                                               : QStringLiteral("desteklenmeyen öğe"));
        });
    return parts;
}

// A rough test: both signs anywhere, in any order, make a body markup, so "1 < 2 > 0" counts as
// well. write applies the same test before it returns plain text, and the two must agree.
bool isHtml(const QString& body)
{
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
    clearDocument(cursor);
    Reader reader(cursor);
    htmlwalk::walkHtml(
        html, [&reader](QStringView text) { reader.text(text); },
        [&reader](const QString& name, bool closing, QStringView attributes) {
            reader.tag(name, closing, attributes);
        });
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
    // Ends a line. The first one goes into the block that clearDocument left; each later one
    // inserts its own, so "a\nb" gives two paragraphs and an empty text gives one empty paragraph.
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
        // The pair counts as one line end: the carriage return is passed over and the newline ends
        // the line.
        if (u == '\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            continue;
        if (u == '\n' || u == '\r' || u == 0x2028 || u == 0x2029) {
            flush();
            continue;
        }
        if (!isDocumentControl(c))
            line += c;
    }
    // The last line has no line end behind it. After a closing newline this adds an empty
    // paragraph, which write turns back into that newline.
    flush();
}

// Returns the address without blanks and control characters when it is http, https or mailto with
// something behind the scheme, and an empty string otherwise. An accepted address passes again
// unchanged, so repeated calls do no harm.
QString safeLinkAddress(const QString& address)
{
    QString cleaned;
    cleaned.reserve(address.size());
    // Done before the scheme is read, so a scheme with a tab or newline inside is judged by what
    // it joins up to.
    for (const QChar c : address) {
        if (c.unicode() > 0x20 && c.unicode() != 0x7F && !c.isSpace())
            cleaned += c;
    }
    const qsizetype colon = cleaned.indexOf(QLatin1Char(':'));
    // No scheme at all: relative addresses such as "page.html" are refused too.
    if (colon <= 0)
        return {};
    const QString scheme = cleaned.left(colon).toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return cleaned.mid(colon).startsWith(QLatin1String("://")) && cleaned.size() > colon + 3 ? cleaned
                                                                                                 : QString();
    if (scheme == QLatin1String("mailto"))
        return cleaned.size() > colon + 1 ? cleaned : QString();
    return {};
}

BlockKind blockKind(const QTextBlock& block)
{
    // Non-breakable lines mark code as well as the property does, and both are tested before the
    // list, so a code block inside a list is written as code.
    const QTextBlockFormat format = block.blockFormat();
    if (format.boolProperty(CodeBlockProperty) || format.nonBreakableLines())
        return BlockKind::Code;
    if (block.textList())
        return BlockKind::ListItem;
    return format.headingLevel() > 0 ? BlockKind::Heading : BlockKind::Paragraph;
}

int quoteLevel(const QTextBlock& block)
{
    // Capped like Reader::quote, so that writeHtml opens at most 8 quotes.
    return std::clamp(block.blockFormat().intProperty(QTextFormat::BlockQuoteLevel), 0, maxNesting);
}

// Sets or clears each property it deals with, so it can turn a block of one kind into another
// without leftovers. Membership of a list is not touched; that stays with the caller.
void applyBlockLook(QTextBlockFormat& format, BlockKind kind, int headingLevel, int quoteLevel)
{
    format.setTopMargin(0);
    // A block that leaves a list keeps the list's indent otherwise; quotes are indented by margin.
    format.setIndent(0);
    format.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    // The level must go back to 0 for the other kinds, or blockKind would still find a heading.
    format.setHeadingLevel(kind == BlockKind::Heading ? std::clamp(headingLevel, 1, 6) : 0);
    if (quoteLevel > 0)
        format.setProperty(QTextFormat::BlockQuoteLevel, quoteLevel);
    else
        format.clearProperty(QTextFormat::BlockQuoteLevel);
    // Level 2 gives a margin of 40; level 0 sets it to 0 and so takes back that of a former quote.
    format.setLeftMargin(20 * quoteLevel);
    if (kind == BlockKind::Code) {
        format.setProperty(CodeBlockProperty, true);
        format.setBackground(codeBackground);
    } else {
        format.clearProperty(CodeBlockProperty);
        // blockKind takes this property for code, so it has to go together with CodeBlockProperty.
        format.clearProperty(QTextFormat::BlockNonBreakableLines);
        format.clearBackground();
    }
    switch (kind) {
    case BlockKind::Paragraph:
        format.setBottomMargin(12);
        break;
    case BlockKind::Heading:
        format.setBottomMargin(headingBottomMargin(headingLevel));
        break;
    case BlockKind::ListItem:
        format.setBottomMargin(4);
        break;
    case BlockKind::Code:
        // Every line of code is a block of its own; a margin would tear the lines apart.
        format.setBottomMargin(0);
        break;
    }
}

void applyCharLook(QTextCharFormat& format, BlockKind kind, int headingLevel, int quoteLevel,
                   BlockKind leaving)
{
    // Bold is the weight outside headings and the strong mark inside them.
    if (leaving == BlockKind::Heading && kind != BlockKind::Heading) {
        // A strong run goes back to ordinary bold and any other loses the heading's weight. This
        // must come before StrongProperty is cleared further down.
        if (format.boolProperty(StrongProperty))
            format.setFontWeight(QFont::Bold);
        else
            format.clearProperty(QTextFormat::FontWeight);
    }
    // On entering a heading the weight is about to be overwritten, so whether the text was bold is
    // saved first. A bold run in a paragraph gets the mark and then Black; a plain one gets Bold
    // without the mark.
    if (leaving != BlockKind::Heading && kind == BlockKind::Heading)
        format.setProperty(StrongProperty, format.fontWeight() >= QFont::DemiBold);
    // Otherwise all the text of the former code block would still be fixed pitch and count as
    // inline code.
    if (leaving == BlockKind::Code && kind != BlockKind::Code)
        setMonospace(format, false);
    if (kind == BlockKind::Heading) {
        format.setProperty(QTextFormat::FontPixelSize, headingPixelSize(headingLevel));
        format.setFontWeight(format.boolProperty(StrongProperty) ? QFont::Black : QFont::Bold);
    } else {
        format.clearProperty(QTextFormat::FontPixelSize);
        format.clearProperty(StrongProperty);
    }
    if (kind == BlockKind::Code)
        setMonospace(format, true);
    // Read after the font has been settled above. One colour applies, in this order: link, code,
    // quote, default.
    const bool link = !linkAddress(format).isEmpty();
    const bool code = isCode(format);
    if (link) {
        format.setForeground(palette::primary);
        format.setFontUnderline(true);
    } else if (code) {
        format.setForeground(palette::success);
    } else if (quoteLevel > 0) {
        format.setForeground(palette::mutedText);
    } else {
        format.clearForeground();
    }
    // A code block has its background on the block format, so its text needs none.
    if (code && kind != BlockKind::Code)
        format.setBackground(codeBackground);
    else
        format.clearBackground();
}

// To be called once the block has its new format: the new kind, level and quote are read from the
// block, while the kind it had before must be passed in.
void restyleBlock(QTextCursor& cursor, const QTextBlock& block, BlockKind leaving)
{
    const BlockKind kind = blockKind(block);
    const int heading = block.blockFormat().headingLevel();
    const int quote = quoteLevel(block);
    // Read first: a change of format splits the fragments being walked.
    QList<std::pair<QTextFragment, QTextCharFormat>> parts;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        QTextCharFormat format = it.fragment().charFormat();
        applyCharLook(format, kind, heading, quote, leaving);
        parts.append({it.fragment(), format});
    }
    // Works on a copy, so the caller's cursor keeps its own position and selection while the parts
    // are selected.
    QTextCursor part(cursor);
    for (const auto& [fragment, format] : parts) {
        part.setPosition(fragment.position());
        part.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
        part.setCharFormat(format);
    }
    // The block's own character format is what text typed into an empty block starts with, so it
    // has to follow the new kind too.
    QTextCharFormat blockChars = block.charFormat();
    applyCharLook(blockChars, kind, heading, quote, leaving);
    part.setPosition(block.position());
    part.setBlockCharFormat(blockChars);
}

// Sets the weight and the mark together, so isBold gets the right answer in a heading as well as
// outside one. In a heading, applyCharLook then turns the pair into the heading's weight.
void setBold(QTextCharFormat& format, bool on)
{
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    format.setProperty(StrongProperty, on);
}

bool isBold(const QTextCharFormat& format, BlockKind kind)
{
    // Inside a heading all text is at least bold, so the weight says nothing there and the mark
    // decides.
    return kind == BlockKind::Heading ? format.boolProperty(StrongProperty)
                                      : format.fontWeight() >= QFont::DemiBold;
}

void setCode(QTextCharFormat& format, bool on)
{
    setMonospace(format, on);
}

bool isCode(const QTextCharFormat& format)
{
    return format.fontFixedPitch();
}

void setLink(QTextCharFormat& format, const QString& address)
{
    const QString safe = safeLinkAddress(address);
    // An address that is refused, an empty one included, removes the link. The underline goes with
    // it, since applyCharLook sets it for links but does not take it away.
    if (safe.isEmpty()) {
        format.clearProperty(QTextFormat::IsAnchor);
        format.clearProperty(QTextFormat::AnchorHref);
        format.clearProperty(QTextFormat::TextUnderlineStyle);
        format.clearProperty(QTextFormat::FontUnderline);
        return;
    }
    format.setAnchor(true);
    format.setAnchorHref(safe);
}

QString linkAddress(const QTextCharFormat& format)
{
    // The address is checked again on reading, so one that reached the document by another way
    // than setLink is held to the same rule before it is shown or written.
    return format.isAnchor() ? safeLinkAddress(format.anchorHref()) : QString();
}

bool hasFormatting(const QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (blockKind(block) != BlockKind::Paragraph || quoteLevel(block) > 0)
            return true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // The kind is known to be Paragraph here, as any other has already returned.
            if (!marksOf(it.fragment().charFormat(), BlockKind::Paragraph).isEmpty())
                return true;
        }
    }
    return false;
}

// Walks the blocks with three pieces of state: the open lists, the number of open quotes and
// whether a pre is open. Items "a", nested "b" and "c" give
// "<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>": an item stays open until the next block
// shows whether a nested list follows.
QString writeHtml(const QTextDocument& document)
{
    QString out;
    // An estimate to save reallocations: 1000 characters reserve 1314. Longer output still fits,
    // as the string grows.
    out.reserve(document.characterCount() * 5 / 4 + 64);
    struct OpenList {
        QTextList* list;
        int indent;
    };
    QList<OpenList> lists;
    int quotes = 0;
    bool preOpen = false;
    const auto closeList = [&out, &lists] {
        // Each entry in the lists stands for a list with one item open, so both are closed
        // together.
        out += isOrdered(lists.takeLast().list) ? QLatin1String("</li></ol>") : QLatin1String("</li></ul>");
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const BlockKind kind = blockKind(block);
        const int quote = quoteLevel(block);
        if (preOpen) {
            // Neighbouring code blocks at the same quote level are the lines of one pre, parted by
            // newlines.
            if (kind == BlockKind::Code && quote == quotes) {
                out += QLatin1Char('\n');
                writeInline(out, block, kind);
                continue;
            }
            out += QLatin1String("</pre>");
            preOpen = false;
        }
        QTextList* list = kind == BlockKind::ListItem ? block.textList() : nullptr;
        const int indent = list ? list->format().indent() : 0;
        // Lists stand inside quotes, so a change of quote level closes them all before the quotes
        // below change; otherwise the elements would overlap. A list that goes on afterwards is
        // opened anew.
        if (!list || quote != quotes) {
            while (!lists.isEmpty())
                closeList();
        } else {
            while (!lists.isEmpty() && lists.last().indent > indent)
                closeList();
            // Two separate lists at the same depth: the first must end, or its items and those of
            // the second would merge.
            if (!lists.isEmpty() && lists.last().indent == indent && lists.last().list != list)
                closeList();
        }
        for (; quotes > quote; --quotes)
            out += QLatin1String("</blockquote>");
        for (; quotes < quote; ++quotes)
            out += QLatin1String("<blockquote>");
        switch (kind) {
        case BlockKind::ListItem:
            if (!lists.isEmpty() && lists.last().list == list) {
                out += QLatin1String("</li>");
            } else {
                out += isOrdered(list) ? QLatin1String("<ol>") : QLatin1String("<ul>");
                lists.append({list, indent});
            }
            out += QLatin1String("<li>");
            writeInline(out, block, kind);
            break;
        case BlockKind::Code: {
            out += QLatin1String("<pre>");
            // A first empty line is written twice: the line break right after the tag is not text.
            const QTextBlock next = block.next();
            // The lines "" and "a" come out as two newlines and "a"; reading skips the first
            // newline and finds both lines again. An empty line on its own needs no extra one.
            if (block.text().isEmpty() && next.isValid() && blockKind(next) == BlockKind::Code &&
                quoteLevel(next) == quote)
                out += QLatin1Char('\n');
            writeInline(out, block, kind);
            preOpen = true;
            break;
        }
        case BlockKind::Heading: {
            const QString level = QString::number(std::clamp(block.blockFormat().headingLevel(), 1, 6));
            out += QLatin1String("<h") + level + QLatin1Char('>');
            writeInline(out, block, kind);
            out += QLatin1String("</h") + level + QLatin1Char('>');
            break;
        }
        case BlockKind::Paragraph:
            out += QLatin1String("<p>");
            writeInline(out, block, kind);
            out += QLatin1String("</p>");
            break;
        }
    }
    // Closed from the inside out, in the same order as within the loop.
    if (preOpen)
        out += QLatin1String("</pre>");
    while (!lists.isEmpty())
        closeList();
    for (; quotes > 0; --quotes)
        out += QLatin1String("</blockquote>");
    return out;
}

// Gives plain text when that is allowed and loses no formatting, and markup otherwise; an empty
// document gives an empty string in both cases.
QString write(const QTextDocument& document, bool plainAllowed)
{
    if (isEmptyDocument(document))
        return {};
    if (plainAllowed && !hasFormatting(document)) {
        QString plain;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            if (block != document.begin())
                plain += QLatin1Char('\n');
            for (const QChar c : block.text()) {
                // A line break inside a paragraph becomes a newline like the end of a paragraph,
                // so loading the plain text gives two paragraphs there.
                if (c.unicode() == lineBreak)
                    plain += QLatin1Char('\n');
                else if (!isDocumentControl(c))
                    plain += c;
            }
        }
        // Text that holds both angle brackets would be taken for markup when loaded, so it is
        // written as markup with the brackets as entities.
        if (!isHtml(plain))
            return plain;
    }
    return writeHtml(document);
}

} // namespace notehtml
