// The HTTP client against a real HTTPS service on loopback.
#include "TestMain.h"
#include "FakeService.h"
#include "TestContext.h"
#include "api/ApiConfig.h"
#include "api/HttpClient.h"
#include "api/Requests.h"
#include "app/Startup.h"

#include <QTcpServer>
#include <QUuid>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_httpclient {

namespace {

// Runs one request to its end and hands back the response, failed or not. The limit passed here
// lies far above the delays and time limits the tests set, 3000 ms at most, so the client's own
// limits are what ends a request.
HttpResponse exchange(HttpClient& client, const HttpRequest& request)
{
    return sendAndWait(client, request, 15000);
}

// Sets neither headers nor a body, so what a test finds at the service beyond method and target
// was put there by the test or by the client.
HttpRequest requestTo(const FakeService& service, const QByteArray& method, const QByteArray& target)
{
    HttpRequest request;
    request.method = method;
    request.url = QUrl::fromEncoded(service.origin().toUtf8() + target);
    return request;
}

} // namespace

// Each test function and each data row gets a new service and a new client from init(), so
// answers, recorded requests and counts start empty. A test registers answers with on(), runs
// exchange(), then looks at the response and at what the service recorded.
class TestHttpClient : public QObject {
    Q_OBJECT
private slots:
    void init();
    void sendsMethodPathQueryHeadersAndBodyExactly();
    void bodylessRequestKeepsPlainJsonContentType();
    void neverStoresNorSendsCookiesByItself();
    void repeatedHeadersArriveJoinedUnderLowerCaseNames();
    void transportFailures_data();
    void transportFailures();
    void answersEndingWithTheConnectionAreWholeAndDecodedByCharset_data();
    void answersEndingWithTheConnectionAreWholeAndDecodedByCharset();
    void untrustedCertificateIsRefused();
    void redirectToAnotherOriginDropsCredentials();
    void redirectWithinTheOriginKeepsThem();
    void timeLimitsEndTheRequestInTurkish_data();
    void timeLimitsEndTheRequestInTurkish();
    void changingRequestsAreSentOnceWhateverTheConnectionDoes_data();
    void changingRequestsAreSentOnceWhateverTheConnectionDoes();
    void everyChangingRequestCarriesAKeyOfItsOwn();
    void contextGoneMeansNoCallback();
    void cancelAllDropsRunningExchanges();
    void multipartUploadSendsAttachmentParts();
    void oversizedAnswerIsAFailure();
    void unsafeRequestsAreRefusedBeforeSending();
    void toolkitTextsAreTurkish();

private:
    // Destroyed after the client, which is declared below it, so open connections are given up
    // before the service goes.
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<HttpClient> m_client;
};

void TestHttpClient::init()
{
    m_service = std::make_unique<FakeService>();
    m_client = std::make_unique<HttpClient>();
    QVERIFY(m_client->addTrustedCertificates(FakeService::caFile()).isEmpty());
}

void TestHttpClient::sendsMethodPathQueryHeadersAndBodyExactly()
{
    m_service->on("POST", "/api/mobile/api.php/notes", FakeAnswer::json(200, R"({"success":true})"));
    // The query value "a b" has to arrive as a%20b, not as a+b, which is why the raw query is
    // compared below.
    HttpRequest request = api::request("POST", api::url(m_service->origin() + "/api/mobile/api.php", "/notes", {{"q", "a b"}}),
                                       ApiConfig::getHeaders("PHPSESSID=s3cr3t"), Json{{"title", ""}, {"content", "ç"}});
    const HttpResponse response = exchange(*m_client, request);
    QCOMPARE(response.status, 200);
    QCOMPARE(response.text(), QStringLiteral(R"({"success":true})"));

    const RecordedRequest sent = m_service->lastRequest();
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.path, QByteArray("/api/mobile/api.php/notes"));
    QCOMPARE(sent.rawQuery, QByteArray("q=a%20b"));
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    // The whole list is compared, so a second Cookie header would fail the test as well as a wrong
    // value.
    QCOMPARE(sent.headerValues("Cookie"), QList<QByteArray>{"PHPSESSID=s3cr3t"});
    // Pins the order of the fields and the letter ç as plain UTF-8 bytes rather than an escape. An
    // empty title is sent, not left out.
    QCOMPARE(sent.body, QByteArray(R"({"title":"","content":"ç"})"));
}

void TestHttpClient::bodylessRequestKeepsPlainJsonContentType()
{
    m_service->on("PUT", "/p", FakeAnswer::json(200, "{}"));
    HttpRequest request = requestTo(*m_service, "PUT", "/p");
    request.headers = ApiConfig::getHeaders("tok");
    QCOMPARE(exchange(*m_client, request).status, 200);
    // With no body the type stays as getHeaders() gave it; the charset seen in the test above
    // comes with a JSON body.
    QCOMPARE(m_service->lastRequest().header("content-type"), QByteArray("application/json"));
    QCOMPARE(m_service->lastRequest().body, QByteArray());
}

void TestHttpClient::neverStoresNorSendsCookiesByItself()
{
    m_service->on("GET", "/login", FakeAnswer::json(200, "{}").withHeader("Set-Cookie", "PHPSESSID=abc; path=/"));
    m_service->on("GET", "/next", FakeAnswer::json(200, "{}"));
    QCOMPARE(exchange(*m_client, requestTo(*m_service, "GET", "/login")).status, 200);
    QCOMPARE(exchange(*m_client, requestTo(*m_service, "GET", "/next")).status, 200);
    // The cookie set by the first answer must not come back by itself: the session belongs to the
    // caller, who passes it in the headers.
    QVERIFY(!m_service->lastRequest().hasHeader("Cookie"));

    HttpRequest withCookie = requestTo(*m_service, "GET", "/next");
    withCookie.headers = {{"Cookie", "mine=1"}};
    exchange(*m_client, withCookie);
    // Had the earlier cookie been kept, it would appear here beside mine=1.
    QCOMPARE(m_service->lastRequest().headerValues("cookie"), QList<QByteArray>{"mine=1"});
}

void TestHttpClient::repeatedHeadersArriveJoinedUnderLowerCaseNames()
{
    m_service->on("GET", "/c", FakeAnswer::json(200, "{}")
                                   .withHeader("Set-Cookie", "a=1; path=/")
                                   .withHeader("Set-Cookie", "PHPSESSID=xyz; path=/; HttpOnly")
                                   .withHeader("Content-Disposition", "attachment; filename=\"r.pdf\""));
    const HttpResponse response = exchange(*m_client, requestTo(*m_service, "GET", "/c"));
    // Repeated headers are joined with a comma and a space in the order they arrived. Code looking
    // for the session has to find it inside this one value, since the first cookie need not be the
    // session's.
    QCOMPARE(response.header("set-cookie"), QByteArray("a=1; path=/, PHPSESSID=xyz; path=/; HttpOnly"));
    QCOMPARE(response.header("content-disposition"), QByteArray("attachment; filename=\"r.pdf\""));
    QCOMPARE(response.header("content-type"), QByteArray("application/json"));
}

void TestHttpClient::transportFailures_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::newRow("connection dropped") << FakeAnswer::dropped();
    FakeAnswer truncated;
    // Promises 100 bytes and delivers 11 before the end. The 200 status has arrived by then, yet
    // the exchange must count as failed, or half a JSON text would pass for an answer.
    truncated.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"success\":";
    QTest::newRow("body cut short") << truncated;
    FakeAnswer garbage;
    garbage.raw = "this is not HTTP at all\r\n\r\n";
    QTest::newRow("not HTTP") << garbage;
}

void TestHttpClient::transportFailures()
{
    QFETCH(FakeAnswer, answer);
    m_service->on("GET", "/f", answer);
    const HttpResponse response = exchange(*m_client, requestTo(*m_service, "GET", "/f"));
    QVERIFY(response.failed());
    // The wording is left open here; what matters is that a failure comes with some text to show.
    QVERIFY(!response.transportError.isEmpty());
}

void TestHttpClient::answersEndingWithTheConnectionAreWholeAndDecodedByCharset_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("message");
    // In both ISO-8859-9 and windows-1254 the bytes DE, FD and FE are Ş, ı and ş. Read as Latin-1
    // they would become Þ, ý and þ, and as UTF-8 they are invalid, so the test fails if the
    // charset is ignored.
    const QByteArray turkish("\xdeifre yanl\xfd\xfe");
    QTest::newRow("ISO-8859-9") << QByteArray("application/json; charset=ISO-8859-9") << turkish;
    QTest::newRow("windows-1254") << QByteArray("application/json;charset=windows-1254") << turkish;
    QTest::newRow("quoted lower case") << QByteArray("application/json; charset=\"iso-8859-9\"") << turkish;
    QTest::newRow("UTF-8") << QByteArray("application/json; charset=UTF-8")
                           << QStringLiteral("Şifre yanlış").toUtf8();
}

void TestHttpClient::answersEndingWithTheConnectionAreWholeAndDecodedByCharset()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, message);
    const QByteArray body = R"({"success":false,"message":")" + message + "\"}";
    // Here the end of the connection ends the answer, and it must be taken as whole, with its 401
    // and its body. The truncated answer in transportFailures differs in that it falls short of a
    // length it declared.
    m_service->on("POST", "/m", FakeAnswer::cutShort(401, body, contentType));
    const HttpResponse response = exchange(*m_client, requestTo(*m_service, "POST", "/m"));
    QCOMPARE(response.status, 401);
    // The response keeps the bytes as they were sent; turning them into text by the declared
    // charset happens in parseBody(), checked next.
    QCOMPARE(response.body, body);
    QCOMPARE(json::text(api::parseBody(response), "message"),
             std::optional<QString>(QStringLiteral("Şifre yanlış")));
}

void TestHttpClient::untrustedCertificateIsRefused()
{
    m_service->on("GET", "/x", FakeAnswer::json(200, "{}"));
    // A client without the service's certificate authority, unlike m_client.
    HttpClient stranger;
    const HttpResponse response = exchange(stranger, requestTo(*m_service, "GET", "/x"));
    QVERIFY(response.failed());
    QCOMPARE(response.transportError,
             QStringLiteral("Güvenli bağlantı kurulamadı: sunucunun sertifikası doğrulanamadı."));
    // The handshake fails before any HTTP is sent, so the service has recorded no request.
    QCOMPARE(m_service->requestCount(), 0);

    // Listening and closing again yields a port on which nobody listens, so connecting to it is
    // refused. The port has to be read before close(), after which serverPort() returns 0.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    HttpRequest refused;
    refused.url = QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(port));
    QCOMPARE(exchange(*m_client, refused).transportError,
             QStringLiteral("Sunucuya bağlanılamadı (bağlantı reddedildi)."));
}

void TestHttpClient::toolkitTextsAreTurkish()
{
    // Qt's own descriptions and dialog texts, for the failures and dialogs the program does not name.
    QVERIFY(loadToolkitTranslations());
    // Without a translation translate() gives back the source text, so a missing catalogue would
    // show up here as "Cancel".
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("İptal"));
}

void TestHttpClient::redirectToAnotherOriginDropsCredentials()
{
    // Also on loopback but on a port of its own, which is enough to make it another origin. Its
    // certificate is accepted because m_client trusts the same authority.
    FakeService other;
    other.on("GET", "/landing", FakeAnswer::json(200, R"({"ok":1})"));
    m_service->on("GET", "/start", FakeAnswer::json(302, "").withHeader("Location", other.origin().toUtf8() + "/landing"));
    HttpRequest request = requestTo(*m_service, "GET", "/start");
    // Three headers that carry credentials and an ordinary one. The ordinary one must survive the
    // redirect, so dropping all headers would fail the test too.
    request.headers = {{"Cookie", "PHPSESSID=s"}, {"Authorization", "Bearer t"}, {"Session-ID", "s"}, {"X-Keep", "1"}};
    const HttpResponse response = exchange(*m_client, request);
    QCOMPARE(response.status, 200);
    const RecordedRequest arrived = other.lastRequest();
    QCOMPARE(arrived.path, QByteArray("/landing"));
    QVERIFY(!arrived.hasHeader("Cookie"));
    QVERIFY(!arrived.hasHeader("Authorization"));
    QVERIFY(!arrived.hasHeader("Session-ID"));
    QCOMPARE(arrived.header("X-Keep"), QByteArray("1"));
}

void TestHttpClient::redirectWithinTheOriginKeepsThem()
{
    // The relative target is resolved against the address of the request, so scheme, host and port
    // stay the same and the cookie may travel along.
    m_service->on("GET", "/old", FakeAnswer::json(301, "").withHeader("Location", "/new"));
    m_service->on("GET", "/new", FakeAnswer::json(200, "{}"));
    HttpRequest request = requestTo(*m_service, "GET", "/old");
    request.headers = {{"Cookie", "PHPSESSID=s"}};
    QCOMPARE(exchange(*m_client, request).status, 200);
    QCOMPARE(m_service->lastRequest().header("Cookie"), QByteArray("PHPSESSID=s"));

    // A redirect that leaves https is not followed: its answer is what the caller gets.
    m_service->on("GET", "/down", FakeAnswer::json(302, "").withHeader("Location", "http://127.0.0.1:1/"));
    // The client reports the 302 as an ordinary answer, not as a transport failure, so a caller
    // has to check the status.
    QCOMPARE(exchange(*m_client, requestTo(*m_service, "GET", "/down")).status, 302);
}

void TestHttpClient::timeLimitsEndTheRequestInTurkish_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<bool>("transfer");
    QTest::addColumn<QString>("error");
    // An ordinary request has a limit on the whole exchange; a transfer only on silence.
    QTest::newRow("late answer") << FakeAnswer::json(200, "{}").after(3000) << false
                                 << QStringLiteral("Sunucu 1 saniye içinde yanıt vermedi.");
    QTest::newRow("frozen service") << FakeAnswer::never() << false
                                    << QStringLiteral("Sunucu 1 saniye içinde yanıt vermedi.");
    QTest::newRow("frozen transfer") << FakeAnswer::never() << true
                                     << QStringLiteral("Aktarım 1 saniyedir ilerlemediği için durduruldu.");
}

void TestHttpClient::timeLimitsEndTheRequestInTurkish()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(bool, transfer);
    QFETCH(QString, error);
    m_service->on("GET", "/slow", answer);
    HttpRequest request = requestTo(*m_service, "GET", "/slow");
    // In a transfer the 100 ms must have no effect: if the limit on the whole exchange applied, it
    // would strike before the 600 ms of silence and give the other text. The limits of 300 and 600
    // ms both read as 1 second in the message, never as 0.
    request.timeoutMs = transfer ? 100 : 300;
    request.idleTimeoutMs = transfer ? 600 : 0;
    if (transfer)
        request.downloadProgress = [](qint64, qint64) {};
    const HttpResponse response = exchange(*m_client, request);
    QVERIFY(response.failed());
    // A flag of its own lets a caller tell running out of time from other failures without
    // comparing texts.
    QVERIFY(response.timedOut);
    QCOMPARE(response.transportError, error);
}

void TestHttpClient::changingRequestsAreSentOnceWhateverTheConnectionDoes_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("files");
    QTest::newRow("create (POST)") << QByteArray("POST") << QByteArray(R"({"content":"x"})") << false;
    QTest::newRow("update (PUT)") << QByteArray("PUT") << QByteArray(R"({"title":"t"})") << false;
    // Requests without a body are covered as well, since a second sending would repeat the change
    // just the same.
    QTest::newRow("pin (PUT, no body)") << QByteArray("PUT") << QByteArray() << false;
    QTest::newRow("delete") << QByteArray("DELETE") << QByteArray() << false;
    QTest::newRow("upload") << QByteArray("POST") << QByteArray() << true;
}

void TestHttpClient::changingRequestsAreSentOnceWhateverTheConnectionDoes()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, body);
    QFETCH(bool, files);
    // The service reads the whole request, then the connection drops before any answer: Qt would
    // send the request again by itself.
    m_service->on(method, "/change", FakeAnswer::dropped());
    HttpRequest request = requestTo(*m_service, method, "/change");
    request.headers = ApiConfig::getHeaders("PHPSESSID=s");
    if (!body.isEmpty())
        request.body = body;
    if (files)
        request.files = {{QStringLiteral("a.txt"), "merhaba"}};
    const HttpResponse response = exchange(*m_client, request);
    QVERIFY(response.failed());
    QCOMPARE(response.transportError, QStringLiteral("Sunucu bağlantıyı yanıt vermeden kapattı."));
    // One recorded request shows that nothing was sent again. For the caller the change may or may
    // not have been made, so repeating it is not the client's decision.
    QCOMPARE(m_service->requestCount(), 1);
    // Confirms that the service had read the request with its content before the drop: the body is
    // empty exactly in the rows that have neither a body nor files.
    QCOMPARE(m_service->lastRequest().body.isEmpty(), body.isEmpty() && !files);

    // The same kind of request is answered as usual once the service answers.
    m_service->clearAnswers();
    m_service->on(method, "/change", FakeAnswer::json(200, R"({"success":true})"));
    QCOMPARE(exchange(*m_client, request).status, 200);
    // Clearing the answers leaves the record of requests alone, so the one from before the drop
    // still counts.
    QCOMPARE(m_service->requestCount(), 2);
    if (!files)
        QCOMPARE(m_service->lastRequest().body, body);
}

void TestHttpClient::everyChangingRequestCarriesAKeyOfItsOwn()
{
    m_service->on("GET", "/read", FakeAnswer::json(200, "{}"));
    // A 307 has the client repeat the same method and body at the new address, so the POST reaches
    // /create as a POST.
    m_service->on("POST", "/moved", FakeAnswer::json(307, "").withHeader("Location", "/create"));
    m_service->on("POST", "/create", FakeAnswer::json(200, "{}"));
    QCOMPARE(exchange(*m_client, requestTo(*m_service, "GET", "/read")).status, 200);
    QVERIFY(!m_service->lastRequest().hasHeader("Idempotency-Key"));

    HttpRequest create = requestTo(*m_service, "POST", "/moved");
    create.body = "{}";
    QCOMPARE(exchange(*m_client, create).status, 200);
    QCOMPARE(exchange(*m_client, create).status, 200);
    // Skips the GET. Each of the two sends leaves two records, /moved and then /create, which
    // makes four.
    const QList<RecordedRequest> sent = m_service->requests().mid(1);
    QCOMPARE(sent.size(), 4);
    const QByteArray first = sent.at(0).header("Idempotency-Key");
    // fromString() gives a null id for text that is not a UUID, so a missing or malformed key
    // fails here.
    QVERIFY(!QUuid::fromString(QLatin1String(first)).isNull());
    // Followed through the redirect with the same key; the next action has a key of its own.
    QCOMPARE(sent.at(1).path, QByteArray("/create"));
    QCOMPARE(sent.at(1).header("Idempotency-Key"), first);
    QVERIFY(sent.at(2).header("Idempotency-Key") != first);
    // The four keys run A, A, B, B. The body was the same both times, but the request does not ask
    // to keep its key when repeated.
    QCOMPARE(sent.at(3).header("Idempotency-Key"), sent.at(2).header("Idempotency-Key"));
}

void TestHttpClient::contextGoneMeansNoCallback()
{
    m_service->on("GET", "/later", FakeAnswer::json(200, "{}").after(200));
    bool called = false;
    auto* context = new QObject;
    m_client->send(requestTo(*m_service, "GET", "/later"), context, [&](const HttpResponse&) { called = true; });
    // The request has arrived and its answer is still held back for 200 ms, so the context is
    // deleted in the middle of the exchange.
    QTRY_COMPARE(m_service->requestCount(), 1);
    delete context;
    // Waits well past the 200 ms, so an answer that was still going to be delivered would have
    // been by now.
    QTest::qWait(500);
    QVERIFY(!called);
}

void TestHttpClient::cancelAllDropsRunningExchanges()
{
    m_service->on("GET", "/later", FakeAnswer::json(200, "{}").after(200));
    bool called = false;
    QObject context;
    m_client->send(requestTo(*m_service, "GET", "/later"), &context, [&](const HttpResponse&) { called = true; });
    QTRY_COMPARE(m_service->requestCount(), 1);
    // The context stays alive through the wait, so it is the cancelling alone that keeps the
    // callback from running.
    HttpClient::cancelAll(&context);
    QTest::qWait(500);
    QVERIFY(!called);
}

void TestHttpClient::multipartUploadSendsAttachmentParts()
{
    m_service->on("POST", "/up", FakeAnswer::json(200, R"({"success":true})", "application/json; charset=latin1"));
    HttpRequest request = requestTo(*m_service, "POST", "/up");
    request.headers = {{"Cookie", "PHPSESSID=s"}, {"Session-ID", "s"}};
    // The length of 10 is given because the content holds a zero byte: "%PDF-1.4" is 8 bytes and
    // two more follow. Without it the array would end at the zero, and the upload of binary data
    // would go untested.
    request.files = {{QStringLiteral("rapor.pdf"), QByteArray("%PDF-1.4\x00\x01", 10)}, {QStringLiteral("notlar ğ.txt"), "merhaba"}};
    const HttpResponse response = exchange(*m_client, request);
    QCOMPARE(response.status, 200);
    QCOMPARE(response.utf8Text(), QStringLiteral(R"({"success":true})"));

    const RecordedRequest sent = m_service->lastRequest();
    const QByteArray contentType = sent.header("Content-Type");
    QVERIFY2(contentType.startsWith("multipart/form-data; boundary="), contentType.constData());
    QByteArray boundary = contentType.mid(contentType.indexOf("boundary=") + 9);
    // The boundary may be sent in quotes, which belong to the header and do not appear in the
    // body, so they are taken off before counting.
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    // One delimiter before each of the two parts and the closing one, which begins the same way,
    // make 3.
    QCOMPARE(sent.body.count("--" + boundary), 3);
    QCOMPARE(sent.body.count("Content-Disposition: form-data; name=\"attachments[]\""), 2);
    QVERIFY(sent.body.contains("filename=\"rapor.pdf\""));
    // The file name travels as raw UTF-8, with no percent-encoding or other escape.
    QVERIFY(sent.body.contains("filename=\"" + QStringLiteral("notlar ğ.txt").toUtf8() + "\""));
    // Both parts get the same general type; the client does not derive one from the ending .txt or
    // .pdf.
    QCOMPARE(sent.body.count("Content-Type: application/octet-stream"), 2);
    QVERIFY(sent.body.contains(QByteArray("%PDF-1.4\x00\x01", 10)));
    QCOMPARE(sent.header("Session-ID"), QByteArray("s"));
}

void TestHttpClient::oversizedAnswerIsAFailure()
{
    m_service->on("GET", "/big", FakeAnswer::json(200, QByteArray(2 * 1024 * 1024, 'x')));
    HttpRequest request = requestTo(*m_service, "GET", "/big");
    // The answer has 2 MiB against a limit of 1 MiB, and must end as a failure rather than as a
    // body cut to the limit. With 4 MiB allowed, the same answer arrives in full.
    request.maxResponseBytes = 1024 * 1024;
    QVERIFY(exchange(*m_client, request).failed());
    request.maxResponseBytes = 4 * 1024 * 1024;
    QCOMPARE(exchange(*m_client, request).body.size(), 2 * 1024 * 1024);
}

void TestHttpClient::unsafeRequestsAreRefusedBeforeSending()
{
    HttpRequest injected = requestTo(*m_service, "GET", "/x");
    // Sent as it is, the line break would end the Cookie header and start another one, X-Evil.
    injected.headers = {{"Cookie", "a=1\r\nX-Evil: 1"}};
    QVERIFY(exchange(*m_client, injected).failed());

    HttpRequest plain;
    // Points at the service's own port, so only the scheme is wrong with this request. The client
    // refuses it because credentials and notes must not travel unencrypted.
    plain.url = QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(m_service->port()));
    QVERIFY(exchange(*m_client, plain).failed());
    // Covers both requests: each was refused by the client itself, and the service recorded
    // neither.
    QCOMPARE(m_service->requestCount(), 0);
}

} // namespace tst_httpclient

VELMOR_TEST_GUILESS_MAIN(tst_httpclient::TestHttpClient)
#include "tst_httpclient.moc"
