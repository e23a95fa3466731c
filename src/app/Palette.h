#pragma once

#include <QColor>

// The shared palette, for colours that C++ hands to the message line and dialogs.
namespace palette {
inline const QColor primary{0x66, 0x7E, 0xEA};
inline const QColor gradientEnd{0x76, 0x4B, 0xA2};
inline const QColor screenBackground{0x0F, 0x0F, 0x23};
inline const QColor surface{0x1A, 0x1A, 0x2E};
inline const QColor fieldFill{0x16, 0x21, 0x3E};
inline const QColor mutedText{0x9C, 0xA3, 0xAF};
inline const QColor dimText{0x6B, 0x72, 0x80};
inline const QColor border{0x37, 0x41, 0x51};
inline const QColor success{0x10, 0xB9, 0x81};
inline const QColor error{0xEF, 0x44, 0x44};
inline const QColor warning{0xF5, 0x9E, 0x0B};
inline const QColor pinAccent{0x06, 0xB6, 0xD4};
// Material's plain green and red, for the editor's download lines.
inline const QColor plainGreen{0x4C, 0xAF, 0x50};
inline const QColor plainRed{0xF4, 0x43, 0x36};
} // namespace palette
