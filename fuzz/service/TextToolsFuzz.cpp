// The service's text tools on any bytes: note bodies reach them through search and the AI routes;
// and the JSON string writer of its answers, which must write what the JSON library would.
#include "core/JsonText.h"
#include "core/Service.h"
#include "core/TextTools.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velmor::service::text;
    const std::string input(reinterpret_cast<const char*>(data), size);

    const std::string plain = plainText(input);
    // Decoding never makes text longer than a few bytes per input byte (an entity names one character).
    if (plain.size() > input.size() * 4 + 4)
        std::abort();
    if (isValidUtf8(input) && !isValidUtf8(plain))
        std::abort();

    const std::string lowered = lowerTurkish(input);
    if (isValidUtf8(input) && !isValidUtf8(lowered))
        std::abort();

    const auto tags = suggestTags(input, 5);
    if (tags.size() > 5)
        std::abort();
    for (const std::string& tag : tags) {
        if (tag.empty() || (isValidUtf8(input) && !isValidUtf8(tag)))
            std::abort();
    }
    const std::string summary = summarize(input);
    if (isValidUtf8(input) && !isValidUtf8(summary))
        std::abort();

    std::string written;
    velmor::service::json::appendString(written, input);
    if (written != velmor::service::Json(input).dump(-1, ' ', false, velmor::service::Json::error_handler_t::replace))
        std::abort();
    return 0;
}
