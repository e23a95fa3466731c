/*
 * Turns what a piece of note text means into how it is drawn, and reads the meaning back from Qt's
 * block and character formats. setBold, setCode and setLink put the marks on a character format
 * first; applyCharLook then derives size, weight and colour from them, and applyBlockLook does the
 * like for a block. restyleBlock applies this to the text of a block whose format has already
 * changed. Meaning and look share some properties, such as font weight and underline, so the order
 * of these calls matters.
 */
#include "NoteHtml.h"

#include "NoteHtmlShared.h"
#include "base/Palette.h"

#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace notehtml {

namespace {

// The clamp keeps the index inside the table for a level of 0 or 7; level 4 reads sizes[3], 16
// pixels.
int headingPixelSize(int level)
{
    static constexpr int sizes[] = {24, 20, 18, 16, 16, 16};
    return sizes[std::clamp(level, 1, 6) - 1];
}

int headingBottomMargin(int level)
{
    static constexpr int margins[] = {16, 12, 10, 8, 8, 8};
    return margins[std::clamp(level, 1, 6) - 1];
}

// Code on the editor's field, which has the view's code colour itself: a shade apart from both.
const QColor codeBackground = palette::infoBox;

// Switching off clears the properties instead of setting them to false, so the format holds no
// trace of having been code.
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

} // namespace

QString safeLinkAddress(const QString& address)
{
    QString cleaned;
    cleaned.reserve(address.size());
    for (const QChar c : address) {
        if (c.unicode() > 0x20 && c.unicode() != 0x7F && !c.isSpace())
            cleaned += c;
    }
    const qsizetype colon = cleaned.indexOf(QLatin1Char(':'));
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

// Code is asked first, then list, then heading, so a block with several of these marks still has
// one kind.
BlockKind blockKind(const QTextBlock& block)
{
    const QTextBlockFormat format = block.blockFormat();
    if (format.boolProperty(CodeBlockProperty) || format.nonBreakableLines())
        return BlockKind::Code;
    if (block.textList())
        return BlockKind::ListItem;
    return format.headingLevel() > 0 ? BlockKind::Heading : BlockKind::Paragraph;
}

int quoteLevel(const QTextBlock& block)
{
    return std::clamp(block.blockFormat().intProperty(QTextFormat::BlockQuoteLevel), 0, maxNesting);
}

void applyBlockLook(QTextBlockFormat& format, BlockKind kind, int headingLevel, int quoteLevel)
{
    format.setTopMargin(0);
    // A block that leaves a list keeps the list's indent otherwise; quotes are indented by margin.
    format.setIndent(0);
    format.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    format.setHeadingLevel(kind == BlockKind::Heading ? std::clamp(headingLevel, 1, 6) : 0);
    if (quoteLevel > 0)
        format.setProperty(QTextFormat::BlockQuoteLevel, quoteLevel);
    else
        format.clearProperty(QTextFormat::BlockQuoteLevel);
    format.setLeftMargin(20 * quoteLevel);
    if (kind == BlockKind::Code) {
        format.setProperty(CodeBlockProperty, true);
        format.setBackground(codeBackground);
    } else {
        format.clearProperty(CodeBlockProperty);
        // blockKind also takes unbreakable lines for code, so a block that kept this property
        // would go on reading as Code.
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
        format.setBottomMargin(0);
        break;
    }
}

void applyCharLook(QTextCharFormat& format, BlockKind kind, int headingLevel, int quoteLevel,
                   BlockKind leaving)
{
    // Bold is the weight outside headings and the strong mark inside them.
    if (leaving == BlockKind::Heading && kind != BlockKind::Heading) {
        if (format.boolProperty(StrongProperty))
            format.setFontWeight(QFont::Bold);
        else
            format.clearProperty(QTextFormat::FontWeight);
    }
    // The weight is saved before it is overwritten below: Bold text becomes strong, is drawn
    // Black, and returns to Bold when the block stops being a heading. When the kind stays
    // Heading, the mark must already be there, as setBold leaves it.
    if (leaving != BlockKind::Heading && kind == BlockKind::Heading)
        format.setProperty(StrongProperty, format.fontWeight() >= QFont::DemiBold);
    // A code block's characters carry the same mark as inline code, so leaving the block clears it
    // from all of them.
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
    // A link's colour wins over code, and code over a quote. In a code block each character counts
    // as code here, since setMonospace has just marked it; its background is left to the block.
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
    if (code && kind != BlockKind::Code)
        format.setBackground(codeBackground);
    else
        format.clearBackground();
}

// The block's format must be changed before this call, because the new kind and levels are read
// from it. The former kind can no longer be read there, so it comes in as `leaving`.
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
    QTextCursor part(cursor);
    for (const auto& [fragment, format] : parts) {
        part.setPosition(fragment.position());
        part.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
        // Sets the whole format: merging could not take away the properties applyCharLook cleared.
        part.setCharFormat(format);
    }
    // An empty block has no fragments, so its look for text typed later rests on this format
    // alone.
    QTextCharFormat blockChars = block.charFormat();
    applyCharLook(blockChars, kind, heading, quote, leaving);
    part.setPosition(block.position());
    part.setBlockCharFormat(blockChars);
}

// Writes both marks, so that applyCharLook finds the one it needs inside a heading and outside it.
void setBold(QTextCharFormat& format, bool on)
{
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    format.setProperty(StrongProperty, on);
}

bool isBold(const QTextCharFormat& format, BlockKind kind)
{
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
    // A refused or empty address removes the link, together with the underline that applyCharLook
    // draws for one.
    const QString safe = safeLinkAddress(address);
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
    // Checked again on the way out, so an anchor that did not come through setLink is held to the
    // same rule.
    return format.isAnchor() ? safeLinkAddress(format.anchorHref()) : QString();
}

} // namespace notehtml
