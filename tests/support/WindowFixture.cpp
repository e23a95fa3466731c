/*
 * Starts the app against a fake service and lets tests activate its window, open dialogs and count
 * the requests the service recorded.
 */
#include "WindowFixture.h"

#include "api/ApiConfig.h"

#include <QQuickWindow>
#include <QTest>

#include <algorithm>

WindowFixture::WindowFixture(const std::function<void(FakeService&)>& program)
{
    if (program)
        program(service);
    // Certificates and origin are set before start, so that even the first request can reach the
    // fake service.
    app.http().addTrustedCertificates(FakeService::caFile());
    ApiConfig::configure(service.origin());
    if (!app.start())
        qWarning("the window did not load");
}

WindowFixture::~WindowFixture()
{
    ApiConfig::configure(QStringLiteral("https://velmor.app"));
}

bool WindowFixture::activate()
{
    app.window()->requestActivate();
    return QTest::qWaitForWindowActive(app.window());
}

void WindowFixture::showDialog(Screen* dialog)
{
    app.navigator().showDialog(dialog, true, app.navigator().top());
}

int WindowFixture::requestsTo(const QByteArray& method, const QByteArray& pathEnd) const
{
    const QList<RecordedRequest> all = service.requests();
    // Paths match by suffix: "/rooms" counts both "/rooms" and "/v1/rooms".
    return int(std::count_if(all.begin(), all.end(), [&](const RecordedRequest& request) {
        return request.method == method && request.path.endsWith(pathEnd);
    }));
}
