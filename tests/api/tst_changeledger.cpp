// The change ledger: every change the client sends is opened once and ends once, whatever becomes
// of its reply, and closing the window reads from it what is under way and what failed.
#include "FakeService.h"
#include "TestContext.h"
#include "TestMain.h"
#include "api/ChangeLedger.h"
#include "api/HttpClient.h"

#include <QNetworkReply>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_changeledger {

namespace {

// The path is appended as it stands and read as already encoded, so a caller must percent-encode
// anything special in it. The body is "{}" whatever the method; a test that cares about the
// content overwrites it.
HttpRequest requestTo(const FakeService& service, const QByteArray& method, const QByteArray& path)
{
    HttpRequest request;
    request.method = method;
    request.url = QUrl::fromEncoded(service.origin().toUtf8() + path);
    request.body = QByteArray("{}");
    return request;
}

// The outcomes the ledger announced, in order.
struct Outcomes {
    QList<Change::Outcome> list;
    // The ledger is both sender and context of the connection, so the connection lasts as long as
    // the ledger, not as long as this object. The lambda writes through this: keep the object in
    // place and let the changes end while it still exists.
    explicit Outcomes(ChangeLedger& ledger)
    {
        QObject::connect(&ledger, &ChangeLedger::ended, &ledger,
                         [this](quint64, Change::Outcome outcome) { list.append(outcome); });
    }
};

} // namespace

} // namespace tst_changeledger

// Lets an outcome be a column of test data. The macro has to stand at global scope and before the
// first use of the type as a column, which is why the namespace is closed above and opened again
// below.
Q_DECLARE_METATYPE(Change::Outcome)

namespace tst_changeledger {

// Qt Test runs init() before each test function and each data row, so a row starts with a new
// service and a new client, whose ledger is empty. The tests drive the ledger directly once, then
// through requests sent by the client, and compare its counts with the outcomes it announced.
class TestChangeLedger : public QObject {
    Q_OBJECT
private slots:
    void init();
    void tokenEndsOnceAndWhenLetGo();
    void changingRequestEndsWithItsOutcome_data();
    void changingRequestEndsWithItsOutcome();
    void nothingCanKeepAChangeOpen_data();
    void nothingCanKeepAChangeOpen();
    void callbackReadsARefusalBeforeTheClientDecides();
    void requestsThatStoreNothingAreNoChanges();
    void repeatedSubmissionKeepsItsKeyOnlyAfterNoAnswer_data();
    void repeatedSubmissionKeepsItsKeyOnlyAfterNoAnswer();

private:
    // Declared before the client, so that at the end the client is destroyed first, while the
    // service it may still be connected to exists.
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<HttpClient> m_client;
};

void TestChangeLedger::init()
{
    m_service = std::make_unique<FakeService>();
    m_client = std::make_unique<HttpClient>();
    // An empty result means the certificates were taken. Without them the TLS handshake with the
    // service would fail and no request would arrive.
    QVERIFY(m_client->addTrustedCertificates(FakeService::caFile()).isEmpty());
}

void TestChangeLedger::tokenEndsOnceAndWhenLetGo()
{
    ChangeLedger ledger;
    Outcomes outcomes(ledger);
    QSignalSpy settled(&ledger, &ChangeLedger::settled);
    // A change opened under a name is counted both in the total and under that name; the one
    // opened without a name below shows up in the total alone, hence 2 and 1.
    ChangeToken saved = ledger.open(QStringLiteral("/notes/1"));
    ChangeToken other = ledger.open();
    QCOMPARE(ledger.underWay(), 2);
    QCOMPARE(ledger.underWay(QStringLiteral("/notes/1")), 1);
    saved->failed();
    saved->stored(); // the first outcome holds
    QCOMPARE(saved->outcome(), Change::Outcome::Failed);
    QCOMPARE(ledger.underWay(QStringLiteral("/notes/1")), 0);
    // One of the two changes has ended, but the other is still open, so the ledger has not settled
    // yet.
    QCOMPARE(settled.size(), 0);
    other.reset(); // nobody holds it any more: dropped
    QCOMPARE(ledger.underWay(), 0);
    QCOMPARE(settled.size(), 1);
    // Letting go of a change that has already ended announces nothing more: the list below holds
    // Failed and Dropped, not a third entry. A dropped change does not count as failed either, so
    // the failed count stays 1.
    saved.reset();
    QCOMPARE(outcomes.list, (QList<Change::Outcome>{Change::Outcome::Failed, Change::Outcome::Dropped}));
    QCOMPARE(ledger.failedCount(), 1);

    // Waiting for it to settle runs at once when nothing is under way, else once it is.
    int ran = 0;
    ledger.whenSettled(&ledger, [&] { ++ran; });
    QCOMPARE(ran, 1);
    ChangeToken later = ledger.open();
    // With a change open the callback has to wait, so ran stays 1 until stored() brings it to 2.
    // It would be 3 if the first callback, which has already run, were kept and run again.
    ledger.whenSettled(&ledger, [&] { ++ran; });
    QCOMPARE(ran, 1);
    later->stored();
    QCOMPARE(ran, 2);
}

void TestChangeLedger::changingRequestEndsWithItsOutcome_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<bool>("stopIt");
    QTest::addColumn<Change::Outcome>("outcome");
    QTest::newRow("stored") << FakeAnswer::json(200, R"({"success":true})") << false
                            << Change::Outcome::Stored;
    QTest::newRow("refused") << FakeAnswer::json(500, "{}") << false << Change::Outcome::Failed;
    // A lost connection counts as a failure, while a stop asked for by the user, in the next row,
    // counts as dropped. That row's service never answers, so nothing but the stop can end the
    // request.
    QTest::newRow("connection dropped") << FakeAnswer::dropped() << false << Change::Outcome::Failed;
    QTest::newRow("stopped by the user") << FakeAnswer::never() << true << Change::Outcome::Dropped;
}

void TestChangeLedger::changingRequestEndsWithItsOutcome()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(bool, stopIt);
    QFETCH(Change::Outcome, outcome);
    m_service->on("PUT", "/notes/1", answer);
    Outcomes outcomes(m_client->ledger());
    HttpRequest request = requestTo(*m_service, "PUT", "/notes/1");
    // The handle is shared: the test keeps its pointer in request and can stop the exchange after
    // send() has returned.
    request.stop = std::make_shared<HttpStop>();
    bool answered = false;
    QObject context;
    m_client->send(request, &context, [&](const HttpResponse&) { answered = true; });
    // The change is opened within send() itself, before the event loop has run, so there is no
    // moment when a sent request is missing from the ledger.
    QCOMPARE(m_client->ledger().underWay(), 1);
    // Waits until the request has reached the service, so that the stop hits a running exchange
    // and not one still connecting.
    QTRY_COMPARE(m_service->requestCount(), 1);
    if (stopIt)
        request.stop->stop();
    // A stopped request still calls back, unlike one ended by cancelAll().
    QTRY_VERIFY(answered);
    QCOMPARE(m_client->ledger().underWay(), 0);
    QCOMPARE(outcomes.list, QList<Change::Outcome>{outcome});
}

void TestChangeLedger::nothingCanKeepAChangeOpen_data()
{
    QTest::addColumn<QString>("how");
    // The reply is answered and waits to be deleted with its screen (the login's reply at the time
    // the login screen is released).
    QTest::newRow("answered, screen released") << "answered";
    // The screen goes while the request runs.
    QTest::newRow("running, screen released") << "running";
    // Someone cuts every connection of the reply before it is aborted.
    QTest::newRow("reply disconnected, then its screen deleted") << "disconnected";
}

void TestChangeLedger::nothingCanKeepAChangeOpen()
{
    QFETCH(QString, how);
    m_service->on("POST", "/payment/create",
                  how == "answered" ? FakeAnswer::json(200, R"({"success":true})") : FakeAnswer::never());
    // On the heap because the test itself deletes it, in the middle of the exchange for two of the
    // rows.
    auto* context = new QObject;
    bool answered = false;
    m_client->send(requestTo(*m_service, "POST", "/payment/create"), context,
                   [&](const HttpResponse&) { answered = true; });
    QTRY_COMPARE(m_service->requestCount(), 1);
    if (how == "answered") {
        QTRY_VERIFY(answered);
        HttpClient::cancelAll(context);
    } else if (how == "running") {
        HttpClient::cancelAll(context);
    } else {
        // The replies are children of the context, which is how they are found here. Disconnecting
        // them removes the signals that would report their end, so the change has to end through
        // the destruction of the reply along with its parent.
        for (QNetworkReply* reply : context->findChildren<QNetworkReply*>())
            reply->disconnect();
    }
    delete context;
    // Retried, since the end of the change may need another turn of the event loop. In none of the
    // three cases may it count as a failure.
    QTRY_COMPARE(m_client->ledger().underWay(), 0);
    QCOMPARE(m_client->ledger().failedCount(), 0);
}

void TestChangeLedger::callbackReadsARefusalBeforeTheClientDecides()
{
    // A 200 whose body refuses the save: the one who reads it fails the change.
    m_service->on("PUT", "/notes/1", FakeAnswer::json(200, R"({"success":false})"));
    HttpRequest request = requestTo(*m_service, "PUT", "/notes/1");
    // The caller opens the change itself and hands it over with the request. The client has to use
    // this one: the totals below leave no room for a second change still open.
    request.change = m_client->ledger().open(QStringLiteral("note"));
    // A weak pointer, so that the callback does not itself keep the change alive. The callback
    // locks it without a null check, which relies on the client holding the change until the
    // callback has returned.
    const std::weak_ptr<Change> change = request.change;
    bool answered = false;
    QObject context;
    m_client->send(request, &context, [&](const HttpResponse&) {
        answered = true;
        change.lock()->failed();
    });
    // Gives up the test's own hold; from here the change lives through what the client keeps.
    // After the callback has failed it, the 200 status can no longer make it stored, because the
    // first outcome holds.
    request.change.reset();
    QTRY_VERIFY(answered);
    QCOMPARE(m_client->ledger().underWay(), 0);
    QCOMPARE(m_client->ledger().failedCount(), 1);
}

void TestChangeLedger::requestsThatStoreNothingAreNoChanges()
{
    m_service->on("POST", "/auth/login", FakeAnswer::never());
    HttpRequest login = requestTo(*m_service, "POST", "/auth/login");
    // Without this flag a POST is entered in the ledger like the requests in the tests above. The
    // service never answers, so the 0 below is read while the login is still running and cannot
    // mean a change that has already ended.
    login.storesNothing = true;
    QObject context;
    m_client->send(login, &context, [](const HttpResponse&) {});
    QTRY_COMPARE(m_service->requestCount(), 1);
    QCOMPARE(m_client->ledger().underWay(), 0);
    // It still carries a key of its own.
    QVERIFY(!m_service->lastRequest().header("Idempotency-Key").isEmpty());
}

void TestChangeLedger::repeatedSubmissionKeepsItsKeyOnlyAfterNoAnswer_data()
{
    QTest::addColumn<FakeAnswer>("firstAnswer");
    QTest::addColumn<bool>("sameBody");
    // The key is expected to stay when there was no answer and the body is unchanged. A 500 is an
    // answer too, so the submission after it gets a new key, and so does an edited body.
    QTest::addColumn<bool>("sameKey");
    QTest::newRow("timed out, unchanged") << FakeAnswer::never() << true << true;
    QTest::newRow("connection dropped, unchanged") << FakeAnswer::dropped() << true << true;
    QTest::newRow("timed out, edited") << FakeAnswer::never() << false << false;
    QTest::newRow("refused, unchanged") << FakeAnswer::json(500, "{}") << true << false;
    QTest::newRow("done, unchanged") << FakeAnswer::json(200, R"({"success":true})") << true << false;
}

void TestChangeLedger::repeatedSubmissionKeepsItsKeyOnlyAfterNoAnswer()
{
    QFETCH(FakeAnswer, firstAnswer);
    QFETCH(bool, sameBody);
    QFETCH(bool, sameKey);
    m_service->on("POST", "/notes", firstAnswer);
    // The same route gets a second answer, used for the repeat once the first request has had its
    // own.
    m_service->on("POST", "/notes", FakeAnswer::json(200, R"({"success":true})"));
    // Ends the rows whose service never answers after half a second.
    m_client->setTimeLimitForTesting(500);
    HttpRequest creation = requestTo(*m_service, "POST", "/notes");
    creation.keepsKeyWhenRepeated = true;
    creation.body = QByteArray(R"({"content":"Alışveriş"})");
    sendAndWait(*m_client, creation);
    if (!sameBody)
        creation.body = QByteArray(R"({"content":"Alışveriş listesi"})");
    // The test passes no key along, so it is the client that has to recognise the repeat and
    // remember what was sent before.
    sendAndWait(*m_client, creation);
    const QList<RecordedRequest> sent = m_service->requests();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].header("Idempotency-Key") == sent[1].header("Idempotency-Key"), sameKey);
    // A third press after an answer starts anew.
    sendAndWait(*m_client, creation);
    // The second submission was answered with 200, which uses up its key. In the first row the
    // three keys therefore run A, A, B.
    QVERIFY(m_service->lastRequest().header("Idempotency-Key") != sent[1].header("Idempotency-Key"));
}

} // namespace tst_changeledger

VELMOR_TEST_MAIN(tst_changeledger::TestChangeLedger)
#include "tst_changeledger.moc"
