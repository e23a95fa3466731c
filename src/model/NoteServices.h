#pragma once

#include "NoteRecords.h"
#include "api/ReadError.h"

#include <QObject>

#include <functional>

class HttpClient;

namespace notes {

// The records (Category, Tag) under `data.{key}` of an answer body: none when `success` is false or
// the value is no list. A `success` that is not a boolean, or an element of the wrong shape, throws
// ReadError.
template <typename T> QList<T> readDataList(const Json& body, const char* key)
{
    QList<T> list;
    if (!json::requireBool(body, "success"))
        return list;
    const Json* data = json::member(body, "data");
    const Json* items = data ? json::member(*data, key) : nullptr;
    if (items && items->is_array()) {
        for (const Json& item : *items)
            list.append(T::fromJson(item));
    }
    return list;
}

} // namespace notes

// Popular tags of the user; an empty list on any failure (never fails towards its caller).
class TagService {
public:
    static void getPopularTags(HttpClient& http, const QString& sessionCookie, QObject* context,
                               std::function<void(QList<Tag>)> done);
};

// The demo categories; an empty list on any failure (never fails towards its caller).
class CategoryService {
public:
    static void getDemoCategories(HttpClient& http, QObject* context, std::function<void(QList<Category>)> done);
};
