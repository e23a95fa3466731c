// Pure rules of the API layer: addresses, header sets, query encoding, body decoding and JSON reading.
#include "TestMain.h"
#include "api/ApiConfig.h"
#include "api/BodyDecoding.h"
#include "api/Json.h"
#include "api/ReadError.h"
#include "api/Requests.h"
#include "base/Logging.h"

#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_apiconventions {

// Qt Test runs the private slots as tests; a slot ending in _data fills a table first, and the
// test of the same name then runs once for each row. ApiConfig keeps its settings between tests,
// so a test that depends on them configures its own starting point.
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
    void failureShowsTransportTextOrThatTheAnswerWasUnreadable_data();
    void failureShowsTransportTextOrThatTheAnswerWasUnreadable();
    void parseErrorsNeverQuoteTheInput_data();
    void parseErrorsNeverQuoteTheInput();
    void nestingIsBounded_data();
    void nestingIsBounded();
    void deeplyNestedInputDoesNotCrash();
    void boundedTextOfAnyValue_data();
    void boundedTextOfAnyValue();
    void boundedTextOfAValueBuiltDeep();
};

void TestApiConventions::originComesFromOptionThenEnvironmentThenDefault()
{
    // A variable set in the shell that starts the tests would win over the default and fail the
    // first comparison.
    qunsetenv(ApiConfig::serverOriginVariable);
    // configure answers with an empty text when it accepted its input; a refusal gives a text, as
    // originMustBeHttps checks.
    QVERIFY(ApiConfig::configure({}).isEmpty());
    QCOMPARE(ApiConfig::serverOrigin(), QString::fromLatin1(ApiConfig::defaultServerOrigin));
    QCOMPARE(ApiConfig::apiBaseUrl(), QString::fromLatin1(ApiConfig::defaultServerOrigin) + "/api/mobile/api.php");
    // No receiving address is built in.
    qunsetenv(ApiConfig::bitcoinAddressVariable);
    QVERIFY(ApiConfig::configure({}).isEmpty());
    QVERIFY(ApiConfig::bitcoinAddress().isEmpty());
    qputenv(ApiConfig::bitcoinAddressVariable, "tb1qenvironment");
    QVERIFY(ApiConfig::configure({}).isEmpty());
    QCOMPARE(ApiConfig::bitcoinAddress(), QStringLiteral("tb1qenvironment"));
    // The variable is still set here, so this shows that the option wins over it and not merely
    // that an option is read.
    QVERIFY(ApiConfig::configure({}, QStringLiteral("tb1qoption")).isEmpty());
    QCOMPARE(ApiConfig::bitcoinAddress(), QStringLiteral("tb1qoption"));
    qunsetenv(ApiConfig::bitcoinAddressVariable);

    // The port has to survive, as it is part of the origin.
    qputenv(ApiConfig::serverOriginVariable, "https://env.example:8443");
    QVERIFY(ApiConfig::configure({}).isEmpty());
    QCOMPARE(ApiConfig::serverOrigin(), QStringLiteral("https://env.example:8443"));

    // The slash at the end has to go: the API path is appended with a slash of its own, and
    // keeping both would give "example//api". The environment still names the other host, so the
    // option has to win again.
    QVERIFY(ApiConfig::configure(QStringLiteral("https://option.example/")).isEmpty());
    QCOMPARE(ApiConfig::serverOrigin(), QStringLiteral("https://option.example"));
    QCOMPARE(ApiConfig::apiBaseUrl(), QStringLiteral("https://option.example/api/mobile/api.php"));
    // The variable belongs to the whole process and would reach whatever runs after this test.
    qunsetenv(ApiConfig::serverOriginVariable);
}

void TestApiConventions::originMustBeHttps_data()
{
    // The rows after the first two use https and differ from an accepted origin by a single extra
    // part, so a check of the scheme alone would not pass them all.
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
    // An origin known to be accepted goes in first, so that the comparison at the end can tell a
    // refused value that changed nothing from one that was stored or that reset the setting.
    ApiConfig::configure(QStringLiteral("https://kept.example"));
    QVERIFY(!ApiConfig::configure(origin).isEmpty());
    QCOMPARE(ApiConfig::serverOrigin(), QStringLiteral("https://kept.example"));
}

void TestApiConventions::getHeadersIsExactlyThePair()
{
    const HeaderList headers = ApiConfig::getHeaders(QStringLiteral("PHPSESSID=abc"));
    // Checking the count as well as both pairs makes an additional header fail the test; the pairs
    // are also compared by position, so their order is fixed.
    QCOMPARE(headers.size(), 2);
    QCOMPARE(headers[0], qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    QCOMPARE(headers[1], qMakePair(QByteArray("Cookie"), QByteArray("PHPSESSID=abc")));
}

void TestApiConventions::queryValuesArePercentEncodedInOrder()
{
    const QUrl url = api::url(QStringLiteral("https://h.example/api/mobile/api.php"), QStringLiteral("/notes/search"),
                              {{QStringLiteral("q"), QStringLiteral("iş & ev=1 #2")}, {QStringLiteral("archive"), QStringLiteral("true")}});
    // The space, &, = and # in the value become %20, %26, %3D and %23: left as they are, & would
    // begin another pair and # would end the query. The letter ş is encoded from its two UTF-8
    // bytes, C5 9F, and q stays before archive as given.
    QCOMPARE(url.toEncoded(), QByteArray("https://h.example/api/mobile/api.php/notes/search?q=i%C5%9F%20%26%20ev%3D1%20%232&archive=true"));
}

void TestApiConventions::noQueryMeansNoQuestionMark()
{
    const QUrl url = api::url(QStringLiteral("https://h.example/api/mobile/api.php"), QStringLiteral("/notes"),
                              {{QStringLiteral("page"), QStringLiteral("3")}});
    QCOMPARE(url.toEncoded(), QByteArray("https://h.example/api/mobile/api.php/notes?page=3"));
    // With no pairs at all, not even a bare question mark may be left at the end.
    QCOMPARE(api::url(QStringLiteral("https://h.example"), QStringLiteral("/a")).toEncoded(), QByteArray("https://h.example/a"));
}

void TestApiConventions::decodingFollowsTheCharsetRule_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    // Five characters in eight bytes: Ç, ğ and ı take two each. Read as Latin-1 the same bytes
    // give eight characters, so a row tells clearly which of the two rules was applied.
    const QByteArray utf8 = QStringLiteral("Çağrı").toUtf8();
    QTest::newRow("json without charset is UTF-8") << QByteArray("application/json") << utf8 << QStringLiteral("Çağrı");
    // The media type is matched in any letter case, and a parameter other than charset does not
    // count as one.
    QTest::newRow("json with parameters, no charset") << QByteArray("Application/JSON; q=1") << utf8 << QStringLiteral("Çağrı");
    QTest::newRow("explicit utf-8") << QByteArray("text/plain; charset=UTF-8") << utf8 << QStringLiteral("Çağrı");
    QTest::newRow("quoted charset") << QByteArray("text/plain; charset=\"utf-8\"") << utf8 << QStringLiteral("Çağrı");
    // The garbled text is the expected result: without a charset, only JSON is read as UTF-8.
    QTest::newRow("html without charset is Latin-1") << QByteArray("text/html") << utf8 << QString::fromLatin1(utf8);
    QTest::newRow("no content type is Latin-1") << QByteArray() << utf8 << QString::fromLatin1(utf8);
    // A charset that is named but unknown leads to Latin-1 even for JSON; the UTF-8 default holds
    // only where none is named.
    QTest::newRow("unknown charset is Latin-1") << QByteArray("application/json; charset=x-klingon") << utf8 << QString::fromLatin1(utf8);
    QTest::newRow("explicit latin-1") << QByteArray("application/json; charset=iso-8859-1") << QByteArray("\xe7") << QStringLiteral("ç");
    // The letter ş is U+015F, and little-endian order puts the low byte 5F before the 01.
    QTest::newRow("utf-16le") << QByteArray("application/json; charset=utf-16le") << QByteArray("\x5f\x01", 2) << QStringLiteral("ş");

    // Any charset the converter knows, by name or alias, quoted or not, in any letter case.
    const QByteArray turkish("\xdeifre yanl\xfd\xfe"); // ISO-8859-9 and windows-1254 agree here
    const QString wrongPassword = QStringLiteral("Şifre yanlış");
    QTest::newRow("ISO-8859-9") << QByteArray("application/json; charset=ISO-8859-9") << turkish
                                << wrongPassword;
    QTest::newRow("iso-8859-9") << QByteArray("application/json; charset=iso-8859-9") << turkish
                                << wrongPassword;
    QTest::newRow("quoted iso-8859-9")
        << QByteArray("application/json; charset=\"iso-8859-9\"") << turkish << wrongPassword;
    // Spaces inside the quotes have to be trimmed before the name is looked up.
    QTest::newRow("quoted with spaces")
        << QByteArray("text/html;charset=\" ISO-8859-9 \"") << turkish << wrongPassword;
    QTest::newRow("windows-1254") << QByteArray("application/json; charset=windows-1254") << turkish
                                  << wrongPassword;
    // The parameter's own name is written with a capital here, besides the charset in capitals.
    QTest::newRow("WINDOWS-1254") << QByteArray("text/plain; Charset=WINDOWS-1254") << turkish
                                  << wrongPassword;
    QTest::newRow("alias cp1254") << QByteArray("text/plain; charset=cp1254") << turkish << wrongPassword;
    QTest::newRow("alias latin5") << QByteArray("text/plain; charset=Latin5") << turkish << wrongPassword;
    // The colon and the year are part of the alias and must not be cut off when the header is
    // taken apart.
    QTest::newRow("alias iso_8859-9:1989")
        << QByteArray("text/plain; charset=iso_8859-9:1989") << turkish << wrongPassword;
    // The same words in other bytes: this charset has Ş at 9E, ı at 8D and ş at 9F, so a converter
    // for ISO-8859-9 would not pass this row.
    QTest::newRow("IBM857") << QByteArray("text/plain; charset=ibm857") << QByteArray("\x9eifre yanl\x8d\x9f")
                            << wrongPassword;
    QTest::newRow("UTF8 alias") << QByteArray("text/plain; charset=UTF8") << wrongPassword.toUtf8()
                                << wrongPassword;
    QTest::newRow("quoted UTF-8") << QByteArray("text/plain; charset=\"UTF-8\"") << wrongPassword.toUtf8()
                                  << wrongPassword;
    QTest::newRow("koi8-r") << QByteArray("text/plain; charset=koi8-r")
                            << QByteArray("\xf0\xd2\xc9\xd7\xc5\xd4") << QStringLiteral("Привет");
    // Two bytes make one character, and the last of them, 7B, is an opening brace in ASCII. JSON
    // parsing therefore has to work on the decoded text and not on the raw bytes.
    QTest::newRow("shift_jis") << QByteArray("text/plain; charset=Shift_JIS")
                               << QByteArray("\x93\xfa\x96\x7b") << QStringLiteral("日本");
    QTest::newRow("unknown is Latin-1, not Turkish")
        << QByteArray("application/json; charset=x-turkish") << turkish << QString::fromLatin1(turkish);
    // A name that could mean the machine's own encoding is treated as unknown, so that the same
    // answer reads alike on every machine.
    QTest::newRow("\"locale\" is no charset")
        << QByteArray("application/json; charset=locale") << turkish << QString::fromLatin1(turkish);
    QTest::newRow("\"system\" is no charset")
        << QByteArray("application/json; charset=System") << turkish << QString::fromLatin1(turkish);
    // Empty quotes name no charset, and as the type is not JSON, Latin-1 applies.
    QTest::newRow("empty charset is Latin-1")
        << QByteArray("text/plain; charset=\"\"") << turkish << QString::fromLatin1(turkish);
}

void TestApiConventions::decodingFollowsTheCharsetRule()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QCOMPARE(decodeBody(body, contentType), expected);

    // Parsing an answer follows the same rule, whichever way its bytes reach the parser.
    HttpResponse response;
    response.status = 200;
    response.headers.insert("content-type", contentType);
    // The body goes between the quotes unescaped. That works because the rows that get as far as
    // the parser hold no quote, backslash or control character; a new row has to keep to this.
    response.body = "{\"message\":\"" + body + "\"}";
    if (contentType.contains("utf-16"))
        return; // the braces around it would have to be UTF-16 too
    QCOMPARE(json::text(api::parseBody(response), "message"), std::optional<QString>(expected));
}

void TestApiConventions::malformedBytesFailToDecode()
{
    // FF and FE occur nowhere in valid UTF-8. The error has to come up rather than replacement
    // characters slipping into the text.
    QVERIFY_THROWS_EXCEPTION(ReadError, decodeBody(QByteArray("{\"a\":\"\xff\xfe\"}"), "application/json"));
    // C3 announces a second byte that never comes, as when a text is cut in the middle of a
    // letter.
    QVERIFY_THROWS_EXCEPTION(ReadError, decodeUtf8(QByteArray("\xc3")));
    // The same bytes declared as Latin-1 are readable text.
    QCOMPARE(decodeBody(QByteArray("\xff"), "text/plain; charset=latin1"), QStringLiteral("ÿ"));
}

void TestApiConventions::requestBodyKeepsKeyOrderAndNumberKinds()
{
    // The keys are deliberately not in alphabetical order: an object that sorted them would put
    // category_id first and fail the comparison below.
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
    // No body given means no body at all, which is different from sending "null" or an empty
    // object.
    QVERIFY(!api::request("PUT", QUrl(QStringLiteral("https://h.example/x")), {}).body.has_value());
}

void TestApiConventions::readingKeepsKindsApart()
{
    const Json value = json::parse(QStringLiteral(R"({"b":true,"s":"true","i":1,"r":1.0,"n":null,"t":"metin"})"));
    QVERIFY(json::isTrue(value, "b"));
    // Only the JSON value true counts: neither the text "true" nor the number 1 is converted.
    QVERIFY(!json::isTrue(value, "s"));
    QVERIFY(!json::isTrue(value, "i"));
    QVERIFY(!json::isTrue(value, "missing"));
    QCOMPARE(json::integer(value, "i"), std::optional<qint64>(1));
    // 1.0 is a whole number but was written as a real, and that kind is kept instead of being
    // rounded to an integer.
    QCOMPARE(json::integer(value, "r"), std::nullopt);
    QCOMPARE(json::text(value, "t"), std::optional<QString>(QStringLiteral("metin")));
    QCOMPARE(json::text(value, "i"), std::nullopt);
    // The fallback stands in for null and for a missing key. A value of the wrong kind, as with
    // "i" further down, is an error and does not get the fallback.
    QCOMPARE(json::textOr(value, "n", QStringLiteral("yedek")), QStringLiteral("yedek"));
    QCOMPARE(json::textOr(value, "missing", QStringLiteral("yedek")), QStringLiteral("yedek"));
    QVERIFY_THROWS_EXCEPTION(ReadError, json::textOr(value, "i", {}));
    QVERIFY_THROWS_EXCEPTION(ReadError, json::requireBool(value, "s"));
    // For a required value a missing key is as much an error as a wrong kind, while boolOr below
    // forgives only the missing one.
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
        // Reached only if parse returned; QFAIL then records the failure and leaves the test.
        QFAIL("no error");
    } catch (const ReadError& error) {
        QVERIFY2(error.description().contains(QLatin1String("parse error")), qPrintable(error.description()));
    }
    // The text breaks off inside the literal true, so no part of the object may be handed back.
    QVERIFY_THROWS_EXCEPTION(ReadError, json::parse(QStringLiteral(R"({"success":tr)")));
    // An empty text is an error too and is not read as null.
    QVERIFY_THROWS_EXCEPTION(ReadError, json::parse(QString()));
}

void TestApiConventions::failureShowsTransportTextOrThatTheAnswerWasUnreadable_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("transportError");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    // Upload answers are read as UTF-8 whatever they declare.
    QTest::addColumn<bool>("readAsUtf8");
    QTest::addColumn<QString>("shown");
    // What the console gets besides; empty for nothing.
    QTest::addColumn<QString>("logged");
    const QString unreadable = QStringLiteral("sunucunun yanıtı okunamadı");
    const QByteArray json("application/json");
    // A transport failure shows its own text unchanged, and its empty last column means that no
    // debug line is expected.
    QTest::newRow("transport failure")
        << 0 << QStringLiteral("Sunucuya bağlanılamadı.") << QByteArray() << QByteArray() << false
        << QStringLiteral("Sunucuya bağlanılamadı.") << QString();
    QTest::newRow("cut off by the transport")
        << 0 << QStringLiteral("Sunucunun yanıtı yarıda kesildi.") << QByteArray() << QByteArray() << false
        << QStringLiteral("Sunucunun yanıtı yarıda kesildi.") << QString();
    // A page of HTML under status 200, as a server may send in place of an answer: the user gets
    // the general sentence, and the parser's text goes to the log only.
    QTest::newRow("not JSON") << 200 << QString() << QByteArray("text/html")
                              << QByteArray("<html><p>Hata</p>") << false << unreadable << "parse error";
    QTest::newRow("truncated") << 200 << QString() << json << QByteArray(R"({"success":tr)") << false
                               << unreadable << "parse_error";
    // The status 500 has no part in the wording: an empty body counts as unreadable, just like the
    // broken ones under status 200.
    QTest::newRow("empty") << 500 << QString() << json << QByteArray() << false << unreadable
                           << "parse_error";
    // Valid JSON can still be unreadable: the text "true" is not accepted where a bool is
    // required, and the log says which type was wanted.
    QTest::newRow("success of the wrong type")
        << 200 << QString() << json << QByteArray(R"({"success":"true"})") << false << unreadable
        << "not a subtype of type 'bool'";
    QTest::newRow("no object") << 200 << QString() << json << QByteArray("[1,2]") << false << unreadable
                               << "not a subtype";
    QTest::newRow("malformed UTF-8") << 200 << QString() << json << QByteArray("{\"success\":\"\xff\"}")
                                     << false << unreadable << "parse_error";
    // FE is ş in the charset declared here, so decoding by the header would succeed. The UTF-8
    // reading has to ignore the header and fail on the byte.
    QTest::newRow("no UTF-8 where UTF-8 is read")
        << 200 << QString() << QByteArray("text/plain; charset=iso-8859-9")
        << QByteArray("{\"success\":\"\xfe\"}") << true << unreadable << "FormatException";
}

// As a screen reads an answer: the transport's failure, then the body and its `success`.
void TestApiConventions::failureShowsTransportTextOrThatTheAnswerWasUnreadable()
{
    QFETCH(int, status);
    QFETCH(QString, transportError);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(bool, readAsUtf8);
    QFETCH(QString, shown);
    QFETCH(QString, logged);
    HttpResponse response;
    response.status = status;
    response.transportError = transportError;
    response.headers.insert("content-type", contentType);
    response.body = body;
    // Expecting the message also makes it compulsory: Qt Test fails a row whose announced message
    // never arrives. The text is escaped so that it is matched literally, anywhere in the line.
    if (!logged.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QRegularExpression::escape(logged)));
    try {
        // The transport is asked first, because a failed response has an empty body, and parsing
        // that would replace the transport's text with the general one.
        if (response.failed())
            throw ReadError::failure(response.transportError);
        json::requireBool(readAsUtf8 ? json::parse(response.utf8Text()) : api::parseBody(response),
                          "success");
        QFAIL("the answer was read");
    } catch (const ReadError& error) {
        // The text made for the screen and the error's own user text are both compared, so that
        // the two cannot drift apart.
        QCOMPARE(api::shownText(error, lcApi), shown);
        QCOMPARE(error.userText(), shown);
    }
}

void TestApiConventions::parseErrorsNeverQuoteTheInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("position");
    // "sekret" is the marker that must not turn up in the error. The input is 51 characters long,
    // so the missing quote is noticed at column 52, just past its end.
    QTest::newRow("cut inside a token")
        << QByteArray(R"({"success":true,"data":{"auth_token":"abc123-sekret)")
        << "syntax error while parsing value - invalid string: missing closing quote"
        << "line 1, column 52";
    // Six characters open the object and its text, "PHPSESSID=" takes ten and the marker six, so
    // the control character stands at column 23.
    QTest::newRow("control character in a cookie")
        << QByteArray("{\"c\":\"PHPSESSID=sekret\x01\"}") << "invalid string: control character U+0001"
        << "line 1, column 23";
    QTest::newRow("bad UTF-8 in a password")
        << QByteArray("{\"p\":\"sekret\xff\"}") << "invalid string: ill-formed UTF-8 byte"
        << "line 1, column 13";
    // The t at column 6 promises true, and the s at column 7 breaks the promise.
    QTest::newRow("bad literal") << QByteArray(R"({"p":tsekret})") << "invalid literal"
                                 << "line 1, column 7";
    QTest::newRow("bad number") << QByteArray(R"({"p":-sekret})")
                                << "invalid number; expected digit after '-'"
                                << "line 1, column 7";
    // A double ends near 1.8e308. The number's eight characters follow the five of the opening,
    // which makes byte 13 the last one read.
    QTest::newRow("number out of range") << QByteArray(R"({"p":1e999999})") << "number overflow"
                                         << "byte 13";
    // The columns start again after the line break: 8 for the key and its colon, 7 for the open
    // text, and the end is noticed at 16.
    QTest::newRow("second line") << QByteArray("{\n\"token\":\"sekret") << "missing closing quote"
                                 << "line 2, column 16";
}

void TestApiConventions::parseErrorsNeverQuoteTheInput()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, kind);
    QFETCH(QString, position);
    try {
        json::parseUtf8(input);
        QFAIL("no error");
    } catch (const ReadError& error) {
        const QString description = error.description();
        QVERIFY2(description.contains(kind), qPrintable(description));
        QVERIFY2(description.contains(position), qPrintable(description));
        // Besides the marker, the digits of the overflowing number and the words "last read" are
        // refused, so neither a quoted number nor the phrase that leads in such a quotation can
        // come back unnoticed.
        QVERIFY2(!description.contains(QLatin1String("sekret")) &&
                     !description.contains(QLatin1String("999999")) &&
                     !description.contains(QLatin1String("last read")),
                 qPrintable(description));
    }
}

void TestApiConventions::nestingIsBounded_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("readable");
    // nested(3, "[", "]") gives [[[]]]; an empty closing part leaves the brackets open.
    const auto nested = [](int levels, const QByteArray& open, const QByteArray& close) {
        return open.repeated(levels) + close.repeated(levels);
    };
    QTest::newRow("lists at the bound") << nested(json::maxDepth, "[", "]") << true;
    // The innermost {} is a level of its own, so one wrapper fewer is put around it: maps(3) gives
    // {"a":{"a":{}}}.
    const auto maps = [](int levels) {
        return QByteArray(R"({"a":)").repeated(levels - 1) + "{}" + QByteArray("}").repeated(levels - 1);
    };
    QTest::newRow("maps at the bound") << maps(json::maxDepth) << true;
    // Together with the rows at the bound, one level more fixes the limit exactly; a bound off by
    // one fails on one side or the other.
    QTest::newRow("lists one deeper") << nested(json::maxDepth + 1, "[", "]") << false;
    QTest::newRow("maps one deeper") << maps(json::maxDepth + 1) << false;
    QTest::newRow("tags 100,000 deep in a notes page")
        << R"({"success":true,"data":{"notes":[{"id":1,"tags":[)" + nested(100000, "[", "]") + "]}]}}"
        << false;
    // The closing brackets are missing as well, yet the test expects the message about nesting:
    // the depth has to be noticed on the way in, before the end of the input.
    QTest::newRow("deep and cut short") << nested(100000, "[", "") << false;
}

void TestApiConventions::nestingIsBounded()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, readable);
    if (readable) {
        // Both entries, from bytes and from text, have to keep the same bound.
        QVERIFY(!json::parseUtf8(input).is_null());
        QVERIFY(!json::parse(QString::fromUtf8(input)).is_null());
        return;
    }
    try {
        json::parseUtf8(input);
        QFAIL("no error");
    } catch (const ReadError& error) {
        // The message names the bound through maxDepth, so changing that constant needs no change
        // here.
        QVERIFY2(error.description().contains(QStringLiteral("nesting deeper than %1").arg(json::maxDepth)),
                 qPrintable(error.description()));
    }
    QVERIFY_THROWS_EXCEPTION(ReadError, json::parse(QString::fromUtf8(input)));
}

void TestApiConventions::deeplyNestedInputDoesNotCrash()
{
    // A reader that called itself once for each level could use up the stack at this depth, which
    // would end the whole test program and not just fail one test.
    const QString deep = QString(200000, QLatin1Char('[')) + QString(200000, QLatin1Char(']'));
    QVERIFY_THROWS_EXCEPTION(ReadError, json::parse(deep));
}

void TestApiConventions::boundedTextOfAnyValue_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << QByteArray("5") << "5";
    QTest::newRow("real") << QByteArray("2.5") << "2.5";
    QTest::newRow("boolean") << QByteArray("true") << "true";
    QTest::newRow("null") << QByteArray("null") << "null";
    // A text keeps its quotes, so the text "5" and the number 5 can be told apart in the result.
    QTest::newRow("text is quoted") << QByteArray(R"("iş")") << R"("iş")";
    QTest::newRow("map keeps its order")
        << QByteArray(R"({"b":[1,{"c":"ş"}],"a":{}})") << R"({"b":[1,{"c":"ş"}],"a":{}})";
    // The bracket, 127 times "1," and the ellipsis make 1 + 254 + 1 = 256 characters; the ellipsis
    // counts towards the length.
    QTest::newRow("long list is cut") << "[" + QByteArray("1,").repeated(500) + "1]"
                                      << "[" + QString(QStringLiteral("1,")).repeated(127) + QChar(0x2026);
    // Counted in characters and not in bytes: two for the opening, 253 letters and the ellipsis
    // again make 256, although each ş takes two bytes in UTF-8.
    QTest::newRow("long text is cut") << "[\"" + QByteArray("ş").repeated(1000) + "\"]"
                                      << "[\"" + QString(QStringLiteral("ş")).repeated(253) + QChar(0x2026);
    // An emoji takes two UTF-16 units. After the opening two, 126 of them reach 254; one unit
    // would still fit before the ellipsis, but half an emoji may not be written, so the result is
    // 255 long.
    QTest::newRow("emoji is never split")
        << "[\"" + QByteArray("😀").repeated(300) + "\"]"
        << "[\"" + QString(QStringLiteral("😀")).repeated(126) + QChar(0x2026);
}

void TestApiConventions::boundedTextOfAnyValue()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, text);
    QCOMPARE(json::boundedText(json::parseUtf8(input)), text);
}

void TestApiConventions::boundedTextOfAValueBuiltDeep()
{
    // A value made in code is not bounded by the parser; its text still is.
    Json deep = Json::array();
    for (int i = 0; i < 100000; ++i) {
        Json outer = Json::array();
        // Moving keeps each round short. A copy would duplicate the whole nest built so far,
        // 100,000 times over.
        outer.push_back(std::move(deep));
        deep = std::move(outer);
    }
    const QString text = json::boundedText(deep);
    // Levels below maxDepth shrink to one ellipsis, and the brackets already open are still
    // closed. The result has 2 * maxDepth + 1 characters and has to fit the default length, or the
    // cut by length would come first.
    QCOMPARE(text, QString(QLatin1Char('[')).repeated(json::maxDepth) + QChar(0x2026) +
                       QString(QLatin1Char(']')).repeated(json::maxDepth));
    // With room for 10, nine brackets and the ellipsis fill it, and nothing is closed after a cut
    // by length.
    QCOMPARE(json::boundedText(deep, 10), QStringLiteral("[[[[[[[[[") + QChar(0x2026));
}

} // namespace tst_apiconventions

// The .moc file included after this line is needed because the class with Q_OBJECT is declared in
// a .cpp file and not in a header.
VELMOR_TEST_GUILESS_MAIN(tst_apiconventions::TestApiConventions)
#include "tst_apiconventions.moc"
