// Pure rules of the API layer: addresses, header sets, query encoding, body decoding and JSON reading.
#include "api/ApiConfig.h"
#include "api/BodyDecoding.h"
#include "api/Json.h"
#include "api/ReadError.h"
#include "api/Requests.h"

#include <QtTest>

class TestApiConventions : public QObject {
    Q_OBJECT
private slots:
    void originComesFromOptionThenEnvironmentThenDefault();
    void originMustBeHttps_data();
    void originMustBeHttps();
    void getHeadersIsExactlyThePair();
    void queryValuesArePercentEncodedInOrder();
    void noQueryMeansNoQuestionMark();
    void decodingFollowsTheCharsetRule_data();
    void decodingFollowsTheCharsetRule();
    void malformedBytesFailToDecode();
    void requestBodyKeepsKeyOrderAndNumberKinds();
    void readingKeepsKindsApart();
    void parseErrorCarriesTheParserText();
    void deeplyNestedInputDoesNotCrash();
};

void TestApiConventions::originComesFromOptionThenEnvironmentThenDefault()
{
    qunsetenv(ApiConfig::serverOriginVariable);
    QVERIFY(ApiConfig::configure({}).isEmpty());
    QCOMPARE(ApiConfig::serverOrigin(), QString::fromLatin1(ApiConfig::defaultServerOrigin));
    QCOMPARE(ApiConfig::apiBaseUrl(), QString::fromLatin1(ApiConfig::defaultServerOrigin) + "/api/mobile/api.php");
    QCOMPARE(ApiConfig::bitcoinAddress(), QString::fromLatin1(ApiConfig::defaultBitcoinAddress));

    qputenv(ApiConfig::serverOriginVariable, "https://env.example:8443");
    QVERIFY(ApiConfig::configure({}).isEmpty());
    QCOMPARE(ApiConfig::serverOrigin(), QStringLiteral("https://env.example:8443"));

    QVERIFY(ApiConfig::configure(QStringLiteral("https://option.example/")).isEmpty());
    QCOMPARE(ApiConfig::serverOrigin(), QStringLiteral("https://option.example"));
    QCOMPARE(ApiConfig::apiBaseUrl(), QStringLiteral("https://option.example/api/mobile/api.php"));
    qunsetenv(ApiConfig::serverOriginVariable);
}

void TestApiConventions::originMustBeHttps_data()
{
    QTest::addColumn<QString>("origin");
    QTest::newRow("plain http") << "http://example.org";
    QTest::newRow("no scheme") << "example.org";
    QTest::newRow("with a path") << "https://example.org/api";
    QTest::newRow("with credentials") << "https://user:pw@example.org";
    QTest::newRow("with a query") << "https://example.org?x=1";
}

void TestApiConventions::originMustBeHttps()
{
    QFETCH(QString, origin);
    ApiConfig::configure(QStringLiteral("https://kept.example"));
    QVERIFY(!ApiConfig::configure(origin).isEmpty());
    QCOMPARE(ApiConfig::serverOrigin(), QStringLiteral("https://kept.example"));
}

void TestApiConventions::getHeadersIsExactlyThePair()
{
    const HeaderList headers = ApiConfig::getHeaders(QStringLiteral("PHPSESSID=abc"));
    QCOMPARE(headers.size(), 2);
    QCOMPARE(headers[0], qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    QCOMPARE(headers[1], qMakePair(QByteArray("Cookie"), QByteArray("PHPSESSID=abc")));
}

void TestApiConventions::queryValuesArePercentEncodedInOrder()
{
    const QUrl url = api::url(QStringLiteral("https://h.example/api/mobile/api.php"), QStringLiteral("/notes/search"),
                              {{QStringLiteral("q"), QStringLiteral("iş & ev=1 #2")}, {QStringLiteral("archive"), QStringLiteral("true")}});
    QCOMPARE(url.toEncoded(), QByteArray("https://h.example/api/mobile/api.php/notes/search?q=i%C5%9F%20%26%20ev%3D1%20%232&archive=true"));
}

void TestApiConventions::noQueryMeansNoQuestionMark()
{
    const QUrl url = api::url(QStringLiteral("https://h.example/api/mobile/api.php"), QStringLiteral("/notes"),
                              {{QStringLiteral("page"), QStringLiteral("3")}});
    QCOMPARE(url.toEncoded(), QByteArray("https://h.example/api/mobile/api.php/notes?page=3"));
    QCOMPARE(api::url(QStringLiteral("https://h.example"), QStringLiteral("/a")).toEncoded(), QByteArray("https://h.example/a"));
}

void TestApiConventions::decodingFollowsTheCharsetRule_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    const QByteArray utf8 = QStringLiteral("Çağrı").toUtf8();
    QTest::newRow("json without charset is UTF-8") << QByteArray("application/json") << utf8 << QStringLiteral("Çağrı");
    QTest::newRow("json with parameters, no charset") << QByteArray("Application/JSON; q=1") << utf8 << QStringLiteral("Çağrı");
    QTest::newRow("explicit utf-8") << QByteArray("text/plain; charset=UTF-8") << utf8 << QStringLiteral("Çağrı");
    QTest::newRow("quoted charset") << QByteArray("text/plain; charset=\"utf-8\"") << utf8 << QStringLiteral("Çağrı");
    QTest::newRow("html without charset is Latin-1") << QByteArray("text/html") << utf8 << QString::fromLatin1(utf8);
    QTest::newRow("no content type is Latin-1") << QByteArray() << utf8 << QString::fromLatin1(utf8);
    QTest::newRow("unknown charset is Latin-1") << QByteArray("application/json; charset=x-klingon") << utf8 << QString::fromLatin1(utf8);
    QTest::newRow("explicit latin-1") << QByteArray("application/json; charset=iso-8859-1") << QByteArray("\xe7") << QStringLiteral("ç");
    QTest::newRow("utf-16le") << QByteArray("application/json; charset=utf-16le") << QByteArray("\x5f\x01", 2) << QStringLiteral("ş");
}

void TestApiConventions::decodingFollowsTheCharsetRule()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QCOMPARE(decodeBody(body, contentType), expected);
}

void TestApiConventions::malformedBytesFailToDecode()
{
    QVERIFY_THROWS_EXCEPTION(ReadError, decodeBody(QByteArray("{\"a\":\"\xff\xfe\"}"), "application/json"));
    QVERIFY_THROWS_EXCEPTION(ReadError, decodeUtf8(QByteArray("\xc3")));
    // The same bytes declared as Latin-1 are readable text.
    QCOMPARE(decodeBody(QByteArray("\xff"), "text/plain; charset=latin1"), QStringLiteral("ÿ"));
}

void TestApiConventions::requestBodyKeepsKeyOrderAndNumberKinds()
{
    Json body = Json::object();
    body["title"] = "Başlık";
    body["content"] = "a\"b";
    body["category_id"] = nullptr;
    body["tags"] = "x, y";
    body["is_pinned"] = false;
    body["count"] = 3;
    body["price"] = 2.5;
    QCOMPARE(json::serialise(body),
             QByteArray("{\"title\":\"Başlık\",\"content\":\"a\\\"b\",\"category_id\":null,\"tags\":\"x, y\","
                        "\"is_pinned\":false,\"count\":3,\"price\":2.5}"));
    const HttpRequest request = api::request("PUT", QUrl(QStringLiteral("https://h.example/x")), {}, body);
    QCOMPARE(request.body.value(), json::serialise(body));
    QVERIFY(!api::request("PUT", QUrl(QStringLiteral("https://h.example/x")), {}).body.has_value());
}

void TestApiConventions::readingKeepsKindsApart()
{
    const Json value = json::parse(QStringLiteral(R"({"b":true,"s":"true","i":1,"r":1.0,"n":null,"t":"metin"})"));
    QVERIFY(json::isTrue(value, "b"));
    QVERIFY(!json::isTrue(value, "s"));
    QVERIFY(!json::isTrue(value, "i"));
    QVERIFY(!json::isTrue(value, "missing"));
    QCOMPARE(json::integer(value, "i"), std::optional<qint64>(1));
    QCOMPARE(json::integer(value, "r"), std::nullopt);
    QCOMPARE(json::text(value, "t"), std::optional<QString>(QStringLiteral("metin")));
    QCOMPARE(json::text(value, "i"), std::nullopt);
    QCOMPARE(json::textOr(value, "n", QStringLiteral("yedek")), QStringLiteral("yedek"));
    QCOMPARE(json::textOr(value, "missing", QStringLiteral("yedek")), QStringLiteral("yedek"));
    QVERIFY_THROWS_EXCEPTION(ReadError, json::textOr(value, "i", {}));
    QVERIFY_THROWS_EXCEPTION(ReadError, json::requireBool(value, "s"));
    QVERIFY_THROWS_EXCEPTION(ReadError, json::requireBool(value, "missing"));
    QCOMPARE(json::boolOr(value, "missing", false), false);
    QVERIFY_THROWS_EXCEPTION(ReadError, json::boolOr(value, "s", false));
    // Reading members of a value that is no object gives nothing rather than failing.
    QCOMPARE(json::text(Json::array(), "t"), std::nullopt);
    QVERIFY(!json::isTrue(Json("text"), "b"));
}

void TestApiConventions::parseErrorCarriesTheParserText()
{
    try {
        json::parse(QStringLiteral("<html>"));
        QFAIL("no error");
    } catch (const ReadError& error) {
        QVERIFY2(error.description().contains(QLatin1String("parse error")), qPrintable(error.description()));
    }
    QVERIFY_THROWS_EXCEPTION(ReadError, json::parse(QStringLiteral(R"({"success":tr)")));
    QVERIFY_THROWS_EXCEPTION(ReadError, json::parse(QString()));
}

void TestApiConventions::deeplyNestedInputDoesNotCrash()
{
    const QString deep = QString(200000, QLatin1Char('[')) + QString(200000, QLatin1Char(']'));
    const Json value = json::parse(deep);
    QVERIFY(value.is_array());
}

QTEST_GUILESS_MAIN(TestApiConventions)
#include "tst_apiconventions.moc"
