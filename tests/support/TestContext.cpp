/*
 * Turns callback and signal interfaces into blocking calls by spinning the event loop up to a time
 * limit, and holds small comparison helpers for screens and messages.
 */
#include "TestContext.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

HttpResponse sendAndWait(HttpClient& client, const HttpRequest& request, int timeoutMs)
{
    HttpResponse result;
    bool done = false;
    QObject context;
    client.send(request, &context, [&](const HttpResponse& response) {
        result = response;
        done = true;
    });
    // After a timeout the caller gets a default HttpResponse and a warning is printed; the test
    // isn't failed here.
    if (!QTest::qWaitFor([&] { return done; }, timeoutMs))
        qWarning("no answer within %d ms", timeoutMs);
    return result;
}

std::optional<QString> readStoredToken(CredentialStore& store)
{
    std::optional<QString> result;
    QEventLoop loop;
    QObject context;
    store.readToken(&context, [&](std::optional<QString> token) {
        result = std::move(token);
        loop.quit();
    });
    // Ends the wait after 10 seconds with an empty result. quit() before exec() has no effect, so
    // the token has to arrive from the running loop.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
}

void eraseStoredToken(CredentialStore& store)
{
    QSignalSpy erased(&store, &CredentialStore::tokenErased);
    store.eraseToken();
    erased.wait(10000);
}

QStringList classNames(const QList<Screen*>& screens)
{
    QStringList names;
    for (const Screen* screen : screens)
        names.append(QString::fromLatin1(screen->metaObject()->className()));
    return names;
}

bool matchesMessage(const QString& actual, const QString& expected)
{
    if (!expected.endsWith(QLatin1Char('*')))
        return actual == expected;
    const QString prefix = expected.chopped(1);
    // "Error: *" accepts "Error: x" but not "Error: " alone.
    return actual.startsWith(prefix) && actual.size() > prefix.size();
}

void RecordingDesktop::pickFiles(QObject* context, const QStringList& nameFilters, FilesPicked done)
{
    ++fileDialogsOpened;
    pickFilters = nameFilters;
    // The zero timer answers after this call has returned, with the values set now, and not at all
    // once `context` is gone.
    QTimer::singleShot(0, context, [done = std::move(done), paths = filesToPick, error = pickError] { done(paths, error); });
}
