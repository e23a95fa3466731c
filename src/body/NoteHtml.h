#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTextFormat>

class QTextBlock;
class QTextCursor;
class QTextDocument;

// A note body as formatted text: read into a text document for editing, and written back as compact
// HTML of the elements the note view keeps (b, i, u, s, code, sub, sup, small, big, a, br, p, h1-h6,
// ul, ol, li, blockquote, pre), with no attribute but a link's address and no style. Reading goes
// through the same walk and kept list as the view's sanitizer: what the view drops never reaches the
// editor, and a link keeps its address only when it is http, https or mailto.
//
// The document holds what the text means in Qt's own terms (weight, italic, underline, strike-out,
// fixed pitch, vertical alignment, size adjustment, anchor; heading level, list, quote level) and,
// beside it, the look of the note view (sizes, margins, colours), which the writer ignores.
namespace notehtml {

// Whether a body is HTML: the note view's own rule (a "<" and a ">" anywhere).
bool isHtml(const QString& body);

// The value of an attribute in a tag's rest (` href="x" alt=y`), its references read; empty when
// the attribute is missing.
QString attributeValue(QStringView attributes, QLatin1String name);

// The words of a body as a reader sees them, one blank between words and wherever a block, a line
// break or a table cell ends: what load and write must keep, however the markup changes.
QString visibleText(const QString& body);

// What of a body the document cannot carry, named for the user ("tablo", "görsel", ...); empty
// when loading and writing it back loses nothing but the markup's spelling.
QStringList uncarriedParts(const QString& body);

// Replaces the document's text with the body: HTML by the rule above, plain text otherwise (one
// paragraph per line). Through `cursor`, so that the caller decides whether it can be undone.
void load(QTextCursor& cursor, const QString& body);
void loadHtml(QTextCursor& cursor, const QString& html);
void loadPlain(QTextCursor& cursor, const QString& text);

// The body for the document: empty for an empty document; plain text (lines joined by line breaks)
// when `plainAllowed` and nothing is formatted (and the text would not read as HTML); compact HTML
// otherwise.
QString write(const QTextDocument& document, bool plainAllowed);
QString writeHtml(const QTextDocument& document);

// Anything beyond paragraphs of plain text.
bool hasFormatting(const QTextDocument& document);

// A link address the editor keeps: http, https or mailto, without blanks or control characters;
// empty for any other.
QString safeLinkAddress(const QString& address);

// What a block is, as the writer reads it.
enum class BlockKind { Paragraph, Heading, Code, ListItem };
BlockKind blockKind(const QTextBlock& block);
int quoteLevel(const QTextBlock& block);

// The look of the note view for a block of the given kind (margins, the quote's indent, a code
// block's background), keeping what the block means (its heading level, list and quote level).
void applyBlockLook(QTextBlockFormat& format, BlockKind kind, int headingLevel, int quoteLevel);
// The look of the characters of a block (heading sizes, code and link colours, a quote's muted
// text), keeping what they mean. `leaving` is the block's kind before a change, whose look goes.
void applyCharLook(QTextCharFormat& format, BlockKind kind, int headingLevel, int quoteLevel,
                   BlockKind leaving);
inline void applyCharLook(QTextCharFormat& format, BlockKind kind, int headingLevel, int quoteLevel)
{
    applyCharLook(format, kind, headingLevel, quoteLevel, kind);
}
// Restyles every character of a block after its kind, heading level or quote level changed.
void restyleBlock(QTextCursor& cursor, const QTextBlock& block, BlockKind leaving);

// Inline code and links, as meaning; applyCharLook then draws them.
void setBold(QTextCharFormat& format, bool on);
bool isBold(const QTextCharFormat& format, BlockKind kind);
void setCode(QTextCharFormat& format, bool on);
void setLink(QTextCharFormat& format, const QString& address);
bool isCode(const QTextCharFormat& format);
QString linkAddress(const QTextCharFormat& format);

// Marks a block as a line of preformatted text (the writer joins consecutive ones into one pre).
inline constexpr int CodeBlockProperty = QTextFormat::UserProperty + 1;
// Bold as meaning inside a heading, whose whole text is drawn bold: drawn heavier.
inline constexpr int StrongProperty = QTextFormat::UserProperty + 2;

} // namespace notehtml
