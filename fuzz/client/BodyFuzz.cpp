// An answer's body as the program reads it: the Content-Type's charset chooses the decoding, then
// the depth-bounded JSON reader builds the value. Input: the Content-Type value, a line break, the
// body.
#include "FuzzSupport.h"

#include "api/BodyDecoding.h"
#include "api/HttpClient.h"
#include "api/Requests.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [contentType, body] = fuzz::firstLine(fuzz::bytes(data, size));
    HttpResponse response;
    response.status = 200;
    response.headers.insert("content-type", contentType);
    response.body = body;

    (void)charsetOf(contentType);
    fuzz::refusing([&] { (void)response.text(); });
    fuzz::refusing([&] { (void)response.utf8Text(); });
    fuzz::refusing([&] {
        const Json value = api::parseBody(response);
        // What a failure message or a log line makes of a value it shows.
        (void)json::boundedText(value);
        (void)json::serialise(value);
        (void)json::textOr(value, "message", QString());
        (void)json::boolOr(value, "success", false);
        (void)json::integer(value, "id");
    });
    return 0;
}
