// A working day in a few minutes: the real window (offscreen) against the stand-in service on
// loopback, driven through page loads of the notes home, note openings with an edit and a save, and
// attachment downloads. Prints the client's and the service's memory after the first tenth of the
// work and at the end.
// Usage: soak_bench [PAGE_LOADS [EDIT_EVERY [DOWNLOAD_EVERY]]]   (default 2000 4 10: a quarter as many
// edits, a tenth as many downloads; 0 leaves that kind out, to tell which one grows)
#include "ServiceProcess.h"
#include "TestContext.h"
#include "api/Requests.h"
#include "app/MyApp.h"
#include "prefs/AppSettings.h"
#include "screens/account/LoginScreen.h"
#include "screens/notes/AttachmentDownload.h"
#include "screens/notes/HomeScreen.h"
#include "screens/notes/NoteDetailScreen.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

// Starts the service in a scratch folder, fills one account over HTTP, then drives the client's
// screens from a single zero-delay timer event in main. Each Soak step starts an action on the top
// screen and spins waitUntil until the screen's own state shows it has finished, so the steps run
// strictly one after another. signIn has to come first, since the later steps expect the notes
// home on top. A counter of drawn frames lets steps wait for drawing too. Growth is the difference
// between two Snapshots, and a step that times out ends the process through fail.
Q_IMPORT_QML_PLUGIN(VelmorPlugin)

namespace {

const QString demoUser = QStringLiteral("demo");
const QString demoPassword = QStringLiteral("Velmor2026!");
constexpr int seededNotes = 60;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "soak: %s\n", what);
    std::exit(1);
}

// Runs the event loop until `done` holds. Objects let go (deleteLater) by the caller's own code
// are not deleted in this nested loop: see Soak::endOfEvent.
void waitUntil(const std::function<bool()>& done, const char* what, int timeoutMs = 30000)
{
    // A condition that already holds returns without running any events. Otherwise `done` is
    // called about every millisecond, so it should be cheap and free of side effects.
    if (done())
        return;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    // The loop is the timer's context object, so a timeout left over from a finished wait is
    // dropped with the loop. Exit code 1 tells a timeout from quit(), which makes exec() return 0.
    QTimer::singleShot(timeoutMs, &loop, [&] { loop.exit(1); });
    if (loop.exec() != 0)
        fail(what);
}

// Resident memory of a process, in KiB, from /proc/<pid>/status.
long residentKiB(const std::string& pid)
{
    // `pid` may also be "self". The prefix "VmRSS:" is six characters long; from "VmRSS:   1234
    // kB", stol skips the blanks and stops before the unit, giving 1234. The result is -1 when the
    // file can't be read or has no such line.
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// All three values are in KiB.
struct Snapshot {
    long clientRss = 0;
    long clientHeap = 0;
    long serviceRss = 0;
};

// --- Seeding through the API: notes like a user's, with tags, categories and some files. ---

std::string noteBody(int index)
{
    // The size is counted in UTF-8 bytes and whole paragraphs are added, so a body ends at or a
    // little past 1500 bytes.
    std::string body = "<h3>Not " + std::to_string(index) + "</h3>";
    while (body.size() < 1500)
        body += "<p>Toplantıda <b>sürüm planı</b> konuşuldu; <i>hata listesi</i> gözden geçirildi.</p>";
    return body;
}

// Signs in with its own session, separate from the one the login screen opens later. The client
// must already know the service's address and certificate.
void seed(HttpClient& http)
{
    const HttpResponse login = sendAndWait(
        http,
        api::request("POST", api::url(ApiConfig::apiBaseUrl(), "/auth/login"), ApiConfig::jsonHeader(),
                     Json{{"username", demoUser.toStdString()}, {"password", demoPassword.toStdString()}}));
    const QByteArray setCookie = login.header("set-cookie");
    if (login.status != 200 || !setCookie.startsWith("PHPSESSID="))
        fail("the demo account could not sign in");
    // Only the name=value part goes back to the service: "PHPSESSID=abc; path=/" becomes
    // "PHPSESSID=abc".
    const QString cookie = QString::fromLatin1(setCookie.left(setCookie.indexOf(';')));
    const HttpResponse categories =
        sendAndWait(http, api::request("GET", api::url(ApiConfig::apiBaseUrl(), "/categories"),
                                       ApiConfig::getHeaders(cookie)));
    const Json categoryList = api::parseBody(categories)["data"];
    if (!categoryList.is_array() || categoryList.empty())
        fail("no categories");
    for (int i = 0; i < seededNotes; ++i) {
        Json note = Json::object();
        note["title"] = "Soak " + std::to_string(i);
        note["content"] = noteBody(i);
        note["tags"] = Json::array({"iş", "soak", "etiket" + std::to_string(i % 5)});
        // Categories are dealt out in turn, and the numbered tag above cycles through etiket0 to
        // etiket4, so notes share both.
        note["category_id"] = categoryList[std::size_t(i) % categoryList.size()]["id"];
        const HttpResponse created =
            sendAndWait(http, api::request("POST", api::url(ApiConfig::apiBaseUrl(), "/notes"),
                                           ApiConfig::getHeaders(cookie), note));
        if (created.status != 200 && created.status != 201)
            fail("a note could not be created");
        // Notes 0, 3, 6 up to 57 get a file, 20 of the 60. Each is 64 KiB of one letter, chosen by
        // index: note 27 gets 'b'.
        if (i % 3 != 0)
            continue;
        const Json id = api::parseBody(created)["data"]["note"]["id"];
        HttpRequest upload = api::request(
            "POST",
            api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/notes/%1/attachments").arg(id.get<qint64>())),
            {{"Cookie", cookie.toUtf8()}});
        upload.files = {{QStringLiteral("ek-%1.txt").arg(i), QByteArray(64 * 1024, char('a' + i % 26))}};
        if (sendAndWait(http, upload).status != 200)
            fail("a file could not be uploaded");
    }
}

// --- The driver ---

class Soak {
public:
    Soak(MyApp& app, qint64 servicePid, QString downloads)
        : m_app(app), m_servicePid(std::to_string(servicePid)), m_downloads(std::move(downloads))
    {
        // With the window as context object, the lambda runs in the window's thread, so the plain
        // int needs no lock.
        QObject::connect(app.window(), &QQuickWindow::frameSwapped, app.window(), [this] { ++m_frames; });
    }

    void signIn()
    {
        auto* login = qobject_cast<LoginScreen*>(m_app.navigator().top());
        if (!login)
            fail("no login screen at start");
        login->setUsername(demoUser);
        login->setPassword(demoPassword);
        login->_login();
        // home() is null while the login screen is still on top, so it is tested before anything
        // is read from it.
        waitUntil([&] { return home() && !home()->isLoading() && !home()->notes().isEmpty(); },
                  "no notes home");
        home()->setWelcomeDelayForTesting(0);
    }

    void loadPage(int page)
    {
        // Waiting for isLoading() to be false is not enough, as that would also hold before a load
        // had begun; the first record must differ as well. value(0) gives a default record when
        // the list is empty.
        const NoteRecord before = home()->notes().value(0);
        home()->_loadNotes(page);
        waitUntil([&] { return !home()->isLoading() && home()->notes().value(0) != before; }, "page load");
        waitForFrame();
    }

    // `serial` picks both the row and the text: with 20 visible rows, serial 1007 opens row 7 and
    // writes "007".
    void editNote(int serial)
    {
        // Kept in a variable because home() returns null while the editor is on top.
        HomeScreen* notesHome = home();
        notesHome->_openNoteAt(serial % int(notesHome->visibleNotes()->rowCount()));
        auto* detail = qobject_cast<NoteDetailScreen*>(m_app.navigator().top());
        if (!detail)
            fail("no editor");
        waitForFrame();
        detail->_startEditing();
        // The same length every time, so that the account itself does not grow.
        detail->setBodyText(
            QStringLiteral("<p>Düzenleme %1</p>").arg(serial % 1000, 3, 10, QLatin1Char('0')));
        detail->_saveNote();
        waitUntil([&] { return !detail->isEditing() && !detail->isBusy(); }, "save");
        // Taken before the editor closes, so that the reload which follows can be told from the
        // list as it stood.
        const NoteRecord before = notesHome->notes().value(0);
        m_app.navigator().close(detail);
        waitUntil(
            [&] {
                return home() == notesHome && !notesHome->isLoading() &&
                       notesHome->notes().value(0) != before;
            },
            "reload after the editor");
        dismissMessages();
    }

    // Downloads the first attachment of the first visible note that has one. If the current page
    // has none, it loads page 1 and tries again, which relies on that page holding a note with a
    // file.
    void download()
    {
        const NoteListModel* cards = home()->visibleNotes();
        int row = 0;
        while (row < cards->rowCount() && !AttachmentDownload::sourceOf(cards->noteAt(row).get(), 0))
            ++row;
        if (row == cards->rowCount()) {
            loadPage(1);
            return download();
        }
        const std::optional<QString> name =
            AttachmentDownload::sourceOf(cards->noteAt(row).get(), 0)->fileName;
        // Removes the copy an earlier round left, so the folder doesn't fill up with repeats.
        // Without a name the path is the folder itself, which QFile::remove leaves alone.
        QFile::remove(QDir(m_downloads).filePath(name.value_or(QString())));
        home()->_openAttachmentAt(row, 0);
        waitUntil(
            [&] {
                return m_app.messages().showing() && m_app.messages().text().startsWith("Dosya indirildi");
            },
            "download");
        // The wait above recognises success by the message text, so a message left showing would
        // pass for the next download's.
        dismissMessages();
    }

    Snapshot measure()
    {
        // Pending deletions run first and a frame is drawn after them, so that closed screens are
        // not counted as memory in use.
        endOfEvent();
        waitForFrame();
        const struct mallinfo2 heap = mallinfo2();
        return {residentKiB("self"), long(heap.uordblks / 1024), residentKiB(m_servicePid)};
    }

    // Null whenever another screen is on top; the waits use this to see that the notes home is
    // back.
    HomeScreen* home() const { return qobject_cast<HomeScreen*>(m_app.navigator().top()); }

    // The whole soak runs inside one event of the main loop, so what it lets go (a closed
    // editor's screen and its view) would wait for the end of the run; a person's clicks each
    // return to the main loop, which deletes them at once.
    static void endOfEvent() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private:
    // A person reads a message or lets it time out before the next one; the soak goes faster.
    void dismissMessages()
    {
        while (m_app.messages().showing())
            m_app.messages().dismiss();
    }

    void waitForFrame()
    {
        // The count is read before the update is requested, so the new frame can't be missed. The
        // request is needed because an unchanged scene draws no frames.
        const int frames = m_frames;
        m_app.window()->update();
        waitUntil([&] { return m_frames > frames; }, "frame", 5000);
    }

    MyApp& m_app;
    std::string m_servicePid;
    QString m_downloads;
    int m_frames = 0;
};

void print(const char* label, const Snapshot& s)
{
    std::printf("%-12s client RSS %7.1f MiB, heap in use %7.1f MiB; service RSS %7.1f MiB\n", label,
                s.clientRss / 1024.0, s.clientHeap / 1024.0, s.serviceRss / 1024.0);
}

// Percentage relative to `first`, which must not be zero: 200 to 250 gives 25.
double change(long first, long last)
{
    return 100.0 * double(last - first) / double(first);
}

} // namespace

int main(int argc, char* argv[])
{
    // At least 10, so that a tenth of the loads is at least 1 and the first snapshot is taken.
    // Text that is not a number counts as 0 and is raised to 10 here, while for the other two it
    // turns that kind of work off.
    const int pageLoads = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    const int editEvery = argc > 2 ? std::max(0, std::atoi(argv[2])) : 4;
    const int downloadEvery = argc > 3 ? std::max(0, std::atoi(argv[3])) : 10;
    // Declared before the service and the app, so it is destroyed after them and the folder
    // outlives both.
    QTemporaryDir scratch;
    // The environment is set before QGuiApplication is built, because the platform is chosen
    // there, and before the settings are opened, which keeps the run's configuration in the
    // scratch folder.
    qputenv("XDG_CONFIG_HOME", scratch.filePath("config").toUtf8());
    qputenv("USERPROFILE", scratch.filePath("home").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication application(argc, argv);

    ServiceProcess service(true, scratch.filePath("service"));
    service.setSetting("VELMOR_SERVICE_QUIET", "1");
    if (!service.start())
        fail("the service did not start");
    // An empty result means success here and for the certificate below. Both come before seed,
    // whose requests need the address and the trust.
    if (!ApiConfig::configure(service.origin(), {}).isEmpty())
        fail("bad origin");
    AppSettings::init();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    MyApp app;
    if (!app.http().addTrustedCertificates(service.caFile()).isEmpty())
        fail("the service's certificate could not be read");
    seed(app.http());
    if (!app.start())
        fail("the window could not be loaded");

    // Runs once exec() has started; the quit() at the end would have no effect before that.
    QTimer::singleShot(0, &application, [&] {
        QElapsedTimer clock;
        clock.start();
        // This folder has to agree with the USERPROFILE set above, or old downloads would not be
        // found and removed.
        Soak soak(app, service.processId(), scratch.filePath("home/Downloads"));
        soak.signIn();
        // At least 1, since the loop takes `i % pages`.
        const int pages = std::max(1, soak.home()->totalPages());
        Snapshot first;
        int edits = 0, downloads = 0;
        for (int i = 0; i < pageLoads; ++i) {
            soak.loadPage(1 + i % pages);
            Soak::endOfEvent();
            // Work falls on the last load of each group: with 4, on i = 3, 7, 11 and so on, which
            // makes 500 edits in 2000 loads. The test for zero comes first to avoid a modulo by
            // zero.
            if (editEvery > 0 && i % editEvery == editEvery - 1) {
                soak.editNote(edits++);
                Soak::endOfEvent();
            }
            if (downloadEvery > 0 && i % downloadEvery == downloadEvery - 1) {
                soak.download();
                ++downloads;
                Soak::endOfEvent();
            }
            // With 2000 loads this is i = 199, after that round's edit and download. Starting the
            // comparison here leaves the growth of the warm-up out of the percentages.
            if (i + 1 == pageLoads / 10) {
                first = soak.measure();
                print("after 10%:", first);
                std::fflush(stdout);
            }
        }
        const Snapshot last = soak.measure();
        print("at the end:", last);
        std::printf("%d page loads (%d pages), %d edits and saves, %d downloads in %.0f s\n", pageLoads,
                    pages, edits, downloads, clock.elapsed() / 1000.0);
        std::printf("change: client RSS %+.1f%%, client heap %+.1f%%, service RSS %+.1f%%\n",
                    change(first.clientRss, last.clientRss), change(first.clientHeap, last.clientHeap),
                    change(first.serviceRss, last.serviceRss));
        QCoreApplication::quit();
    });
    return application.exec();
}
