/*
 * Loads the user's profile with the session cookie, keeps it as one shared read-only JSON object
 * and derives the displayed texts, percentages and colours from it on demand. A good answer
 * replaces that object and then starts the request for pending payments, which needs the user id
 * found in it. The same object is handed to the account, plan selection and pending payment
 * routes. When plan selection or the payment dialog closes, a callback reloads either the whole
 * profile or just the payment counts.
 */
#include "ProfileScreen.h"
#include "base/DisplayLabels.h"

#include "api/ReadError.h"
#include "api/Requests.h"
#include "app/Clock.h"
#include "app/Navigator.h"
#include "app/Routes.h"
#include "base/Logging.h"
#include "model/NoteRecords.h"
#include "model/PlanRules.h"

#include <QDebug>

ProfileScreen::ProfileScreen(const AppContext& context, QString sessionCookie, QString username,
                             QObject* parent)
    : Screen(parent), m_context(context), m_sessionCookie(std::move(sessionCookie)),
      m_username(std::move(username)),
      m_loadFailure(context.messages, [this] { _loadProfile(); }, this)
{
}

QUrl ProfileScreen::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/ProfileScreen.qml"));
}

void ProfileScreen::onFirstShown()
{
    _loadProfile();
}

void ProfileScreen::setLoading(bool value)
{
    if (value == m_isLoading)
        return;
    m_isLoading = value;
    emit isLoadingChanged();
}

// Has three outcomes that the caller keeps apart: the data object on success, an empty optional
// when the service refuses, and a ReadError when there is no usable answer.
std::optional<Json> ProfileScreen::readProfile(const HttpResponse& response)
{
    if (response.failed())
        throw ReadError::failure(response.transportError);
    if (response.status != 200)
        throw ReadError::failure(QStringLiteral("HTTP %1").arg(response.status));
    Json body = api::parseBody(response);
    if (!json::requireBool(body, "success"))
        return std::nullopt;
    // Taken as a non-const pointer so that the object can be moved out of the local body at the
    // end instead of being copied with its whole tree.
    Json* data = body.contains("data") ? &body["data"] : nullptr;
    // A success without a data object is treated as an unreadable answer, not as a refusal.
    if (!data || !data->is_object())
        throw ReadError(QStringLiteral("data is not a map"));
    return std::move(*data);
}

void ProfileScreen::_loadProfile()
{
    setLoading(true);
    m_context.http->send(api::request("GET", api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/profile")),
                                      ApiConfig::getHeaders(m_sessionCookie)),
                         this, [this](const HttpResponse& response) {
                             // A refusal or an unreadable answer only goes to the console; without any
                             // answer the user is told, since the screen shows no more than the name.
                             if (response.failed())
                                 m_loadFailure.report(QStringLiteral("Profil yüklenemedi: ") +
                                                      response.transportError);
                             // Runs after a transport failure too: readProfile() then throws at
                             // once, so the failure is logged, the earlier profile stays and the
                             // loading flag still falls.
                             try {
                                 if (std::optional<Json> data = readProfile(response)) {
                                     // A new object is made instead of changing the old one, so a
                                     // screen opened earlier with the previous pointer keeps the
                                     // data it was given.
                                     m_profileData = std::make_shared<const Json>(std::move(*data));
                                     emit profileChanged();
                                     m_loadFailure.clear();
                                     // Has to follow the assignment of m_profileData, because the
                                     // user id for this request is read from there.
                                     _loadPendingPayments();
                                 } else {
                                     qCDebug(lcProfile).noquote()
                                         << "Error loading profile: the service refused the request";
                                 }
                             } catch (const ReadError& error) {
                                 qCDebug(lcProfile).noquote()
                                     << "Error loading profile:" << error.description();
                             }
                             // Placed after the try block so that success, refusal and a read
                             // error all end the loading state.
                             setLoading(false);
                         });
}

// Null until a profile has arrived, and also when its "user" is not an object. The pointer leads
// into m_profileData, so it must not be kept across a reload.
const Json* ProfileScreen::user() const
{
    const Json* value = profile() ? json::member(*profile(), "user") : nullptr;
    return value && value->is_object() ? value : nullptr;
}

QString ProfileScreen::avatarLetter() const
{
    // A character outside the basic plane takes two UTF-16 units, and cutting after the first
    // would leave half of it. The letter comes from the name given at construction, so loading the
    // profile does not change it: "deniz" gives "D", an empty name "U".
    return m_username.isEmpty() ? QStringLiteral("U")
                                : m_username.left(m_username.at(0).isHighSurrogate() ? 2 : 1).toUpper();
}

QString ProfileScreen::displayName() const
{
    // The name given at construction serves until the profile arrives, and afterwards if that has
    // no text under "username".
    return user() ? json::text(*user(), "username").value_or(m_username) : m_username;
}

QString ProfileScreen::email() const
{
    const QString none = QStringLiteral("E-posta bilgisi yok");
    return user() ? json::text(*user(), "email").value_or(none) : none;
}

QVariantList ProfileScreen::statistics() const
{
    // The list is fixed, so the five rows also exist before the profile is loaded, each with "0".
    // The labels are byte strings with Turkish letters, which is why they are decoded with
    // fromUtf8() below.
    static const std::pair<const char*, const char*> rows[] = {{"Toplam Notlar", "total_notes"},
                                                               {"Aktif Notlar", "active_notes"},
                                                               {"Sabitlenmiş", "pinned_notes"},
                                                               {"Arşivlenmiş", "archived_notes"},
                                                               {"Çöp Kutusu", "deleted_notes"}};
    const Json* counts = profile() ? json::member(*profile(), "statistics") : nullptr;
    QVariantList list;
    for (const auto& [label, key] : rows) {
        // A count of another kind is shown in its text form rather than guessed at.
        const QString value =
            counts ? notes::fieldText(*counts, key, QStringLiteral("0")) : QStringLiteral("0");
        list.append(QVariantMap{{QStringLiteral("label"), QString::fromUtf8(label)},
                                {QStringLiteral("value"), value}});
    }
    return list;
}

QString ProfileScreen::planName() const
{
    const Json* plan = profile() ? json::member(*profile(), "plan") : nullptr;
    const std::optional<QString> name = plan ? json::text(*plan, "name") : std::nullopt;
    return name ? labels::planName(*name) : QStringLiteral("Ücretsiz Plan");
}

bool ProfileScreen::isFreePlan() const
{
    return plan::isFreePlan(profile());
}

QString ProfileScreen::badgeText() const
{
    // Whether the plan is free is settled by the plan rules, not by the name shown, so a missing
    // name alone does not decide the badge.
    return isFreePlan() ? QStringLiteral("Ücretsiz") : planName() + QStringLiteral(" Üye");
}

bool ProfileScreen::notesUnlimited() const
{
    return plan::hasUnlimitedNotes(profile());
}

QString ProfileScreen::notesText() const
{
    return plan::notesUsageText(profile());
}

// Uses the same pair of used amount and limit as notesColor(), so the percentage and the colour
// describe the same state; a change to one belongs in the other. The storage methods below form
// the same kind of pair.
int ProfileScreen::notesPercent() const
{
    return plan::calculatePercentage(double(plan::notesUsed(profile())), double(plan::notesLimit(profile())));
}

QColor ProfileScreen::notesColor() const
{
    return plan::progressColor(double(plan::notesUsed(profile())), double(plan::notesLimit(profile())));
}

bool ProfileScreen::storageUnlimited() const
{
    return plan::hasUnlimitedStorage(profile());
}

QString ProfileScreen::storageText() const
{
    return plan::storageUsageText(profile());
}

int ProfileScreen::storagePercent() const
{
    return plan::calculatePercentage(plan::storageUsedMb(profile()), double(plan::storageLimit(profile())));
}

QColor ProfileScreen::storageColor() const
{
    return plan::progressColor(plan::storageUsedMb(profile()), double(plan::storageLimit(profile())));
}

QVariantList ProfileScreen::features() const
{
    const auto chip = [](const char* text, bool enabled) {
        return QVariantMap{{QStringLiteral("text"), QString::fromUtf8(text)},
                           {QStringLiteral("enabled"), enabled}};
    };
    // The last chip is enabled by the tag feature or by a premium plan. The premium test takes the
    // current time, so its result can change while the profile stays the same.
    return {chip("Sınırsız not", plan::hasUnlimitedNotes(profile())),
            chip("Sınırsız MB", plan::hasUnlimitedStorage(profile())),
            chip("Dosya ekleme", plan::hasFeature(profile(), QStringLiteral("file_attachments"))),
            chip("Etiketleme", plan::hasFeature(profile(), QStringLiteral("tags")) ||
                                   plan::isPremiumPlan(profile(), Clock::now()))};
}

ProfileScreen::PlanAction ProfileScreen::planAction() const
{
    // Maps the model's enum to the screen's own. There is no default branch, so a compiler can
    // warn when the model gains an action; a value without a case of its own ends in Upgrade.
    switch (plan::planAction(profile(), Clock::now())) {
    case plan::Action::ProBox:
        return PlanAction::ProBox;
    case plan::Action::RenewPremium:
        return PlanAction::RenewPremium;
    case plan::Action::PremiumBox:
        return PlanAction::PremiumBox;
    case plan::Action::Upgrade:
        break;
    }
    return PlanAction::Upgrade;
}

QString ProfileScreen::remainingTime() const
{
    // Worked out from the clock at each call and not stored, so the text is as old as the last
    // time it was read.
    return plan::remainingTime(profile(), Clock::now());
}

void ProfileScreen::_openAccountInfo()
{
    // m_profileData may still be null here; the account screen's lookups accept that and give
    // fallback texts or no subscription rows.
    m_context.navigator->push(routes::create(routes::accountInfo, m_context, {.profileData = m_profileData}),
                              this);
}

void ProfileScreen::_openSettings()
{
    m_context.navigator->push(routes::create(routes::settings, m_context), this);
}

// Empty until a profile with an integer id has been loaded. Plan selection, the pending payment
// request and the payment dialog all depend on it and do nothing without it.
std::optional<qint64> ProfileScreen::userId() const
{
    return user() ? json::integer(*user(), "id") : std::nullopt;
}

void ProfileScreen::_openPlanSelection()
{
    const std::optional<qint64> id = userId();
    if (!id) {
        qCDebug(lcProfile) << "Plan selection needs the user's id; the profile has none";
        return;
    }
    // user() can be dereferenced without a test, because userId() gives a value only when the user
    // object exists.
    const QString username = json::text(*user(), "username").value_or(QString());
    // A transfer requested there shows here as a pending payment; a card payment as the new plan.
    m_context.navigator->push(
        routes::create(routes::planSelection, m_context,
                       {.username = username, .profileData = m_profileData, .userId = *id}),
        this, [this](const QVariant& outcome) {
            // An ordinary return takes the second branch, since a transfer may have been requested
            // before the user left.
            if (outcome.toString() == routes::planPaid)
                _loadProfile();
            else
                _loadPendingPayments();
        });
}

QString ProfileScreen::pendingPaymentsText() const
{
    return plan::pendingPaymentsText(m_pendingPaymentCount, m_needlessPaymentCount);
}

void ProfileScreen::setPendingPaymentCount(int count, int needless)
{
    // Both numbers are compared because the text is built from both: going from 2 pending with 0
    // needless to 2 with 1 must still notify.
    if (count == m_pendingPaymentCount && needless == m_needlessPaymentCount)
        return;
    m_pendingPaymentCount = count;
    m_needlessPaymentCount = needless;
    emit pendingPaymentCountChanged();
}

void ProfileScreen::_loadPendingPayments()
{
    const std::optional<qint64> id = userId();
    if (!id)
        return;
    // The path already begins with /api/mobile, so it is joined to the server origin, while the
    // profile request uses the API base URL.
    const QUrl url = api::url(ApiConfig::serverOrigin(), QStringLiteral("/api/mobile/payment/pending"),
                              {{QStringLiteral("user_id"), QString::number(*id)}});
    // Despite its name the member holds the serial of the newest request, not a number of
    // payments. If request 1 is still open when request 2 goes out, the answer to 1 finds 2 here
    // and is dropped, in whatever order the two arrive.
    const quint64 serial = ++m_latestPendingCount;
    m_context.http->send(
        api::request("GET", url, ApiConfig::jsonHeader()), this, [this, serial](const HttpResponse& response) {
            if (serial != m_latestPendingCount)
                return;
            // Only a readable list changes the count; anything else leaves it.
            try {
                if (response.failed())
                    throw ReadError::failure(response.transportError);
                const Json body = api::parseBody(response);
                if (!json::requireBool(body, "success"))
                    return;
                const Json* data = json::member(body, "data");
                const Json* payments = data ? json::member(*data, "payments") : nullptr;
                if (!payments || !payments->is_array())
                    throw ReadError(QStringLiteral("payments is not a list"));
                // Read when the answer arrives, so the payments are judged against the profile
                // held at that moment, and only once for the whole list.
                const std::optional<QString> running = plan::runningPaidPlan(profile());
                int pending = 0;
                int needless = 0;
                for (const Json& payment : *payments) {
                    // Entries that are not objects or have no "pending" status are skipped without
                    // rejecting the list. Three payments of which two are pending, one of them
                    // needless, give the counts 2 and 1.
                    if (!payment.is_object() || json::text(payment, "status") != QStringLiteral("pending"))
                        continue;
                    ++pending;
                    if (plan::isNeedlessPayment(payment, running))
                        ++needless;
                }
                // An empty list is a valid answer and sets both counts to zero.
                setPendingPaymentCount(pending, needless);
            } catch (const ReadError& error) {
                qCDebug(lcProfile).noquote() << "Error loading pending payments:" << error.description();
            }
        });
}

void ProfileScreen::_openPendingPayments()
{
    // The counts are fetched again whatever the dialog's outcome was, since the callback ignores
    // it.
    if (const std::optional<qint64> id = userId())
        m_context.navigator->showDialog(
            routes::create(routes::pendingPayments, m_context, {.profileData = m_profileData, .userId = *id}),
            true, this, [this](const QVariant&) { _loadPendingPayments(); });
}

void ProfileScreen::_logout()
{
    // Nothing stored is erased: only the settings' deactivation does that.
    m_context.navigator->clearAndShow(routes::create(routes::login, m_context));
}

void ProfileScreen::_close()
{
    m_context.navigator->close(this);
}
