/*
 * Looks through a document for a block without the wanted proportional height and, if it finds
 * one, sets the height on the whole document in a single edit.
 */
#include "LineSpacing.h"

#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

void LineSpacing::apply(QQuickTextDocument* document, qreal factor)
{
    QTextDocument* text = document ? document->textDocument() : nullptr;
    if (!text)
        return;
    // A whole percentage lets the heights be compared exactly: 1.1 * 100 is slightly above 110 in
    // floating point.
    const qreal percent = std::round(factor * 100);
    const auto hasIt = [percent](const QTextBlock& block) {
        const QTextBlockFormat format = block.blockFormat();
        return format.lineHeightType() == QTextBlockFormat::ProportionalHeight &&
               format.lineHeight() == percent;
    };
    bool missing = false;
    for (QTextBlock block = text->begin(); block.isValid() && !missing; block = block.next())
        missing = !hasIt(block);
    if (!missing)
        return;
    QTextBlockFormat format;
    format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    QTextCursor cursor(text);
    // Part of the edit that called for it, so that undo does not stop at the format alone.
    cursor.joinPreviousEditBlock();
    cursor.select(QTextCursor::Document);
    // Merging changes the line height alone; alignment, margins and other block properties stay.
    cursor.mergeBlockFormat(format);
    cursor.endEditBlock();
}
