// The notes home against the stand-in service stopped where it stands (SIGSTOP): the reload ends in
// its failure within the client's time limit, the list stays and "Tekrar Dene" is offered; once the
// service runs again, the retry loads the page. This one waits the real limit.
#include "TestMain.h"
#include "EndToEndClient.h"
#include "ServiceProcess.h"
#include "app/MessageLine.h"

#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_e2e_frozen {

namespace {

QList<qint64> noteIds(const HomeScreen* home)
{
    QList<qint64> ids;
    for (const NoteRecord& note : home->notes())
        ids.append(json::integer(*note, "id").value_or(-1));
    return ids;
}

} // namespace

class TestEndToEndFrozen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(m_service.start(), m_service.output().constData()); }
    void frozenServiceEndsTheReloadAndRetryLoadsIt();

private:
    ServiceProcess m_service;
};

void TestEndToEndFrozen::frozenServiceEndsTheReloadAndRetryLoadsIt()
{
    EndToEndClient client(m_service);
    client.openLogin(QStringLiteral("demo"), QStringLiteral("Velmor2026!"))->_login();
    QTRY_VERIFY_WITH_TIMEOUT(client.home(), 30000);
    HomeScreen* home = client.home();
    QTRY_VERIFY_WITH_TIMEOUT(!home->isLoading() && home->notes().size() == 20, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(home->unreadCount() > 0 && home->currentPlan(), 30000);
    // The welcome message (due 3 seconds after the home opened) is out of the way first.
    QTRY_COMPARE_WITH_TIMEOUT(client.messages.requestedTexts(),
                              QStringList{"Hoş geldiniz! Bildirim sistemi aktif 🎉"}, 10000);
    const QList<qint64> shown = noteIds(home);

    QVERIFY(m_service.freeze());
    home->_loadNotes(2);
    QVERIFY(home->isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!home->isLoading(), HttpRequest::defaultTimeoutMs + 10000);
    QCOMPARE(client.messages.requestedTexts().mid(1),
             QStringList{"Notlar yüklenemedi: Sunucu 30 saniye içinde yanıt vermedi."});
    QCOMPARE(client.messages.current().actionText, QStringLiteral("Tekrar Dene"));
    QVERIFY(home->loadFailure()->failed());
    QCOMPARE(noteIds(home), shown);
    QCOMPARE(home->currentPage(), 1);

    QVERIFY(m_service.thaw());
    client.messages.triggerAction();
    QVERIFY(home->isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!home->isLoading(), 30000);
    QVERIFY(!home->loadFailure()->failed());
    QCOMPARE(home->currentPage(), 2); // the very load that failed: page 2
    QCOMPARE(home->totalPages(), 2);
    QVERIFY(!home->notes().isEmpty() && noteIds(home) != shown);
    QCOMPARE(client.messages.requestedTexts().size(), 2); // nothing told after the retry
}

} // namespace tst_e2e_frozen

VELMOR_TEST_GUILESS_MAIN(tst_e2e_frozen::TestEndToEndFrozen)
#include "tst_e2e_frozen.moc"
