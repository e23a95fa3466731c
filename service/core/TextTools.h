#pragma once

#include <string>
#include <vector>

namespace velmor::service::text {

// The text of an HTML body: tags removed, the common entities decoded, white space folded.
std::string plainText(const std::string& html);

// Up to `count` keywords: the most frequent words of four letters or more that are not common
// Turkish or English filler words, in order of frequency, then of first appearance.
std::vector<std::string> keywords(const std::string& text, std::size_t count = 5);

// An extractive summary: the `count` sentences with the highest keyword score, in text order.
std::string summary(const std::string& text, std::size_t count = 2);

// Lower-case for ASCII and the Turkish letters (İ→i, I→ı, Ç→ç, Ğ→ğ, Ö→ö, Ş→ş, Ü→ü).
std::string lowerTurkish(const std::string& text);

bool isValidUtf8(const std::string& text);

} // namespace velmor::service::text
