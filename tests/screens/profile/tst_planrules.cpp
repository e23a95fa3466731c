// The plan rules over the profile data: limits, features, plan kind, expiry, remaining time and
// usage, each by itself and with the defaults of a missing profile or key.
#include "TestMain.h"
#include "base/Palette.h"
#include "model/PlanRules.h"

#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_planrules {

namespace {

// 10 March 2026, 12:00 local time.
const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));

// Writes the moment the given number of seconds from the fixed one; endIn(-1) is "2026-03-10
// 11:59:59". The text has no zone and must be read as local time, like the fixed moment itself, or
// the borders tested below would shift by the zone's offset.
QString endIn(qint64 seconds)
{
    return now.addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// What a rule answers, as text, so that one table holds every rule.
QString evaluate(const QString& rule, const Json* profile, const QString& argument)
{
    if (rule == "notesLimit")
        return QString::number(plan::notesLimit(profile));
    if (rule == "storageLimit")
        return QString::number(plan::storageLimit(profile));
    // The only rule that uses the argument, as the feature key to look for.
    if (rule == "hasFeature")
        return plan::hasFeature(profile, argument) ? "yes" : "no";
    if (rule == "unlimitedNotes")
        return plan::hasUnlimitedNotes(profile) ? "yes" : "no";
    if (rule == "unlimitedStorage")
        return plan::hasUnlimitedStorage(profile) ? "yes" : "no";
    if (rule == "free")
        return plan::isFreePlan(profile) ? "yes" : "no";
    if (rule == "pro")
        return plan::isProPlan(profile) ? "yes" : "no";
    // Rules that depend on time get the fixed moment as a parameter, so no clock has to be set or
    // reset around the tests.
    if (rule == "premium")
        return plan::isPremiumPlan(profile, now) ? "yes" : "no";
    if (rule == "expired")
        return plan::isPlanExpired(profile, now) ? "yes" : "no";
    if (rule == "remaining")
        return plan::remainingTime(profile, now);
    if (rule == "notesLine")
        return plan::notesUsageText(profile);
    if (rule == "storageLine")
        return plan::storageUsageText(profile);
    if (rule == "action") {
        // There is no default branch, so the compiler can warn when an action is added without a
        // text here. An unmatched value falls through to the last return.
        switch (plan::planAction(profile, now)) {
        case plan::Action::ProBox:
            return "pro box";
        case plan::Action::RenewPremium:
            return "renew";
        case plan::Action::PremiumBox:
            return "premium box";
        case plan::Action::Upgrade:
            return "upgrade";
        }
    }
    // A misspelt rule name in the table ends here and fails its row, because no row expects this
    // text.
    return "unknown rule";
}

} // namespace

// Each test calls plain functions with values from its own row, so nothing is shared between rows
// and there is no setup.
class TestPlanRules : public QObject {
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void usage_data();
    void usage();
    void pendingPaymentsText_data();
    void pendingPaymentsText();
};

// The second number says how many of the pending payments are for a plan that already runs. None
// gives the plain sentence, all of them give the ending after the colon, in the singular for one
// payment and the plural for more, and only some, such as 2 of 3, gives the count in brackets.
void TestPlanRules::pendingPaymentsText_data()
{
    QTest::addColumn<int>("pending");
    QTest::addColumn<int>("needless");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << 1 << 0 << "1 ödemeniz onay bekliyor";
    QTest::newRow("two") << 2 << 0 << "2 ödemeniz onay bekliyor";
    QTest::newRow("the one runs")
        << 1 << 1 << "1 ödemeniz onay bekliyor: planınız zaten etkin, bu ödeme artık gerekmiyor";
    QTest::newRow("both run")
        << 2 << 2 << "2 ödemeniz onay bekliyor: planınız zaten etkin, bu ödemeler artık gerekmiyor";
    QTest::newRow("some run")
        << 3 << 2 << "3 ödemeniz onay bekliyor (2 tanesi zaten etkin olan planınız için, artık gerekmiyor)";
}

void TestPlanRules::pendingPaymentsText()
{
    QFETCH(int, pending);
    QFETCH(int, needless);
    QFETCH(QString, text);
    QCOMPARE(plan::pendingPaymentsText(pending, needless), text);
}

// Holds every rule of evaluate() in one table. Most rows isolate one default or one border, so a
// failing row name points at the rule that changed.
void TestPlanRules::rules_data()
{
    QTest::addColumn<QString>("profile"); // empty: no profile loaded
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");

    // Adds one row. The expected text comes before the argument so that the argument can have a
    // default, but the values must be streamed in the order of the columns above, argument first.
    const auto row = [](const char* name, const QString& profile, const char* rule, const QString& expected,
                        const char* argument = "") {
        QTest::newRow(name) << profile << QString(rule) << QString(argument) << expected;
    };
    // Builds a profile with a plan, a subscription type and an end date. The plan is inserted as
    // raw JSON, so pass an object such as {"name":"Gold"}; the other two are put inside quotes.
    // One arg() call with three values fills all places in a single pass, so a percent sign in a
    // value is not replaced again.
    const auto withEnd = [](const char* plan, const char* type, const QString& end) {
        return QStringLiteral(R"({"plan":%1,"user":{"subscription_type":"%2","subscription_end_date":"%3"}})")
            .arg(QString::fromUtf8(plan), QString::fromUtf8(type), end);
    };

    // Limits and features, with their defaults.
    row("no profile: notes limit", "", "notesLimit", "50");
    row("no profile: storage limit", "", "storageLimit", "50");
    row("missing max_notes", R"({"plan":{}})", "notesLimit", "50");
    row("max_notes as sent", R"({"plan":{"max_notes":500}})", "notesLimit", "500");
    // A number sent as text is not converted; the default of 50 applies, as it does when the whole
    // plan is not an object.
    row("max_notes of another kind", R"({"plan":{"max_notes":"500"}})", "notesLimit", "50");
    row("plan of another kind", R"({"plan":"premium"})", "notesLimit", "50");
    row("max_storage_mb as sent", R"({"plan":{"max_storage_mb":1024}})", "storageLimit", "1024");
    row("no profile: no feature", "", "hasFeature", "no", "tags");
    row("feature listed", R"({"plan":{"features":["tags","file_attachments"]}})", "hasFeature", "yes",
        "file_attachments");
    row("feature match is case-sensitive", R"({"plan":{"features":["Tags"]}})", "hasFeature", "no", "tags");
    row("features not a list", R"({"plan":{"features":"tags"}})", "hasFeature", "no", "tags");
    row("unlimited notes by feature", R"({"plan":{"features":["unlimited_notes"],"max_notes":100}})",
        "unlimitedNotes", "yes");
    // Special numbers do not mean unlimited: a storage limit of -1 still answers no. In this table
    // the unlimited answers come from the feature keys.
    row("a limit of 0 is not unlimited", R"({"plan":{"max_notes":0,"max_storage_mb":-1}})",
        "unlimitedStorage", "no");

    // Usage lines.
    row("no profile: notes line", "", "notesLine", "0 / 50");
    row("no profile: storage line", "", "storageLine", "0.0 MB / 50 MB");
    row("notes against the default limit", R"({"statistics":{"total_notes":12},"plan":{}})", "notesLine",
        "12 / 50");
    // The feature wins over max_notes, and the line then drops both the count of 12 and the limit
    // of 100.
    row("unlimited notes",
        R"({"statistics":{"total_notes":12},"plan":{"features":["unlimited_notes"],"max_notes":100}})",
        "notesLine", "Sınırsız not");
    // A limit of 0 that was really sent is kept; the default of 50 is only for a missing or
    // unusable one. Used storage has one decimal, the limit none.
    row("storage against a limit of 0", R"({"plan":{"max_storage_mb":0,"storage_used_mb":3}})", "storageLine",
        "3.0 MB / 0 MB");
    row("storage with one decimal", R"({"plan":{"max_storage_mb":100,"storage_used_mb":12.5}})",
        "storageLine", "12.5 MB / 100 MB");
    row("unlimited storage", R"({"plan":{"features":["unlimited_storage"],"storage_used_mb":12.5}})",
        "storageLine", "12.5 MB / Sınırsız");
    row("used storage of another kind", R"({"plan":{"storage_used_mb":"12"}})", "storageLine",
        "0.0 MB / 50 MB");

    // Plan kind.
    row("free badge in capitals", R"({"plan":{"name":"FREE"}})", "free", "yes");
    // Without a name the plan counts as free, so a badge always has a kind to show.
    row("no plan name counts as free", R"({"plan":{}})", "free", "yes");
    row("named plan is not free", R"({"plan":{"name":"Premium"}})", "free", "no");
    row("no profile is not pro", "", "pro", "no");
    // The name alone makes it pro, although the subscription type says premium.
    row("Pro İşletme is pro", R"({"plan":{"name":"Pro İşletme"},"user":{"subscription_type":"premium"}})",
        "pro", "yes");
    row("business name is pro", R"({"plan":{"name":"Business"}})", "pro", "yes");
    // The type matches without regard to case and with more text after it, so "PRO_yearly" is
    // enough even under an unrelated plan name.
    row("pro subscription type", R"({"plan":{"name":"Gold"},"user":{"subscription_type":"PRO_yearly"}})",
        "pro", "yes");
    row("premium name is not pro", R"({"plan":{"name":"Premium"}})", "pro", "no");
    row("no profile is not premium", "", "premium", "no");
    // The two kinds exclude each other: pro is decided first, and a premium type does not add to
    // it.
    row("pro wins over premium", R"({"plan":{"name":"Pro İşletme","type":"premium"}})", "premium", "no");
    row("premium by name", R"({"plan":{"name":"Premium Aylık"}})", "premium", "yes");
    row("premium by type", R"({"plan":{"name":"Gold","type":"PREMIUM"}})", "premium", "yes");
    // A premium subscription type counts only while its end date lies ahead. The plan's own name
    // or type, in the two rows above, makes it premium without any end date. An unreadable end
    // date counts like a past one.
    row("premium subscription still running", withEnd(R"({"name":"Gold"})", "premium", endIn(3600)),
        "premium", "yes");
    row("premium subscription ended", withEnd(R"({"name":"Gold"})", "premium", endIn(-1)), "premium", "no");
    row("premium subscription without a readable end", withEnd(R"({"name":"Gold"})", "premium", "yarın"),
        "premium", "no");

    // Expiry and remaining time.
    row("no profile is expired", "", "expired", "yes");
    row("no end date is expired", R"({"user":{}})", "expired", "yes");
    // The date itself lies ahead, but this day-first form is not read, and an end that cannot be
    // read counts as expired.
    row("unreadable end date is expired", R"({"user":{"subscription_end_date":"31/12/2026"}})", "expired",
        "yes");
    row("end date ahead", withEnd("{}", "premium", endIn(60)), "expired", "no");
    row("end date one second ago", withEnd("{}", "premium", endIn(-1)), "expired", "yes");
    // The expected answer is worked out because the fixed moment is local. On a machine at UTC,
    // 12:00 is past 11:30 UTC, so "yes"; at UTC+3 it is only 09:00 UTC, so "no".
    row("end date in another zone", R"({"user":{"subscription_end_date":"2026-03-10T11:30:00Z"}})", "expired",
        now.toUTC() > QDateTime(QDate(2026, 3, 10), QTime(11, 30), QTimeZone::utc()) ? "yes" : "no");
    // With no usable end date the text is empty. "Süresi dolmuş" is kept for an end that is known
    // and past.
    row("no profile: no remaining time", "", "remaining", "");
    row("unreadable end: no remaining time", R"({"user":{"subscription_end_date":12}})", "remaining", "");
    // Hours and days are cut, not rounded, so 40 minutes are 0 hours and, further down, 92 hours
    // are 3 days.
    row("40 minutes left", withEnd("{}", "premium", endIn(40 * 60)), "remaining", "0 saat kaldı");
    row("5 hours 59 minutes left", withEnd("{}", "premium", endIn(5 * 3600 + 59 * 60)), "remaining",
        "5 saat kaldı");
    row("23 hours 59 minutes left", withEnd("{}", "premium", endIn(23 * 3600 + 59 * 60)), "remaining",
        "23 saat kaldı");
    // The text changes from hours to days at exactly 24 hours.
    row("exactly one day left", withEnd("{}", "premium", endIn(24 * 3600)), "remaining", "1 gün kaldı");
    row("25 hours left", withEnd("{}", "premium", endIn(25 * 3600)), "remaining", "1 gün kaldı");
    row("3 days 20 hours left", withEnd("{}", "premium", endIn(92 * 3600)), "remaining", "3 gün kaldı");
    // The end moment itself is not yet over; one second later, in the next row, it is.
    row("ending this very moment", withEnd("{}", "premium", endIn(0)), "remaining", "0 saat kaldı");
    row("one second past the end", withEnd("{}", "premium", endIn(-1)), "remaining", "Süresi dolmuş");

    // The plan action area.
    row("pro box", R"({"plan":{"name":"Pro İşletme"},"user":{"subscription_type":"premium"}})", "action",
        "pro box");
    // Renewing is offered when the plan is premium by its own name and the end has passed. The pro
    // row above has no end date, which counts as expired, and still gets its box, so pro is
    // decided before expiry.
    row("expired premium renews", withEnd(R"({"name":"Premium"})", "premium", endIn(-3600)), "action",
        "renew");
    row("running premium", withEnd(R"({"name":"Premium"})", "premium", endIn(3600)), "action", "premium box");
    // Here only the subscription type made the plan premium. Once it has ended the plan is no
    // longer premium, so there is nothing to renew and the upgrade is offered.
    row("premium type only, ended: upgrade", withEnd(R"({"name":"Gold"})", "premium", endIn(-3600)), "action",
        "upgrade");
    row("free plan upgrades", R"({"plan":{"name":"free"}})", "action", "upgrade");
    row("no profile upgrades", "", "action", "upgrade");
}

void TestPlanRules::rules()
{
    QFETCH(QString, profile);
    QFETCH(QString, rule);
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    // An empty cell means no profile and becomes a null pointer below. The parsed JSON stays in
    // this local for the whole comparison, as the rules only get a pointer to it.
    const std::optional<Json> data =
        profile.isEmpty() ? std::nullopt : std::optional<Json>(json::parse(profile));
    QCOMPARE(evaluate(rule, data ? &*data : nullptr, argument), expected);
}

// The colours change at 70 and at 90 percent, and each border is tested from both sides.
void TestPlanRules::usage_data()
{
    QTest::addColumn<double>("used");
    QTest::addColumn<double>("limit");
    QTest::addColumn<int>("percentage");
    QTest::addColumn<QColor>("color");

    QTest::newRow("45 of 50") << 45.0 << 50.0 << 90 << palette::error;
    QTest::newRow("35 of 50") << 35.0 << 50.0 << 70 << palette::warning;
    QTest::newRow("34 of 50") << 34.0 << 50.0 << 68 << palette::success;
    QTest::newRow("69 of 100") << 69.0 << 100.0 << 69 << palette::success;
    QTest::newRow("70 of 100") << 70.0 << 100.0 << 70 << palette::warning;
    QTest::newRow("89 of 100") << 89.0 << 100.0 << 89 << palette::warning;
    QTest::newRow("90 of 100") << 90.0 << 100.0 << 90 << palette::error;
    // 448 of 500 is 89.6 percent. The colour follows the rounded 90, so it is already the error
    // colour; judged by the raw share it would still be the warning one.
    QTest::newRow("448 of 500 rounds up to 90") << 448.0 << 500.0 << 90 << palette::error;
    QTest::newRow("69.5 rounds half away from zero") << 69.5 << 100.0 << 70 << palette::warning;
    QTest::newRow("69.49 stays green") << 69.49 << 100.0 << 69 << palette::success;
    // The percentage is held between 0 and 100: 120 of 100 gives 100, and a negative use, in the
    // last row, gives 0.
    QTest::newRow("120 of 100 is full") << 120.0 << 100.0 << 100 << palette::error;
    // A limit of 0 or below has no share to work out, so it gives 0 percent and the success colour
    // instead of a division by zero.
    QTest::newRow("limit 0") << 3.0 << 0.0 << 0 << palette::success;
    QTest::newRow("negative limit") << 3.0 << -5.0 << 0 << palette::success;
    QTest::newRow("negative use") << -3.0 << 50.0 << 0 << palette::success;
}

void TestPlanRules::usage()
{
    QFETCH(double, used);
    QFETCH(double, limit);
    QFETCH(int, percentage);
    QFETCH(QColor, color);
    // Both functions get the same raw numbers, so the test also holds the bar's length and its
    // colour to the same rounding.
    QCOMPARE(plan::calculatePercentage(used, limit), percentage);
    QCOMPARE(plan::progressColor(used, limit), color);
}

} // namespace tst_planrules

// QColor is a plain value that works without a GUI application, so the colour checks need no
// window system.
VELMOR_TEST_GUILESS_MAIN(tst_planrules::TestPlanRules)
#include "tst_planrules.moc"
