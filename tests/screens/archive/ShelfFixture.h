#pragma once

// An archive or trash screen shown over the notes home's place, against the fake service.
#include "TestContext.h"
#include "screens/archive/ArchiveScreen.h"
#include "screens/archive/TrashScreen.h"

#include <QtTest>

namespace shelf {

enum class Kind { Archive, Trash };

inline QByteArray listPath(Kind kind)
{
    return TestContext::api(kind == Kind::Archive ? "/notes/archive" : "/notes/trash");
}

inline const QByteArray searchPath = TestContext::api("/notes/search");

inline QByteArray answer(const QByteArray& notes)
{
    return R"({"success":true,"data":{"notes":)" + notes + "}}";
}

inline const QByteArray twoNotes = R"([
    {"id":7,"title":"Yedi","content":"<p>gövde</p>","archived_at":"2024-03-05 14:30:00","deleted_at":"2024-03-06 10:00:00"},
    {"id":8,"content":"yalnız gövde"}])";

struct Fixture {
    TestContext t;
    ShelfScreen* screen = nullptr;
    Kind kind;
    QTemporaryDir profile;

    // Shows the screen; its first load is answered with `first` and awaited.
    explicit Fixture(Kind shelfKind, const FakeAnswer& first = FakeAnswer::json(200, answer(twoNotes)))
        : kind(shelfKind)
    {
        qputenv("USERPROFILE", profile.path().toUtf8());
        t.service.on("GET", listPath(kind), first);
        const QString cookie = QStringLiteral("PHPSESSID=abc");
        if (kind == Kind::Archive)
            screen = new ArchiveScreen(t.context(), cookie, QStringLiteral("ayse"));
        else
            screen = new TrashScreen(t.context(), cookie, QStringLiteral("ayse"));
        t.navigator.push(screen);
        settle();
        t.service.clearRequests();
    }
    ~Fixture() { qunsetenv("USERPROFILE"); }

    // Waits for the screen's list request to be answered.
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 15000); }

    // Replaces every programmed answer of a route by `next`.
    void answerWith(const QByteArray& path, const FakeAnswer& next, const QByteArray& method = "GET")
    {
        t.service.clearAnswers();
        t.service.on(method, path, next);
    }

    QList<qint64> ids() const
    {
        QList<qint64> list;
        for (const NoteRecord& note : screen->noteList())
            list.append(json::integer(*note, "id").value_or(-1));
        return list;
    }

    // After a card's change was asked for while `pageShown` was shown: the request as sent, then
    // either `message` and page 1 loaded again, or the list as it was with (empty `message`) silence
    // or (a `message` ending in "*": a failure and its description) that failure told.
    void expectChange(const QByteArray& method, const QByteArray& path, const QString& message, int pageShown)
    {
        QTRY_VERIFY(t.service.requestCount() >= 1);
        const RecordedRequest sent = t.service.requests().first();
        QCOMPARE(sent.method, method);
        QCOMPARE(sent.path, path);
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent.header("Cookie"), QByteArray("PHPSESSID=abc"));
        const bool failureTold = message.endsWith(QLatin1Char('*'));
        if (message.isEmpty() || failureTold) {
            if (failureTold)
                QVERIFY2(matchesMessage(this->message(), message), qPrintable(this->message()));
            QTest::qWait(300);
            QCOMPARE(t.messageTexts().size(), failureTold ? 1 : 0);
            // Not reloaded (a dropped connection may be tried again, never followed by a load).
            for (const RecordedRequest& r : t.service.requests())
                QCOMPARE(r.path, path);
            QCOMPARE(screen->currentPage(), pageShown);
            QCOMPARE(ids(), QList<qint64>({7, 8}));
            return;
        }
        QCOMPARE(this->message(), message);
        QVERIFY(!t.messages.requested().first().color.isValid());
        QCOMPARE(t.messages.requested().first().durationMs, 4000);
        // Page 1 again, whatever page was shown.
        QTRY_COMPARE(screen->currentPage(), 1);
        QCOMPARE(t.service.lastRequest().path, listPath(kind));
        QCOMPARE(t.service.lastRequest().rawQuery, QByteArray("page=1"));
    }

    QString message(int count = 1)
    {
        if (!QTest::qWaitFor([&] { return t.messageTexts().size() >= count; }, 15000))
            qWarning("no message within 15 s");
        return t.messageTexts().value(count - 1);
    }
};

} // namespace shelf

Q_DECLARE_METATYPE(shelf::Kind)
