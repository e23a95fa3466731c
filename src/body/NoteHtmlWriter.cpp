/*
 * Turns a text document into a note body string: empty for an empty document, plain text where the
 * caller allows it and no formatting is found, HTML otherwise. The HTML pass walks the blocks in
 * document order and carries open lists, quotes and a preformatted run from one block to the next,
 * so a block first closes what it does not belong to. Inside a block, character formats become
 * nested inline tags and the text is escaped character by character. That inline result is kept on
 * the block as user data, and a later pass copies it while the block is unchanged.
 */
#include "NoteHtml.h"

#include "NoteHtmlShared.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <cstring>

namespace notehtml {

namespace {

// The five numbered styles give an ol element; bullets and any other style give ul. The list must
// not be null.
bool isOrdered(const QTextList* list)
{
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

// ---- Writing ----

// An inline element the writer opens, in the order of nesting (outermost first).
struct Mark {
    const char* tag;
    QString address;
    bool operator==(const Mark& other) const
    {
        // Compares the tag's characters, not its pointer: equal literals need not share one
        // address.
        return std::strcmp(tag, other.tag) == 0 && address == other.address;
    }
};

// The inline elements a character format calls for, in a fixed order. writeLine compares two such
// lists from the front, so the order decides which elements can stay open between fragments.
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
    // An underline on a link is left out, as the link element already stands for it.
    if (format.fontUnderline() && address.isEmpty())
        marks.append(Mark{"u", {}});
    if (format.fontStrikeOut())
        marks.append(Mark{"s", {}});
    // Inside a code block the surrounding pre element already says it, so no code element is
    // added.
    if (kind != BlockKind::Code && isCode(format))
        marks.append(Mark{"code", {}});
    if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        marks.append(Mark{"sub", {}});
    else if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        marks.append(Mark{"sup", {}});
    // The property reads as 0 when it is not set. Only its sign is written: +1 and +2 both become
    // big.
    const int size = format.intProperty(QTextFormat::FontSizeAdjustment);
    if (size < 0)
        marks.append(Mark{"small", {}});
    else if (size > 0)
        marks.append(Mark{"big", {}});
    return marks;
}

// Escapes the double quote as well as the markup characters, because openMark puts the value
// between double quotes.
void appendAttribute(QString& out, const QString& value)
{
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
    // The neighbours are looked up in the whole line, not in the fragment, so that two blanks on
    // either side of a format change still count as adjacent. With "a  b" the first blank stays a
    // space and the second becomes a no-break space. A single tab between words is written as a
    // space.
    const QChar c = line[i];
    if (isBlankChar(c)) {
        const bool lineStart = i == 0 || line[i - 1].unicode() == lineBreak;
        const bool lineEnd = i + 1 == line.size() || line[i + 1].unicode() == lineBreak;
        // The look at the previous character comes last on purpose: at i == 0 lineStart is already
        // true, and line[-1] is never read.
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

// Writes the block's fragments with as few tag changes as the nesting allows. `line` must be the
// block's own text, since fragment positions are turned into indexes into it.
void writeLine(QString& out, const QTextBlock& block, BlockKind kind, const QString& line)
{
    const int blockStart = block.position();
    QList<Mark> open;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat format = fragment.charFormat();
        // An image has no written form here. Skipping the fragment before its marks are worked out
        // also keeps it from opening or closing elements around nothing.
        if (format.isImageFormat())
            continue;
        const QList<Mark> wanted = marksOf(format, kind);
        // Counts the outer elements shared by what is open and what is wanted. Going from b to b,
        // i keeps b open and only opens i; going from b, i to i shares nothing, so both are closed
        // and i is opened again.
        qsizetype same = 0;
        while (same < open.size() && same < wanted.size() && open[same] == wanted[same])
            ++same;
        // Closed from the innermost outwards, or the tags would overlap.
        while (open.size() > same)
            closeMark(out, open.takeLast());
        for (qsizetype k = same; k < wanted.size(); ++k) {
            openMark(out, wanted[k]);
            open.append(wanted[k]);
        }
        // Fragment positions count from the start of the document, line indexes from the start of
        // the block.
        const qsizetype from = fragment.position() - blockStart;
        const qsizetype to = std::min<qsizetype>(from + fragment.length(), line.size());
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
    // Part of the comparison, because the same text and formats are written differently in a code
    // block and in a paragraph.
    BlockKind kind = BlockKind::Paragraph;
    QString html;
};

// Appends the block's inline HTML, from the kept copy when text, fragments and kind all match,
// freshly written otherwise. The kept copy lives in the document, so even a const document is
// changed by writing it.
void writeInline(QString& out, const QTextBlock& block, BlockKind kind)
{
    QString line = block.text();
    QList<int> fragments;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.isValid())
            fragments << fragment.length() << fragment.charFormatIndex();
    }
    // A QTextBlock is a handle: setting user data through this copy reaches the same block of the
    // document.
    QTextBlock writable(block);
    // Null both when the block has no user data and when it has data of another type.
    auto* kept = dynamic_cast<WrittenLine*>(writable.userData());
    if (kept && kept->kind == kind && kept->text == line && kept->fragments == fragments) {
        out += kept->html;
        return;
    }
    // Written into a string of its own, not straight into `out`, so that just this block's part
    // can be kept.
    QString html;
    writeLine(html, block, kind, line);
    out += html;
    if (!kept) {
        kept = new WrittenLine;
        // The document takes ownership and deletes the object with its block, so it must not be
        // deleted here.
        writable.setUserData(kept);
    }
    kept->text = std::move(line);
    kept->fragments = std::move(fragments);
    kept->kind = kind;
    kept->html = std::move(html);
}

// One empty plain paragraph outside any quote. A lone empty list item, heading or code line does
// not count as empty and is still written.
bool isEmptyDocument(const QTextDocument& document)
{
    const QTextBlock first = document.begin();
    return document.blockCount() == 1 && first.text().isEmpty() && blockKind(first) == BlockKind::Paragraph &&
           quoteLevel(first) == 0;
}

} // namespace

// Tells whether plain text would drop anything that the writer has an element for. It uses
// marksOf, so a mark added there is noticed here too.
bool hasFormatting(const QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (blockKind(block) != BlockKind::Paragraph || quoteLevel(block) > 0)
            return true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (!marksOf(it.fragment().charFormat(), BlockKind::Paragraph).isEmpty())
                return true;
        }
    }
    return false;
}

QString writeHtml(const QTextDocument& document)
{
    QString out;
    // Room for a quarter more than the text plus a little: 1000 characters reserve 1314, which
    // spares most regrowth for lightly formatted notes.
    out.reserve(document.characterCount() * 5 / 4 + 64);
    struct OpenList {
        QTextList* list;
        int indent;
    };
    // The lists still open, outermost first. The last item of each is open too, so that a deeper
    // list can be placed inside it.
    QList<OpenList> lists;
    int quotes = 0;
    bool preOpen = false;
    const auto closeList = [&out, &lists] {
        // The list's last li is still open at this point and has to be closed with it.
        out += isOrdered(lists.takeLast().list) ? QLatin1String("</li></ol>") : QLatin1String("</li></ul>");
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const BlockKind kind = blockKind(block);
        const int quote = quoteLevel(block);
        // Code blocks in a row at the same quote level share one pre element, parted by new lines.
        // Anything else ends it before other tags are written.
        if (preOpen) {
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
        // Lists are closed before the quote level changes, or a blockquote tag would cut through
        // an open list.
        if (!list || quote != quotes) {
            while (!lists.isEmpty())
                closeList();
        } else {
            // Indents 1, 2, 1 show the three cases: the second item closes nothing and opens its
            // list inside the first item; the third closes that inner list and goes on with the
            // outer one.
            while (!lists.isEmpty() && lists.last().indent > indent)
                closeList();
            // Another list at the same indent is a neighbour, not a child, so the open one ends
            // first.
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
            // Code lines "" and "x" give two new lines after the tag, then x. An HTML reader drops
            // the first, which leaves the empty line and x.
            if (block.text().isEmpty() && next.isValid() && blockKind(next) == BlockKind::Code &&
                quoteLevel(next) == quote)
                out += QLatin1Char('\n');
            writeInline(out, block, kind);
            preOpen = true;
            break;
        }
        case BlockKind::Heading: {
            // HTML has only h1 to h6, so any other level is held to the nearest of them.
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
    // What the last block left open is closed from the inside out: pre or lists first, then
    // quotes.
    if (preOpen)
        out += QLatin1String("</pre>");
    while (!lists.isEmpty())
        closeList();
    for (; quotes > 0; --quotes)
        out += QLatin1String("</blockquote>");
    return out;
}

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
                // A break inside a block and the end of a block both become a new line in plain
                // text.
                if (c.unicode() == lineBreak)
                    plain += QLatin1Char('\n');
                else if (!isDocumentControl(c))
                    plain += c;
            }
        }
        // Unformatted text that isHtml would take for HTML is written as HTML after all, with its
        // markup characters escaped.
        if (!isHtml(plain))
            return plain;
    }
    return writeHtml(document);
}

} // namespace notehtml
