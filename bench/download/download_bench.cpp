// Downloads one attachment through the notes home's download path (HTTPS, whole file in memory,
// written into the Downloads folder) and prints the time and the peak resident memory.
// Usage: download_bench URL CA_FILE   (USERPROFILE chooses the folder written into)
#include "api/HttpClient.h"
#include "app/MessageLine.h"
#include "app/Navigator.h"
#include "screens/notes/AttachmentDownload.h"
#include "screens/notes/TransferProgress.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/resource.h>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: download_bench URL CA_FILE\n");
        return 2;
    }
    HttpClient http;
    if (!http.addTrustedCertificates(QString::fromLocal8Bit(argv[2])).isEmpty())
        return 2;
    Navigator navigator;
    MessageLine messages;
    AppContext context{&http, &navigator, &messages, nullptr, nullptr};
    QObject screen;
    TransferProgress progress(&screen);
    QElapsedTimer timer;
    timer.start();
    AttachmentDownload::start(context, QStringLiteral("PHPSESSID=bench"), QString::fromLocal8Bit(argv[1]),
                              QStringLiteral("bench.bin"), &screen,
                              progress);
    QObject::connect(&messages, &MessageLine::currentChanged, &app, [&] {
        if (messages.showing())
            app.quit();
    });
    app.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("velmor: %.3f s, peak RSS %.1f MiB (%s)\n", seconds, usage.ru_maxrss / 1024.0,
                qPrintable(messages.requestedTexts().value(0)));
    return messages.requestedTexts().value(0).startsWith(QLatin1String("Dosya indirildi")) ? 0 : 1;
}
