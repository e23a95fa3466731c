// The account information: its rows from a full, a partial and a missing profile, and the value
// rules (status, membership type, dates, last login, price) as tables.
#include "TestContext.h"
#include "TestMain.h"
#include "app/Clock.h"
#include "base/DisplayLabels.h"
#include "model/PlanRecords.h"
#include "screens/profile/AccountInfoScreen.h"

#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_accountinfo {

namespace {

// Checks the Turkish texts of the account screen on two levels: the finished user and subscription
// rows of a screen built from a profile, and the static functions for single values, called
// directly. Expected results sit in tables whose JSON cells are plain text; value() parses a cell
// and pointer() hands it on, with null for a missing one. The label lookups and the feature texts
// of a plan are checked beside them. Relative times are measured against this one fixed moment,
// which init() also sets in the clock, because the screen is built without a time argument.
const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));

// A JSON value from its text; "-" for a missing one.
std::optional<Json> value(const QString& text)
{
    // The text "null" gives a present JSON null, not a missing value, so a table can test a key
    // sent as null apart from a key that is not there.
    return text == "-" ? std::nullopt : std::optional<Json>(json::parse(text));
}

// Turns a missing value into a null pointer, the form the screen's functions take. The pointer
// looks into the optional it was given. In pointer(value(x)) that optional is a temporary which
// lives until the end of the whole expression, so the call must stand inside the comparison; a
// pointer kept in a variable would dangle.
const Json* pointer(const std::optional<Json>& value)
{
    return value ? &*value : nullptr;
}

// Flattens the screen's rows to "label=value" texts, so that one list comparison covers labels,
// values, their order and their number. A row without one of the two keys gives an empty text on
// that side and so fails visibly.
QStringList rows(const QVariantList& list)
{
    QStringList texts;
    for (const QVariant& row : list)
        texts.append(row.toMap().value("label").toString() + "=" + row.toMap().value("value").toString());
    return texts;
}

} // namespace

// QtTest pairs each table with its test by name: it runs rowsOfAProfile_data() first, then
// rowsOfAProfile() once per row. Renaming one of the two breaks the pair.
class TestAccountInfo : public QObject {
    Q_OBJECT
private slots:
    // Runs before each table row, so every screen is built at the same moment. Without it "Son
    // Giriş=1 saat önce" would depend on the day the test runs.
    void init() { Clock::setNowForTesting(now); }
    // Runs after each row, a failed one too, so the fixed time does not stay set once a test is
    // over.
    void cleanup() { Clock::setNowForTesting({}); }
    void rowsOfAProfile_data();
    void rowsOfAProfile();
    void labelsOfTheServiceKeys_data();
    void labelsOfTheServiceKeys();
    void planFeaturesReadInTurkish();
    void userStatus_data();
    void userStatus();
    void subscriptionType_data();
    void subscriptionType();
    void dates_data();
    void dates();
    void lastLogin_data();
    void lastLogin();
    void price_data();
    void price();
};

void TestAccountInfo::rowsOfAProfile_data()
{
    QTest::addColumn<QString>("profile"); // "-": the profile could not be loaded
    QTest::addColumn<QStringList>("userRows");
    QTest::addColumn<QStringList>("subscriptionRows");
    // The user rows when there is no user object. They are still seven rows, not an empty list,
    // and the membership type is plain "Ücretsiz"; a user who is merely not premium reads
    // "Ücretsiz Üye" in the rows further down.
    const QStringList defaults{"Kullanıcı Adı=Belirtilmemiş",
                               "E-posta=Belirtilmemiş",
                               "Rol=Kullanıcı",
                               "Üyelik Tipi=Ücretsiz",
                               "Üyelik Tarihi=Belirtilmemiş",
                               "Son Giriş=Hiç giriş yapılmamış",
                               "Durum=Bilinmiyor"};
    QTest::newRow("failed load") << "-" << defaults << QStringList{};
    // A subscription sent as null counts as none: the subscription list is empty, unlike that of
    // an empty object below.
    QTest::newRow("no user, subscription null") << R"({"subscription":null})" << defaults << QStringList{};
    // Two values here are worked out: the last login at 10:59 is 61 minutes before the fixed
    // 12:00, so one full hour, and the start date 14 February 23:30 at -02:00 is already 01:30 UTC
    // on the 15th.
    QTest::newRow("full")
        << R"({"user":{"username":"ayşe","email":"a@b.c","role":"admin","created_at":"2024-03-07 10:15:00",
        "last_login_at":"2026-03-10 10:59:00","is_active":"1","is_premium":true,"subscription_type":"premium"},
        "subscription":{"plan_name":"Premium","status":"active","start_date":"2026-02-14T23:30:00-02:00","end_date":"2026-03-14",
        "price":49.9}})"
        << QStringList{"Kullanıcı Adı=ayşe",
                       "E-posta=a@b.c",
                       "Rol=Yönetici",
                       "Üyelik Tipi=Premium Üye",
                       "Üyelik Tarihi=7/3/2024",
                       "Son Giriş=1 saat önce",
                       "Durum=Aktif"}
        << QStringList{"Plan=Premium", "Durum=Aktif", "Başlangıç=15/2/2026", "Bitiş=14/3/2026",
                       "Fiyat=49.9 TL"};
    // The service's own English values read in Turkish.
    QTest::newRow("service words")
        << R"({"user":{"role":"user","is_active":1},"subscription":{"plan_name":"Free","status":"active","price":0}})"
        << QStringList{"Kullanıcı Adı=Belirtilmemiş",
                       "E-posta=Belirtilmemiş",
                       "Rol=Kullanıcı",
                       "Üyelik Tipi=Ücretsiz Üye",
                       "Üyelik Tarihi=Belirtilmemiş",
                       "Son Giriş=Hiç giriş yapılmamış",
                       "Durum=Aktif"}
        << QStringList{"Plan=Ücretsiz", "Durum=Aktif", "Başlangıç=Belirtilmemiş", "Bitiş=Belirtilmemiş",
                       "Fiyat=0 TL"};
    // An empty object is still a subscription, so all five rows appear with defaults. The missing
    // price reads "Ücretsiz", while the price of 0 in the row above reads "0 TL".
    QTest::newRow("empty subscription")
        << R"({"user":{"is_premium":false},"subscription":{}})"
        << QStringList{"Kullanıcı Adı=Belirtilmemiş",
                       "E-posta=Belirtilmemiş",
                       "Rol=Kullanıcı",
                       "Üyelik Tipi=Ücretsiz Üye",
                       "Üyelik Tarihi=Belirtilmemiş",
                       "Son Giriş=Hiç giriş yapılmamış",
                       "Durum=Bilinmiyor"}
        << QStringList{"Plan=Ücretsiz", "Durum=Aktif", "Başlangıç=Belirtilmemiş", "Bitiş=Belirtilmemiş",
                       "Fiyat=Ücretsiz"};
    // Values of an unexpected JSON kind must neither throw nor vanish. The number 7 is shown as
    // text, an object or a number in place of a date is an invalid date rather than an unspecified
    // one, and is_premium must be a real true, so 1 leaves the user free.
    QTest::newRow("other kinds")
        << R"({"user":{"username":7,"created_at":{"y":1},"last_login_at":12,"is_premium":1}})"
        << QStringList{"Kullanıcı Adı=7",          "E-posta=Belirtilmemiş",        "Rol=Kullanıcı",
                       "Üyelik Tipi=Ücretsiz Üye", "Üyelik Tarihi=Geçersiz tarih", "Son Giriş=Geçersiz tarih",
                       "Durum=Bilinmiyor"}
        << QStringList{};
}

// Builds the screen from the parsed profile, or from a null pointer for "-", and compares both row
// lists. The screen gets its own shared copy of the JSON, so it does not depend on the local
// optional.
void TestAccountInfo::rowsOfAProfile()
{
    QFETCH(QString, profile);
    QFETCH(QStringList, userRows);
    QFETCH(QStringList, subscriptionRows);
    TestContext t;
    const std::optional<Json> data = value(profile);
    AccountInfoScreen screen(t.context(), data ? std::make_shared<const Json>(*data) : nullptr);
    QCOMPARE(rows(screen.userRows()), userRows);
    QCOMPARE(rows(screen.subscriptionRows()), subscriptionRows);
    // Lets the event loop run for 50 ms, so that a request started late, from a timer or a queued
    // call, would be counted too. The screen must live on the profile it was given and ask the
    // service for nothing.
    QTest::qWait(50);
    QCOMPARE(t.service.requestCount(), 0);
}

// There are three outcomes. A missing or null flag is unknown; 1, "1" and true are active;
// whatever else the table holds is passive.
void TestAccountInfo::userStatus_data()
{
    QTest::addColumn<QString>("isActive");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing") << "-"
                             << "Bilinmiyor";
    QTest::newRow("null") << "null"
                          << "Bilinmiyor";
    QTest::newRow("1") << "1"
                       << "Aktif";
    QTest::newRow("text 1") << R"("1")"
                            << "Aktif";
    QTest::newRow("true") << "true"
                          << "Aktif";
    QTest::newRow("0") << "0"
                       << "Pasif";
    QTest::newRow("text 0") << R"("0")"
                            << "Pasif";
    QTest::newRow("false") << "false"
                           << "Pasif";
    // Not a truth test: a number other than 1 is passive even though it is not zero.
    QTest::newRow("2") << "2"
                       << "Pasif";
    QTest::newRow("other text") << R"("aktif")"
                                << "Pasif";
}

void TestAccountInfo::userStatus()
{
    QFETCH(QString, isActive);
    QFETCH(QString, expected);
    QCOMPARE(AccountInfoScreen::_getUserStatus(pointer(value(isActive))), expected);
}

// Two steps decide the text. Unless is_premium is a JSON true, the user is a free member whatever
// subscription_type says. After that "free" or no type still gives the free text, "premium" has
// its own text, and other types appear in capitals.
void TestAccountInfo::subscriptionType_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no user") << "-"
                             << "Ücretsiz";
    QTest::newRow("not premium") << R"({"subscription_type":"premium"})"
                                 << "Ücretsiz Üye";
    QTest::newRow("premium false") << R"({"is_premium":false,"subscription_type":"premium"})"
                                   << "Ücretsiz Üye";
    QTest::newRow("premium as number") << R"({"is_premium":1,"subscription_type":"premium"})"
                                       << "Ücretsiz Üye";
    QTest::newRow("type missing") << R"({"is_premium":true})"
                                  << "Ücretsiz Üye";
    QTest::newRow("free") << R"({"is_premium":true,"subscription_type":"free"})"
                          << "Ücretsiz Üye";
    QTest::newRow("premium") << R"({"is_premium":true,"subscription_type":"premium"})"
                             << "Premium Üye";
    // The known types match in lower case only. "Premium" therefore misses the "Premium Üye" text
    // and comes out as a capitalised unknown type, and "Free" does the same in the next row.
    QTest::newRow("capital P") << R"({"is_premium":true,"subscription_type":"Premium"})"
                               << "PREMIUM";
    QTest::newRow("Free capital") << R"({"is_premium":true,"subscription_type":"Free"})"
                                  << "FREE";
    // The dotted i becomes a plain I, whatever the system language is. Capitals made by Turkish
    // rules would give "PRO İŞLETME" and fail this row.
    QTest::newRow("dotted i without locale") << R"({"is_premium":true,"subscription_type":"pro işletme"})"
                                             << "PRO IŞLETME";
}

void TestAccountInfo::subscriptionType()
{
    QFETCH(QString, user);
    QFETCH(QString, expected);
    QCOMPARE(AccountInfoScreen::_getSubscriptionType(pointer(value(user))), expected);
}

// Separates no date (missing or null) from a date that cannot be read. Day and month are shown
// without leading zeros, so 2024-03-07 becomes 7/3/2024.
void TestAccountInfo::dates_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing") << "-"
                             << "Belirtilmemiş";
    QTest::newRow("null") << "null"
                          << "Belirtilmemiş";
    QTest::newRow("local date-time") << R"("2024-03-07 10:15:00")"
                                     << "7/3/2024";
    QTest::newRow("date only") << R"("2024-03-07")"
                               << "7/3/2024";
    // 23:30 at -02:00 is 01:30 UTC on the next day, so the 8th is expected, not the day as
    // written. The UTC row after it stays on the 31st one second before midnight.
    QTest::newRow("late at night with a zone") << R"("2024-03-07T23:30:00-02:00")"
                                               << "8/3/2024";
    QTest::newRow("UTC") << R"("2024-12-31T23:59:59Z")"
                         << "31/12/2024";
    QTest::newRow("unreadable") << R"("7 Mart 2024")"
                                << "Geçersiz tarih";
    // 30 February must be refused, not rolled over to 1 March.
    QTest::newRow("impossible") << R"("2024-02-30")"
                                << "Geçersiz tarih";
    // The digits would make a date as text, but a JSON number is not read as one.
    QTest::newRow("a number") << "20240307"
                              << "Geçersiz tarih";
}

void TestAccountInfo::dates()
{
    QFETCH(QString, date);
    QFETCH(QString, expected);
    QCOMPARE(AccountInfoScreen::_formatDate(pointer(value(date))), expected);
}

// Pins the borders between the units. Each unit is cut, not rounded: 3599 seconds are 59 minutes,
// and one minute short of a day is still 23 hours.
void TestAccountInfo::lastLogin_data()
{
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("expected");
    // Builds the JSON text of a time the given number of seconds before the fixed moment, with the
    // quotes that make it a JSON string. A negative number lies in the future. The text carries no
    // zone, since the fixed moment is in local time, so it has to be read back as local time.
    const auto ago = [](qint64 seconds) { return '"' + now.addSecs(-seconds).toString(Qt::ISODate) + '"'; };
    QTest::newRow("missing") << "-"
                             << "Hiç giriş yapılmamış";
    QTest::newRow("unreadable") << R"("dün")"
                                << "Geçersiz tarih";
    QTest::newRow("59 seconds") << ago(59) << "Az önce";
    QTest::newRow("60 seconds") << ago(60) << "1 dakika önce";
    QTest::newRow("59 minutes 59 seconds") << ago(3599) << "59 dakika önce";
    QTest::newRow("61 minutes") << ago(61 * 60) << "1 saat önce";
    QTest::newRow("23 hours 59 minutes") << ago(24 * 3600 - 60) << "23 saat önce";
    QTest::newRow("25 hours") << ago(25 * 3600) << "1 gün önce";
    // Days are the largest unit; there is no step to months or years.
    QTest::newRow("400 days") << ago(400 * 24 * 3600) << "400 gün önce";
    // Two hours ahead, as with a server clock that runs fast, reads "just now" instead of a
    // negative count.
    QTest::newRow("in the future") << ago(-7200) << "Az önce";
}

void TestAccountInfo::lastLogin()
{
    QFETCH(QString, at);
    QFETCH(QString, expected);
    // The moment is passed in here, so this test does not rest on the clock that init() sets.
    QCOMPARE(AccountInfoScreen::_formatDateTime(pointer(value(at)), now), expected);
}

// No price at all means free, but a price of 0 is a price and keeps its currency. Numbers appear
// in their shortest plain form, followed by TL.
void TestAccountInfo::price_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing") << "-"
                             << "Ücretsiz";
    QTest::newRow("0") << "0"
                       << "0 TL";
    QTest::newRow("whole") << "49"
                           << "49 TL";
    QTest::newRow("whole real") << "100.0"
                                << "100 TL";
    QTest::newRow("fraction") << "49.9"
                              << "49.9 TL";
    QTest::newRow("shortest form") << "0.1"
                                   << "0.1 TL";
    // A large whole number must not switch to an exponent such as 1e+05.
    QTest::newRow("large whole real") << "100000.0"
                                      << "100000 TL";
    // This needs nine significant digits; the six that QString::number gives by default would turn
    // it into 1.23457e+06.
    QTest::newRow("large fraction") << "1234567.25"
                                    << "1234567.25 TL";
    // Text is not parsed as a number, so its comma and its trailing zero stay.
    QTest::newRow("text as it stands") << R"("49,90")"
                                       << "49,90 TL";
}

void TestAccountInfo::price()
{
    QFETCH(QString, price);
    QFETCH(QString, expected);
    QCOMPARE(AccountInfoScreen::priceText(pointer(value(price))), expected);
}

// One table serves four lookups; the kind column picks which. Keys without a label come back
// unchanged, so a new service key still shows something.
void TestAccountInfo::labelsOfTheServiceKeys_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");

    QTest::newRow("feature tags") << "feature"
                                  << "tags"
                                  << "Etiketleme";
    QTest::newRow("feature file_attachments") << "feature"
                                              << "file_attachments"
                                              << "Dosya ekleme";
    QTest::newRow("feature ai_assistant") << "feature"
                                          << "ai_assistant"
                                          << "Yapay zeka asistanı";
    QTest::newRow("feature unlimited_notes") << "feature"
                                             << "unlimited_notes"
                                             << "Sınırsız not";
    QTest::newRow("feature unlimited_storage") << "feature"
                                               << "unlimited_storage"
                                               << "Sınırsız depolama";
    QTest::newRow("unknown feature as it came") << "feature"
                                                << "offline_sync"
                                                << "offline_sync";
    QTest::newRow("feature keys are exact") << "feature"
                                            << "Tags"
                                            << "Tags";
    QTest::newRow("role user") << "role"
                               << "user"
                               << "Kullanıcı";
    QTest::newRow("role admin") << "role"
                                << "admin"
                                << "Yönetici";
    QTest::newRow("unknown role as it came") << "role"
                                             << "moderatör"
                                             << "moderatör";
    QTest::newRow("status active") << "status"
                                   << "active"
                                   << "Aktif";
    QTest::newRow("status expired") << "status"
                                    << "expired"
                                    << "Süresi dolmuş";
    QTest::newRow("status pending") << "status"
                                    << "pending"
                                    << "Beklemede";
    QTest::newRow("unknown status as it came") << "status"
                                               << "trialing"
                                               << "trialing";
    // Both spellings of the free plan are translated, unlike the feature keys, where "Tags" does
    // not match "tags".
    QTest::newRow("plan Free") << "plan"
                               << "Free"
                               << "Ücretsiz";
    QTest::newRow("plan free") << "plan"
                               << "free"
                               << "Ücretsiz";
    QTest::newRow("other plan names are their own") << "plan"
                                                    << "Pro İşletme"
                                                    << "Pro İşletme";
    QTest::newRow("empty stays empty") << "status"
                                       << ""
                                       << "";
}

void TestAccountInfo::labelsOfTheServiceKeys()
{
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(QString, label);
    // A kind other than the first three goes to planName, so a misspelt kind in the table would be
    // tested as a plan name.
    const QString shown = kind == QLatin1String("feature")  ? labels::feature(key)
                          : kind == QLatin1String("role")   ? labels::role(key)
                          : kind == QLatin1String("status") ? labels::status(key)
                                                            : labels::planName(key);
    QCOMPARE(shown, label);
}

// The plan cards show the service's feature keys in Turkish.
void TestAccountInfo::planFeaturesReadInTurkish()
{
    // The texts keep the order of the features array, and the unknown last key stays in the list
    // as it came instead of being dropped.
    QCOMPARE(plans::featureTexts(
                 json::parse(R"({"features":["tags","file_attachments","ai_assistant","yeni_özellik"]})")),
             QStringList({"Etiketleme", "Dosya ekleme", "Yapay zeka asistanı", "yeni_özellik"}));
}

} // namespace tst_accountinfo

// The macro stands outside the namespace, so it needs the qualified class name. The .moc include
// after it is required because a Q_OBJECT class is declared in this .cpp and moc's output must see
// that declaration.
VELMOR_TEST_MAIN(tst_accountinfo::TestAccountInfo)
#include "tst_accountinfo.moc"
