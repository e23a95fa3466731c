#pragma once

#include "NoteRecords.h"

#include <QObject>

#include <functional>

class HttpClient;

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
