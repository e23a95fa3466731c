// The notification list answer as the notification screen reads it, and every row drawn from its
// records. Input: the answer's JSON body.
#include "FuzzSupport.h"

#include "model/NotificationRecords.h"
#include "screens/notifications/NotificationListModel.h"
#include "screens/notifications/NotificationListScreen.h"

// Takes the parsed input through the reader, the per-record helpers and the list model in turn, so
// that a crash or an exception other than ReadError shows up. Input that doesn't parse, or an
// answer whose success is false, ends the run early. A missing data member is passed on as an
// empty object, so the reader meets that case too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<Json> body = fuzz::parsed(fuzz::bytes(data, size));
    if (!body)
        return 0;
    fuzz::refusing([&] {
        if (!json::requireBool(*body, "success"))
            return;
        const Json* answer = json::member(*body, "data");
        const QList<Json> records =
            NotificationListScreen::readNotifications(answer ? *answer : Json::object());
        for (const Json& record : records) {
            (void)notifications::isUnread(record);
            (void)notifications::notificationIcon(json::text(record, "type").value_or(QString()));
            (void)notifications::formatDate(json::text(record, "created_at"), fuzz::fixedNow());
        }
        NotificationListModel rows;
        rows.setRecords(records);
        fuzz::readEveryRole(rows);
        (void)rows.unreadCount();
    });
    return 0;
}
