#pragma once

#include "AppContext.h"
#include "api/Json.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class Screen;
class Category;
class Tag;

// What an opener hands to the screen it opens. Each screen takes the fields its route names and
// ignores the rest; the values are fixed for the life of the screen. A new screen that is handed
// something else adds its field here.
struct RouteArgs {
    QString sessionCookie{};
    QString username{};
    // The note record the editor works on; the opener keeps sharing it.
    std::shared_ptr<Json> note{};
    // The notes home's categories and popular tags, handed to note creation (shared, as they are
    // only read).
    std::shared_ptr<const QList<Category>> categories{};
    std::shared_ptr<const QList<Tag>> popularTags{};
    // The profile's loaded `data` object for the account information; empty when the load failed.
    std::shared_ptr<const Json> profileData{};
    // The account that the verification and plan screens act for (no session exists yet for it).
    qint64 userId = 0;
    // The address typed at registration, named in the verification screen's instruction.
    QString email{};
    // The plan selection as the last step of a registration: it offers no way back.
    bool registrationStep = false;
};

// Screens open one another by name, never by class: the table lives on the screens' side, so no
// screen includes another and a new screen is one entry.
namespace routes {
inline const QString login = QStringLiteral("login");
inline const QString forgotPassword = QStringLiteral("forgotPassword");
inline const QString home = QStringLiteral("home");
inline const QString noteDetail = QStringLiteral("noteDetail");
inline const QString createNote = QStringLiteral("createNote");
inline const QString archive = QStringLiteral("archive");
inline const QString trash = QStringLiteral("trash");
inline const QString profile = QStringLiteral("profile");
inline const QString notifications = QStringLiteral("notifications");
inline const QString accountInfo = QStringLiteral("accountInfo");
inline const QString settings = QStringLiteral("settings");
inline const QString registerAccount = QStringLiteral("register");
inline const QString emailVerification = QStringLiteral("emailVerification");
inline const QString planSelection = QStringLiteral("planSelection");
// What the plan selection hands back to its opener after a card payment went through.
inline const QString planPaid = QStringLiteral("paid");
inline const QString pendingPayments = QStringLiteral("pendingPayments");

using Factory = std::function<Screen*(const AppContext&, const RouteArgs&)>;

// Every route by name; defined with the screens.
const QHash<QString, Factory>& table();

// A new screen for the route; a name without a screen is a programming error.
Screen* create(const QString& name, const AppContext& context, const RouteArgs& args = {});
} // namespace routes
