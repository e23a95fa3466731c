// The route table: which screen each route name opens, and which of the opener's values it takes.
#include "app/Routes.h"
#include "screens/account/ForgotPasswordScreen.h"
#include "screens/account/LoginScreen.h"
#include "screens/notes/HomeScreen.h"
#include "screens/notes/NoteDetailScreen.h"
#include "screens/account/EmailVerificationScreen.h"
#include "screens/account/RegisterScreen.h"
#include "screens/plans/PlanSelectionScreen.h"

const QHash<QString, routes::Factory>& routes::table()
{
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
        {registerAccount,
         [](const AppContext& context, const RouteArgs&) { return new RegisterScreen(context); }},
        {emailVerification,
         [](const AppContext& context, const RouteArgs& args) {
             return new EmailVerificationScreen(context, args.userId, args.email);
         }},
        {planSelection,
         [](const AppContext& context, const RouteArgs& args) {
             return new PlanSelectionScreen(context, args.userId, args.username, args.registrationStep);
         }},
    };
    return table;
}
