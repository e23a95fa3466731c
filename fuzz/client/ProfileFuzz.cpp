// The profile answer as the profile screen reads it, then every plan rule, the account
// information's rows and the note creation's file limits over its `data`. Input: the answer's JSON
// body.
#include "FuzzSupport.h"

#include "api/HttpClient.h"
#include "model/PlanRules.h"
#include "screens/notes/CreateNoteScreen.h"
#include "screens/profile/AccountInfoScreen.h"
#include "screens/profile/ProfileScreen.h"

namespace {

// Runs each rule once and drops its result, so only a crash or a sanitizer report can count as a
// finding. `profile` may be null: the entry point calls this with a parsed profile and again with
// nullptr.
void applyPlanRules(const Json* profile)
{
    // One moment for all rules that depend on time, so they judge the same plan against the same
    // clock.
    const QDateTime now = fuzz::fixedNow();
    (void)plan::notesLimit(profile);
    (void)plan::storageLimit(profile);
    (void)plan::hasFeature(profile, QStringLiteral("ai_summary"));
    (void)plan::hasUnlimitedNotes(profile);
    (void)plan::hasUnlimitedStorage(profile);
    (void)plan::isFreePlan(profile);
    (void)plan::isProPlan(profile);
    (void)plan::isPremiumPlan(profile, now);
    (void)plan::isPlanExpired(profile, now);
    (void)plan::remainingTime(profile, now);
    (void)plan::progressColor(double(plan::notesUsed(profile)), double(plan::notesLimit(profile)));
    (void)plan::calculatePercentage(plan::storageUsedMb(profile), double(plan::storageLimit(profile)));
    (void)plan::notesUsageText(profile);
    (void)plan::storageUsageText(profile);
    (void)plan::planAction(profile, now);
    (void)plan::subscriptionEnd(profile);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Only the body comes from the input; status and content type stay constant, so mutations go
    // into the JSON.
    HttpResponse response;
    response.status = 200;
    response.headers.insert("content-type", "application/json");
    response.body = fuzz::bytes(data, size);
    fuzz::refusing([&] {
        const std::optional<Json> profile = ProfileScreen::readProfile(response);
        if (!profile)
            return;
        applyPlanRules(&*profile);
        // The two limit readers below are given a plan only when it is an object; a missing or
        // differently typed `plan` skips them.
        if (const Json* plan = json::member(*profile, "plan"); plan && plan->is_object()) {
            fuzz::refusing([&] { (void)CreateNoteScreen::storageLimitTextFor(*plan); });
            fuzz::refusing([&] {
                (void)CreateNoteScreen::convertSizeToBytes(CreateNoteScreen::fileSizeLimitTextFor(*plan));
            });
        }
        const AccountInfoScreen info(AppContext{}, std::make_shared<const Json>(*profile));
        (void)info.userRows();
        (void)info.subscriptionRows();
    });
    // The returns above leave only the lambda, so this runs for every input, including bodies
    // without a readable profile.
    applyPlanRules(nullptr);
    return 0;
}
