// The notes home's frame times while a page of 20 rich cards scrolls in the grid, with the software
// scene graph: each step moves the list and waits for the frame that shows it; a frame's time runs
// from the move to the drawn frame (layout, synchronisation, drawing). Prints p50, p90, p99 and the
// worst frame. Run it on a real display (xcb) or offscreen:
//   QT_QUICK_BACKEND=software QT_QPA_UPDATE_IDLE_TIME=0 build/bench/home_scroll_bench [W H [STEPS]]
#include "QmlProbe.h"
#include "TestContext.h"
#include "WindowFixture.h"
#include "app/Routes.h"
#include "screens/notes/HomeScreen.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(VelmorPlugin)

namespace {

// Twenty notes with everything a card can show: HTML bodies, three tags, a category, two dates and
// three attachments (so the "+1 dosya daha..." line too).
QByteArray richPage()
{
    QByteArray notes;
    for (int i = 1; i <= 20; ++i) {
        const QByteArray n = QByteArray::number(i);
        notes +=
            (i > 1 ? "," : "") + QByteArray(R"({"id":)") + n + R"(,"title":"Not )" + n +
            R"(","content":"<h3>Toplantı )" + n +
            R"(</h3><p>Toplantıda <b>sürüm planı</b> konuşuldu; <i>hata listesi</i> gözden geçirildi, müşteri geri bildirimleri toplandı ve yeni görevler dağıtıldı.</p><ul><li>Birinci madde</li><li>İkinci madde</li></ul>",
            "tags":["iş","toplantı","sürüm","acil"],"is_pinned":)" +
            (i % 4 == 0 ? "true" : "false") +
            R"(,"created_at":"2026-01-05 09:05:00","updated_at":"2026-01-06 10:00:00",
            "category":{"id":2,"name":"İş","color":"#10b981"},
            "attachments":[{"id":1,"file_name":"rapor.pdf","file_size":1048576,"mime_type":"application/pdf","download_url":"https://127.0.0.1/x"},
                           {"id":2,"file_name":"tablo.xlsx","file_size":2048,"mime_type":"application/vnd.ms-excel"},
                           {"id":3,"file_name":"foto.png","file_size":4096,"mime_type":"image/png"}]})";
    }
    return R"({"success":true,"data":{"notes":[)" + notes + R"(],"pagination":{"page":1,"total_pages":3}}})";
}

void waitFor(const std::function<bool()>& done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!done()) {
        std::fprintf(stderr, "home_scroll_bench: timed out\n");
        std::exit(1);
    }
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, std::size_t(share * (values.size() - 1) + 0.5));
    return values[at];
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const QStringList args = application.arguments();
    const QSize size(args.size() > 2 ? args[1].toInt() : 1920, args.size() > 2 ? args[2].toInt() : 1080);
    const int steps = args.size() > 3 ? args[3].toInt() : 400;

    WindowFixture w([](FakeService& service) {
        service.on("GET", TestContext::api("/notes"), FakeAnswer::json(200, richPage()));
    });
    QQuickWindow* window = w.app.window();
    window->resize(size);
    RouteArgs session;
    session.sessionCookie = QStringLiteral("PHPSESSID=bench");
    session.username = QStringLiteral("ayşe");
    auto* home = qobject_cast<HomeScreen*>(routes::create(routes::home, w.app.context(), session));
    w.app.navigator().replace(w.app.navigator().top(), home);
    waitFor([&] { return home->notes().size() == 20 && !home->isLoading(); });
    QQuickItem* list = nullptr;
    waitFor([&] {
        return (list = qmlprobe::itemNamed(window->contentItem(), QStringLiteral("content"))) && list->height() > 0;
    });
    // Settle: the first frames make the cards.
    for (int i = 0; i < 5; ++i) {
        bool swapped = false;
        auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
        window->update();
        waitFor([&] { return swapped; });
        QObject::disconnect(connection);
    }

    const qreal top = list->property("originY").toReal();
    const qreal bottom = std::max(top, top + list->property("contentHeight").toReal() - list->height() +
                                           list->property("bottomMargin").toReal());
    const qreal stride = 24; // a steady wheel or trackpad scroll
    std::vector<double> frames;
    frames.reserve(steps);
    qreal y = top;
    qreal direction = 1;
    QElapsedTimer clock;
    for (int step = 0; step < steps; ++step) {
        y += direction * stride;
        if (y > bottom || y < top) {
            direction = -direction;
            y = std::clamp(y, top, bottom);
        }
        bool swapped = false;
        double took = 0;
        auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&] {
            if (!swapped)
                took = clock.nsecsElapsed() / 1e6;
            swapped = true;
        });
        clock.start();
        list->setProperty("contentY", y);
        // A step that lands where the list already stands (at either end) still draws a frame.
        window->update();
        waitFor([&] { return swapped; });
        QObject::disconnect(connection);
        frames.push_back(took);
    }
    std::printf("notes home scroll, %dx%d, %d cards in %d column(s), %d frames, software renderer (%s)\n",
                size.width(), size.height(), int(home->notes().size()), list->property("columns").toInt(),
                steps, qPrintable(QGuiApplication::platformName()));
    std::printf("frame time ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n", percentile(frames, 0.5),
                percentile(frames, 0.9), percentile(frames, 0.99),
                *std::max_element(frames.begin(), frames.end()));
    return 0;
}
