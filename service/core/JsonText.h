#pragma once

#include <string>
#include <string_view>

namespace velmor::service::json {

// Appends `text` as a JSON string, byte for byte as the service's answers are dumped
// (Json::dump(-1, ' ', false, replace)): UTF-8 kept as it is, control characters escaped, and a
// text that is not valid UTF-8 written with U+FFFD in place of its bad bytes.
void appendString(std::string& out, std::string_view text);

// Appends a key and its colon: `"name":`. Keys are the service's own plain ASCII names.
void appendKey(std::string& out, std::string_view name);

} // namespace velmor::service::json
