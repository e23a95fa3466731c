#pragma once

#include "core/Service.h"

#include <vector>

namespace velmor::service::notes {

// Columns of every note query, in the order noteText reads them.
extern const char* const noteColumns;

// Which of a user's notes a list holds.
enum class Shelf { Active, Archive, Trash };

// The JSON text of a note row (noteColumns) with its attachments.
std::string noteText(Service& service, const Row& row);
// The JSON text of a list of notes, their attachments read in one query. Written straight from the
// rows, byte for byte as Json::dump would write the same records.
std::string notesText(Service& service, const std::vector<Row>& rows);
Json attachmentJson(Service& service, const Row& row);
// A category from four columns of a row (id, name, color, created_at), starting at `first`.
Json categoryJson(const Row& row, std::size_t first = 0);

// The note row of the user's note with this id (any shelf); 404 when it is not theirs.
Row requireNote(Service& service, std::int64_t userId, std::int64_t noteId);
std::string shelfCondition(Shelf shelf);

// The statements of a list page. `count` takes the user id and the filter values; `page` takes
// the same, then the page size and the number of notes before the page. A page's notes are picked
// in an index of the shelf's order; only those notes are read. `pageFromEnd` picks in the reverse
// order (its last value is the number of notes after the page) and returns them in the shelf's
// order, so no page steps over more than half of the shelf.
struct ListStatements {
    std::string count;
    std::string page;
    std::string pageFromEnd;
};
ListStatements listStatements(Shelf shelf, bool byCategory, bool byTag);

// The search statement: the user id, then (when `filtered`) the folded query, and the cap on the
// number of notes when `limit` is set. Newest changes first.
std::string searchStatement(Shelf shelf, bool filtered, bool limit);

// The plan row of a user: features, limits.
struct Plan {
    std::int64_t id = 1;
    std::string name;
    std::string type;
    double price = 0;
    Json features = Json::array();
    std::int64_t maxNotes = 50;
    std::int64_t maxStorageMb = 50;
    std::string maxFileSize = "5M";
    std::int64_t maxFiles = 3;
    bool recommended = false;
    bool aiEnabled = false;
    bool has(const std::string& feature) const;
    std::int64_t maxFileBytes() const;
};
Plan planById(Service& service, std::int64_t planId);
// Every plan, cheapest first.
std::vector<Plan> allPlans(Service& service);
std::int64_t storageUsedBytes(Service& service, std::int64_t userId);

} // namespace velmor::service::notes
