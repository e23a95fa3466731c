// The route table: which screen each route name opens, and which of the opener's values it takes.
#include "app/Routes.h"
#include "model/PlanRules.h"
#include "screens/account/EmailVerificationScreen.h"
#include "screens/account/ForgotPasswordScreen.h"
#include "screens/account/LoginScreen.h"
#include "screens/account/RegisterScreen.h"
#include "screens/archive/ArchiveScreen.h"
#include "screens/archive/TrashScreen.h"
#include "screens/notes/CreateNoteScreen.h"
#include "screens/notes/HomeScreen.h"
#include "screens/notes/NoteDetailScreen.h"
#include "screens/notifications/NotificationListScreen.h"
#include "screens/plans/PendingPaymentsDialog.h"
#include "screens/plans/PlanSelectionScreen.h"
#include "screens/profile/AccountInfoScreen.h"
#include "screens/profile/ProfileScreen.h"
#include "screens/profile/SettingsScreen.h"

// Maps a route name to a function that builds a fresh screen with new on each call; the table
// keeps none of them, so the caller receives the pointer. The return type needs the routes::
// prefix because it stands before the name routes::table, while the names inside the body are
// found without it.
const QHash<QString, routes::Factory>& routes::table()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A name entered twice would keep just its last factory, as QHash holds one value per
    // key.
    static const QHash<QString, Factory> table{
        {login, [](const AppContext& context, const RouteArgs&) { return new LoginScreen(context); }},
        {forgotPassword,
         [](const AppContext& context, const RouteArgs&) { return new ForgotPasswordScreen(context); }},
        {home,
         [](const AppContext& context, const RouteArgs& args) {
             return new HomeScreen(context, args.sessionCookie, args.username);
         }},
        {noteDetail,
         [](const AppContext& context, const RouteArgs& args) {
             return new NoteDetailScreen(context, args.note, args.sessionCookie);
         }},
        {createNote,
         [](const AppContext& context, const RouteArgs& args) {
             // The opener may leave categories or popularTags null; the screen then gets an empty
             // list. Otherwise the conditional yields a copy of the list, so the screen is not
             // handed the opener's pointer.
             return new CreateNoteScreen(context, args.sessionCookie,
                                         args.categories ? *args.categories : QList<Category>(),
                                         args.popularTags ? *args.popularTags : QList<Tag>());
         }},
        {archive,
         [](const AppContext& context, const RouteArgs& args) {
             return new ArchiveScreen(context, args.sessionCookie, args.username);
         }},
        {trash,
         [](const AppContext& context, const RouteArgs& args) {
             return new TrashScreen(context, args.sessionCookie, args.username);
         }},
        {notifications,
         [](const AppContext& context, const RouteArgs& args) {
             return new NotificationListScreen(context, args.sessionCookie);
         }},
        {profile,
         [](const AppContext& context, const RouteArgs& args) {
             return new ProfileScreen(context, args.sessionCookie, args.username);
         }},
        {accountInfo, [](const AppContext& context,
                         const RouteArgs& args) { return new AccountInfoScreen(context, args.profileData); }},
        {settings, [](const AppContext& context, const RouteArgs&) { return new SettingsScreen(context); }},
        {registerAccount,
         [](const AppContext& context, const RouteArgs&) { return new RegisterScreen(context); }},
        {emailVerification,
         [](const AppContext& context, const RouteArgs& args) {
             // RegisterScreen supplies both values: the id from the registration answer and the
             // address from its own field.
             return new EmailVerificationScreen(context, args.userId, args.email);
         }},
        {planSelection,
         [](const AppContext& context, const RouteArgs& args) {
             // After a verified e-mail the opener sets username, userId and registrationStep =
             // true and leaves profileData at its default, so the screen has to cope with that
             // default.
             return new PlanSelectionScreen(context, args.userId, args.username, args.registrationStep,
                                            args.profileData);
         }},
        {pendingPayments,
         [](const AppContext& context, const RouteArgs& args) {
             // The plan is worked out from the profile here, at the moment of opening; the dialog
             // gets the result rather than the profile.
             return new PendingPaymentsDialog(context, args.userId,
                                              plan::runningPaidPlan(args.profileData.get()));
         }},
    };
    return table;
}
