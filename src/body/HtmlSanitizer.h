#pragma once

#include <QString>

// Note bodies come from the service and are untrusted. Both forms below keep only known
// formatting tags and never copy an attribute of the input: nothing is loaded (no images, no style
// sheets), nothing runs, and a link is drawn as text that leads nowhere. The contents of script,
// style and similar elements are dropped; other unknown tags are dropped and their text kept.

// For Qt's styled text (note cards): attribute-free inline tags; every block (paragraph, heading,
// list item, quote, preformatted line) starts a line of its own, headings are bold and list items
// read "• " or their number; no break at either end.
QString sanitizeStyledHtml(const QString& html);

// For Qt's rich text (the note view): the editor's style table written out as inline styles of
// the program's own. Frames the text engine does not draw on a block (the quote's left bar, the
// padding of preformatted text) are drawn as one-row tables.
// The look is the note view's on the dark screen, or the same elements in dark colours on white
// paper (printing, PDF and HTML export).
enum class RichLook { Screen, Paper };
QString sanitizeRichHtml(const QString& html, RichLook look = RichLook::Screen);
