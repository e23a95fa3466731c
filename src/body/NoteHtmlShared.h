#pragma once

#include <QChar>

// What the reader, the writer and the formats of a note body share.
namespace notehtml {

inline constexpr char16_t lineBreak = 0x2028;
inline constexpr char16_t noBreakSpace = 0xA0;
// Deeper quotes and lists are read at this depth: their indent would push the text off the page.
inline constexpr int maxNesting = 8;

// Characters that the document reads as its own (paragraph and frame separators, embedded
// objects): never text of a note.
inline bool isDocumentControl(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x2029 || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC;
}

} // namespace notehtml
