#pragma once

#include <QString>

// Note bodies come from the service and are untrusted. This keeps only plain formatting tags,
// without any attribute, for Qt's styled text: nothing is loaded (no images, no style sheets),
// nothing runs, and a link is drawn as text that leads nowhere. The contents of script, style and
// similar elements are dropped; other unknown tags are dropped and their text kept. Paragraphs
// become line breaks, without a trailing one.
QString sanitizeStyledHtml(const QString& html);
