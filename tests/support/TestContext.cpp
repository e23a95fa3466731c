#include "TestContext.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

std::optional<QString> readStoredToken(CredentialStore& store)
{
    std::optional<QString> result;
    QEventLoop loop;
    QObject context;
    store.readToken(&context, [&](std::optional<QString> token) {
        result = std::move(token);
        loop.quit();
    });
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

bool matchesMessage(const QString& actual, const QString& expected)
{
    if (!expected.endsWith(QLatin1Char('*')))
        return actual == expected;
    const QString prefix = expected.chopped(1);
    return actual.startsWith(prefix) && actual.size() > prefix.size();
}
