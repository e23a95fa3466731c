// The largest stall of the event loop while one attachment is downloaded and written, through
// the notes home's download and through the editor's. A 1 ms timer runs alongside; the longest
// gap between two of its ticks is the stall (a window would freeze that long).
// Usage: stall_bench ORIGIN CA_FILE FOLDER   (ORIGIN serves /file.bin and /uploads/file.bin;
// USERPROFILE and FOLDER are where the two paths write)
#include "api/ApiConfig.h"
#include "api/HttpClient.h"
#include "app/DesktopServices.h"
#include "app/MessageLine.h"
#include "app/Navigator.h"
#include "screens/notes/AttachmentDownload.h"
#include "screens/notes/TransferProgress.h"
#include "screens/notes/NoteDetailScreen.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

struct BenchDesktop : DesktopServices {
    QString folder;
    void setClipboardText(const QString&) override {}
    void setClipboardContent(const QString&, const QString&) override {}
    void openFolder(const QString&) override {}
    void pickFiles(QObject*, const QStringList&, FilesPicked done) override { done({}, {}); }
    QString downloadsFolder() const override { return folder; }
};

// Runs `start` with the event loop that it must end, and spins that loop; returns the longest gap
// between two ticks of a 1 ms timer, in milliseconds.
double longestStall(const std::function<void(QEventLoop&)>& start)
{
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    probe.start();
    start(loop);
    loop.exec();
    return longest / 1e6;
}

// The same, until the message line shows a message; also returns that message.
std::pair<double, QString> measure(MessageLine& messages, const std::function<void()>& start)
{
    QMetaObject::Connection connection;
    const double stall = longestStall([&](QEventLoop& loop) {
        connection = QObject::connect(&messages, &MessageLine::currentChanged, &loop, [&] {
            if (messages.showing())
                loop.quit();
        });
        start();
    });
    QObject::disconnect(connection);
    const QString text = messages.requestedTexts().value(messages.requestedTexts().size() - 1);
    messages.dismiss();
    return {stall, text};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: stall_bench ORIGIN CA_FILE FOLDER\n");
        return 2;
    }
    const QString origin = QString::fromLocal8Bit(argv[1]);
    ApiConfig::configure(origin);
    HttpClient http;
    if (!http.addTrustedCertificates(QString::fromLocal8Bit(argv[2])).isEmpty())
        return 2;
    Navigator navigator;
    MessageLine messages;
    BenchDesktop desktop;
    desktop.folder = QString::fromLocal8Bit(argv[3]);
    AppContext context{&http, &navigator, &messages, nullptr, &desktop};

    QObject home;
    TransferProgress homeProgress(&home);
    const auto [homeStall, homeText] = measure(messages, [&] {
        AttachmentDownload::start(context, QStringLiteral("PHPSESSID=bench"),
                                  origin + QStringLiteral("/file.bin"), QStringLiteral("bench.bin"), &home,
                                  homeProgress);
    });
    std::printf("home:   largest stall %.1f ms (%s)\n", homeStall, qPrintable(homeText));

    auto* editor = new NoteDetailScreen(context, std::make_shared<Json>(Json{{"id", 1}}),
                                        QStringLiteral("PHPSESSID=bench"));
    navigator.push(editor);
    const auto [editorStall, editorText] = measure(messages, [&] {
        editor->_downloadAttachment(Json{{"file_name", "bench.bin"}, {"file_path", "file.bin"}});
    });
    std::printf("editor: largest stall %.1f ms (%s)\n", editorStall, qPrintable(editorText));

    // For comparison on this machine: the loop doing nothing for a second, and the same file
    // written on the interface thread.
    const double idleStall =
        longestStall([](QEventLoop& loop) { QTimer::singleShot(1000, &loop, &QEventLoop::quit); });
    std::printf("idle:   largest stall %.1f ms over 1 s\n", idleStall);
    QFile downloaded(QDir(desktop.folder).filePath(QStringLiteral("bench.bin")));
    const QByteArray bytes = downloaded.open(QIODevice::ReadOnly) ? downloaded.readAll() : QByteArray();
    const double inlineStall = longestStall([&](QEventLoop& loop) {
        QTimer::singleShot(5, &loop, [&] {
            AttachmentDownload::writeFile(QDir(desktop.folder).filePath(QStringLiteral("inline.bin")), bytes);
            QTimer::singleShot(5, &loop, &QEventLoop::quit);
        });
    });
    std::printf("inline: largest stall %.1f ms writing the same %lld bytes on the interface thread\n",
                inlineStall, static_cast<long long>(bytes.size()));
    QFile::remove(QDir(desktop.folder).filePath(QStringLiteral("inline.bin")));

    const bool saved = homeText.startsWith(QStringLiteral("Dosya indirildi")) &&
                       editorText.endsWith(QStringLiteral("başarıyla indirildi!"));
    return saved ? 0 : 1;
}
