#pragma once

#include <string>
#include <vector>

namespace velmor::service::text {

// The text of an HTML body: tags removed, entities decoded, white space folded into single spaces.
std::string plainText(const std::string& html);

// Up to `count` tags for an HTML note body: its most frequent content words, Turkish filler words
// dropped, inflected forms of one word counted as one (shown in their shortest form), in order of
// frequency, then of first appearance.
std::vector<std::string> suggestTags(const std::string& html, std::size_t count = 5);

// An extractive summary of an HTML note body: its most representative sentences, in their original order.
std::string summarize(const std::string& html);

// Lower-case for ASCII and the Turkish letters (İ→i, I→ı, Ç→ç, Ğ→ğ, Ö→ö, Ş→ş, Ü→ü).
std::string lowerTurkish(const std::string& text);

bool isValidUtf8(const std::string& text);

// A text for HTML content or an attribute value: & < > " and ' written as references.
std::string escapeHtml(const std::string& text);

// The texts a note search looks in, each lower-cased the Turkish way: the title, the plain text of
// the body and every tag of `tagsJson` (a JSON list of texts).
std::vector<std::string> searchFields(const std::string& title, const std::string& content,
                                      const std::string& tagsJson);

// Those texts joined by line breaks, as kept beside every note: a query without a line break lies
// within one of the texts exactly when it lies within this.
std::string searchText(const std::string& title, const std::string& content, const std::string& tagsJson);

} // namespace velmor::service::text
