// The categories and popular tags answers as the notes home, the filters and the editor read them,
// and the colours the categories are drawn in. Input: an answer's JSON body.
#include "FuzzSupport.h"

#include "model/NoteServices.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<Json> body = fuzz::parsed(fuzz::bytes(data, size));
    if (!body)
        return 0;
    fuzz::refusing([&] {
        const QList<Category> categories = notes::readDataList<Category>(*body, "categories");
        (void)notes::categoryOptions(categories);
        for (const Category& category : categories) {
            (void)notes::categoryColor(category.color());
            (void)notes::displayColor(category.color());
        }
    });
    fuzz::refusing([&] {
        for (const Tag& tag : notes::readDataList<Tag>(*body, "tags"))
            (void)tag.name();
    });
    // The editor's categories come as the `data` list itself.
    const Json* list = json::member(*body, "data");
    if (list && list->is_array()) {
        for (const Json& element : *list)
            fuzz::refusing([&] { (void)Category::fromJson(element); });
    }
    return 0;
}
