// The file dialog: where the desktop offers none of its own, the program's dialog opens in place of
// Qt Quick's single-file one and takes several files in one choice (Ctrl+click, Shift+click),
// names its rows for assistive technology and offers only the kinds asked for. Where the desktop
// has a dialog (GTK's, under X), that one opens instead, in Turkish and for several files.
#include "QmlProbe.h"
#include "TestMain.h"
#include "WindowFixture.h"
#include "app/DesktopServices.h"
#include "app/FilePickerDialog.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>
#include <type_traits>

// The data rows carry DesktopFacts through QVariant, which needs the type known to Qt's meta-type
// system. The macro specialises a Qt template, so it has to stand outside the namespace below.
Q_DECLARE_METATYPE(DesktopServices::DesktopFacts)

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_filepicker {

namespace {

// A folder with files of several kinds, a subfolder and a hidden file.
struct Folder {
    // The directory and its files are deleted with this object, so a Folder is declared ahead of
    // the dialog that reads it and outlives it.
    QTemporaryDir dir;
    Folder()
    {
        // Each name tests a rule: "c.PDF" that case is ignored, "d.exe" that other kinds are left
        // out, ".gizli.pdf" that a hidden file stays out though its kind matches, "alt/e.pdf" that
        // a subfolder is listed and its content is not.
        for (const char* name : {"a.pdf", "b.txt", "c.PDF", "d.exe", ".gizli.pdf", "alt/e.pdf"}) {
            const QString path = dir.filePath(QString::fromUtf8(name));
            // Opening a file for writing does not create missing folders, so "alt" has to exist
            // before "alt/e.pdf" is opened.
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 1536 bytes are one and a half KiB, so the size shown starts with "1";
            // rowsAreNamedForAssistiveTechnology relies on that.
            file.write(QByteArray(1536, 'x'));
        }
    }
    QString path(const char* name) const
    {
        return QFileInfo(dir.filePath(QString::fromUtf8(name))).absoluteFilePath();
    }
};

// Keeps the model's own order, so a comparison with the result checks the sorting as well as the
// filtering.
QStringList names(FilePickerDialog& dialog)
{
    QStringList found;
    for (const QFileInfo& entry : dialog.entries()->entries())
        found.append(entry.fileName());
    return found;
}

// Searches breadth-first: the list grows by each item's children while it is walked, which is why
// it goes by index and not by iterator. Returns null when no row matches yet, so that callers can
// poll it.
QQuickItem* rowNamed(QQuickWindow* window, const QString& start)
{
    QList<QQuickItem*> all{window->contentItem()};
    for (qsizetype i = 0; i < all.size(); ++i) {
        QQuickItem* item = all[i];
        // Only the start is compared, because the name goes on with the size and, for a chosen
        // row, with ", seçili".
        if (item->isVisible() && item->property("accessibleName").toString().startsWith(start))
            return item;
        all.append(item->childItems());
    }
    return nullptr;
}

// The few GTK functions that drive the desktop's file dialog as a user would, looked up in the GTK
// library that the platform theme loaded (the test links no GTK of its own).
class Gtk {
public:
    // Has the memory layout of GLib's GList, so the order of the fields must not change. Singly
    // linked GSList nodes are read through it too; they end after `next`, so `prev` must not be
    // touched there.
    struct List {
        void* data;
        List* next;
        List* prev;
    };
    static constexpr int responseOk = -5;     // GTK_RESPONSE_OK, the dialog's accept button
    static constexpr int responseCancel = -6; // GTK_RESPONSE_CANCEL

    // RTLD_NOLOAD gives a handle only for a library that is already in the process and null
    // otherwise, so an object made before GTK is loaded stays unusable.
    Gtk() : m_gtk(dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_NOLOAD)), m_glib(dlopen("libglib-2.0.so.0", RTLD_NOW | RTLD_NOLOAD))
    {
    }
    // Each successful dlopen took a reference, given back here; the platform theme's own reference
    // keeps GTK in memory.
    ~Gtk()
    {
        if (m_gtk)
            dlclose(m_gtk);
        if (m_glib)
            dlclose(m_glib);
    }
    // Has to be checked before any other method, since they look up and call functions through
    // both handles without asking again.
    bool loaded() const { return m_gtk && m_glib; }

    // The shown top-level window with this title.
    void* shownWindow(const QString& title) const
    {
        // The caller owns the list but not the windows in it, so only the nodes are freed below
        // and the pointer returned still belongs to GTK.
        auto* list = call<List* (*)()>("gtk_window_list_toplevels");
        void* found = nullptr;
        for (List* at = list; at; at = at->next) {
            const char* text = call<const char* (*)(void*)>("gtk_window_get_title", at->data);
            // GTK lists hidden windows too, and a title may be null. Without the visibility check,
            // a closed dialog that still exists would be taken for an open one.
            if (text && QString::fromUtf8(text) == title && call<int (*)(void*)>("gtk_widget_get_visible", at->data))
                found = at->data;
        }
        reinterpret_cast<void (*)(List*)>(dlsym(m_glib, "g_list_free"))(list);
        return found;
    }
    bool selectsMultiple(void* chooser) const
    {
        return call<int (*)(void*)>("gtk_file_chooser_get_select_multiple", chooser);
    }
    // A response without a button, or a button without a label, gives an empty string, so the
    // test's comparison fails instead of reading through null. The label stays GTK's and is copied
    // into the QString.
    QString buttonLabel(void* dialog, int response) const
    {
        void* button = call<void* (*)(void*, int)>("gtk_dialog_get_widget_for_response", dialog, response);
        const char* label = button ? call<const char* (*)(void*)>("gtk_button_get_label", button) : nullptr;
        return label ? QString::fromUtf8(label) : QString();
    }
    // GTK may have to load the folder first, so the selection can appear some time after this
    // returns; callers wait on selectedCount(). The temporary UTF-8 bytes live until the call has
    // ended.
    void select(void* chooser, const QString& path) const
    {
        call<int (*)(void*, const char*)>("gtk_file_chooser_select_filename", chooser, path.toUtf8().constData());
    }
    // What Ctrl+A does in the dialog's file list.
    void selectAll(void* chooser) const { call<void (*)(void*)>("gtk_file_chooser_select_all", chooser); }
    // Counts by asking for the chosen names, which is a new list on every call. An empty choice is
    // a null list and gives 0.
    int selectedCount(void* chooser) const
    {
        auto* list = call<List* (*)(void*)>("gtk_file_chooser_get_filenames", chooser);
        int count = 0;
        for (List* at = list; at; at = at->next)
            ++count;
        // Both the nodes and the strings in them belong to the caller, so g_free is handed over to
        // release each string along with its node.
        reinterpret_cast<void (*)(List*, void (*)(void*))>(dlsym(m_glib, "g_slist_free_full"))(
            list, reinterpret_cast<void (*)(void*)>(dlsym(m_glib, "g_free")));
        return count;
    }
    // Emits the dialog's response as its button would. The window is GTK's and not part of the Qt
    // scene, so QTest's mouse clicks cannot reach it.
    void respond(void* dialog, int response) const
    {
        call<void (*)(void*, int)>("gtk_dialog_response", dialog, response);
    }

private:
    // `Function` must be the exact C signature, as the compiler cannot check it against the
    // library; the return type follows from it. With `int (*)(void*)` for gtk_widget_get_visible,
    // for example, the call yields an int.
    template <typename Function, typename... Args>
    std::invoke_result_t<Function, Args...> call(const char* name, Args... args) const
    {
        return reinterpret_cast<Function>(dlsym(m_gtk, name))(args...);
    }

    void* m_gtk;
    void* m_glib;
};

} // namespace

// The tests climb from the parts to the whole: first the static functions of DesktopServices on
// tables of input, then FilePickerDialog driven without a window, and last pickFiles() in a real
// window, with the program's dialog and with the desktop's.
class TestFilePicker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qmlprobe::setUp(); }
    // Runs before every data row as well as every test, so a QML warning is charged to the row
    // that caused it when cleanup() looks.
    void init() { qmlprobe::warnings().clear(); }
    void cleanup() { qmlprobe::verifyNoWarnings(); }

    void extensionsOfNameFilters_data();
    void extensionsOfNameFilters();
    void anyCaseFilters_data();
    void anyCaseFilters();
    void fileDialogChoice_data();
    void fileDialogChoice();
    void offersFoldersThenTheKindsAskedFor();
    void choosingWithModifiers_data();
    void choosingWithModifiers();
    void foldersOpenAndCloseAcceptsOrCancels();
    void rowsAreNamedForAssistiveTechnology();
    void severalFilesInOneChoiceInTheRealWindow();
    void desktopDialogTakesSeveralFiles();
};

void TestFilePicker::extensionsOfNameFilters_data()
{
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("extensions");
    QTest::newRow("none: every file") << QStringList{} << QStringList{};
    // The text before the brackets is dropped, and each pattern loses its star and dot and becomes
    // lower-case: "*.DOC" gives "doc".
    QTest::newRow("described") << QStringList{"Belgeler (*.pdf *.DOC)"} << QStringList{"pdf", "doc"};
    QTest::newRow("bare patterns") << QStringList{"*.png *.jpg"} << QStringList{"png", "jpg"};
    // Extensions keep the order in which they first appear: "html" from A, then only "css" from B.
    QTest::newRow("twice named once")
        << QStringList{"A (*.html)", "B (*.html *.css)"} << QStringList{"html", "css"};
    // A single bare star empties the whole list, "pdf" included, because an empty list stands for
    // every file.
    QTest::newRow("a star offers everything")
        << QStringList{"Belgeler (*.pdf)", "Tüm dosyalar (*)"} << QStringList{};
}

void TestFilePicker::extensionsOfNameFilters()
{
    QFETCH(QStringList, filters);
    QFETCH(QStringList, extensions);
    QCOMPARE(DesktopServices::extensionsOf(filters), extensions);
}

void TestFilePicker::anyCaseFilters_data()
{
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("anyCase");
    // Each letter turns into a lower-case and upper-case pair whatever its case was, and a digit
    // stays: "Mp4" becomes "[mM][pP]4". The description is left as it is.
    QTest::newRow("described") << QStringList{"Belgeler (*.pdf *.Mp4)"}
                               << QStringList{"Belgeler (*.[pP][dD][fF] *.[mM][pP]4)"};
    QTest::newRow("bare patterns, digits and signs kept") << QStringList{"*.3gp *.tar-gz"}
                                                          << QStringList{"*.3[gG][pP] *.[tT][aA][rR]-[gG][zZ]"};
    QTest::newRow("every file") << QStringList{"Tüm dosyalar (*)"} << QStringList{"Tüm dosyalar (*)"};
    QTest::newRow("none") << QStringList{} << QStringList{};
}

void TestFilePicker::anyCaseFilters()
{
    QFETCH(QStringList, filters);
    QFETCH(QStringList, anyCase);
    QCOMPARE(DesktopServices::anyCaseFilters(filters), anyCase);
    // The extensions offered stay those of the filters as given.
    QCOMPARE(DesktopServices::extensionsOf(anyCase).size(), DesktopServices::extensionsOf(filters).size());
}

void TestFilePicker::fileDialogChoice_data()
{
    using Facts = DesktopServices::DesktopFacts;
    QTest::addColumn<Facts>("facts");
    QTest::addColumn<bool>("desktopDialog");
    // The theme plugins that Debian's packages install: GTK's and the desktop portal's.
    const QStringList debian{"gtk3", "xdgdesktopportal", "flatpak", "snap"};
    // Fills in the three names and the Debian plugins; the other facts keep the struct's defaults
    // until a row changes its own copy.
    const auto facts = [&](const char* platform, const char* requestedTheme, const char* desktop) {
        Facts f;
        f.platform = QString::fromLatin1(platform);
        f.requestedTheme = QString::fromLatin1(requestedTheme);
        f.desktop = QString::fromLatin1(desktop);
        f.themePlugins = debian;
        return f;
    };
    const auto row = [](const char* name, const Facts& f, bool desktopDialog) {
        QTest::newRow(name) << f << desktopDialog;
    };
    row("offscreen", facts("offscreen", "", ""), false);
    // A theme asked for by name counts even on a platform that would otherwise have no desktop
    // dialog, as the row above shows.
    row("offscreen, GTK's theme asked for", facts("offscreen", "gtk3", ""), true);
    row("GNOME with GTK's theme", facts("xcb", "", "GNOME"), true);
    Facts bare = facts("xcb", "", "GNOME");
    // The desktop's name is not enough: with no plugin to provide the dialog, the same GNOME gives
    // the program's own.
    bare.themePlugins.clear();
    row("GNOME without it: the built-in theme", bare, false);
    // The desktop may be a colon-separated list, and here the name that decides is the second.
    row("Ubuntu's GNOME, names in a list", facts("xcb", "", "ubuntu:GNOME"), true);
    row("Cinnamon on Wayland", facts("wayland", "", "X-Cinnamon"), true);
    row("KDE without its plugin", facts("xcb", "", "KDE"), false);
    Facts kde = facts("wayland", "", "KDE");
    // KDE's dialog needs the "kde" plugin; the GTK plugin, installed in the row before as well,
    // does not stand in for it.
    kde.themePlugins.append(QStringLiteral("kde"));
    row("KDE with its plugin", kde, true);
    row("a desktop without a theme of its own", facts("wayland", "", "sway"), false);
    // An installed theme that is asked for wins over the desktop, so GNOME's dialog is not used
    // here. In the next row the same theme is not installed, the request is passed over and GNOME
    // decides again.
    Facts qt6ct = facts("xcb", "qt6ct", "GNOME");
    qt6ct.themePlugins.append(QStringLiteral("qt6ct"));
    row("asked for a theme without a dialog", qt6ct, false);
    row("asked for a theme not installed", facts("xcb", "qt6ct", "GNOME"), true);
    // The name is compared without regard to case and only up to the colon, so this asks for
    // "gtk3".
    row("asked for with options, in capitals", facts("xcb", "GTK3:dialogs=x", ""), true);
    // The portal counts only while it answers on the bus. When silent, the desktop decides as if
    // nothing had been asked for: no on KDE without its plugin, yes on GNOME.
    Facts portal = facts("xcb", "xdgdesktopportal", "KDE");
    portal.portalOnBus = true;
    row("the portal asked for, answering", portal, true);
    row("the portal asked for, silent, on KDE", facts("xcb", "xdgdesktopportal", "KDE"), false);
    row("the portal asked for, silent, on GNOME", facts("xcb", "xdgdesktopportal", "GNOME"), true);
    // In a sandbox the portal is taken without being asked for; outside one, these KDE facts give
    // the program's dialog.
    Facts sandboxed = facts("xcb", "", "KDE");
    sandboxed.sandboxed = true;
    sandboxed.portalOnBus = true;
    row("sandboxed: the portal", sandboxed, true);
    // The row above holds a copy of the facts, so changing this object does not alter it.
    sandboxed.themePlugins.clear();
    row("sandboxed without the portal's plugin", sandboxed, false);
    Facts off = facts("xcb", "", "GNOME");
    off.nativeDialogsOff = true;
    row("platform dialogs turned off", off, false);
}

// The facts are passed in and not read from the running session, so each desktop can be tested on
// any machine.
void TestFilePicker::fileDialogChoice()
{
    QFETCH(DesktopServices::DesktopFacts, facts);
    QFETCH(bool, desktopDialog);
    QCOMPARE(DesktopServices::fileDialogFor(facts) == DesktopServices::FileDialog::Desktop, desktopDialog);
}

void TestFilePicker::offersFoldersThenTheKindsAskedFor()
{
    Folder folder;
    FilePickerDialog dialog(folder.dir.path(), {"pdf", "txt"});
    QCOMPARE(dialog.folder(), QDir(folder.dir.path()).absolutePath());
    // Folders come first, then files by name. "c.PDF" passes the filter "pdf", while "d.exe" and
    // the hidden file are missing.
    QCOMPARE(names(dialog), (QStringList{"alt", "a.pdf", "b.txt", "c.PDF"}));
    // No extensions means every kind, so "d.exe" appears; the hidden file still does not.
    FilePickerDialog everything(folder.dir.path(), {});
    QCOMPARE(names(everything), (QStringList{"alt", "a.pdf", "b.txt", "c.PDF", "d.exe"}));
}

void TestFilePicker::choosingWithModifiers_data()
{
    // `rows` and `modifiers` run in parallel: click i goes to rows[i] with modifiers[i] held, so
    // both lists need the same length.
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QList<int>>("modifiers");
    QTest::addColumn<QStringList>("chosen");
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    // Rows: 0 alt/ (a folder), 1 a.pdf, 2 b.txt, 3 c.PDF.
    QTest::newRow("a click chooses one") << QList<int>{1} << QList<int>{none} << QStringList{"a.pdf"};
    QTest::newRow("a second click replaces it")
        << QList<int>{1, 2} << QList<int>{none, none} << QStringList{"b.txt"};
    QTest::newRow("ctrl+click adds") << QList<int>{1, 3} << QList<int>{none, ctrl}
                                     << QStringList{"a.pdf", "c.PDF"};
    QTest::newRow("ctrl+click again removes")
        << QList<int>{1, 3, 1} << QList<int>{none, ctrl, ctrl} << QStringList{"c.PDF"};
    QTest::newRow("shift+click takes the run")
        << QList<int>{1, 3} << QList<int>{none, shift} << QStringList{"a.pdf", "b.txt", "c.PDF"};
    // Row 3 is chosen, Ctrl adds row 2 and makes it the start of the next run; Shift on row 1 then
    // takes rows 1 to 2 and drops row 3.
    QTest::newRow("shift+click replaces others")
        << QList<int>{3, 2, 1} << QList<int>{none, ctrl, shift} << QStringList{"a.pdf", "b.txt"};
    // Ctrl+click on the folder also leaves the earlier choice as it was.
    QTest::newRow("a folder is not chosen")
        << QList<int>{1, 0} << QList<int>{none, ctrl} << QStringList{"a.pdf"};
    QTest::newRow("rows beyond the list do nothing")
        << QList<int>{-1, 9} << QList<int>{none, none} << QStringList{};
}

void TestFilePicker::choosingWithModifiers()
{
    QFETCH(QList<int>, rows);
    QFETCH(QList<int>, modifiers);
    QFETCH(QStringList, chosen);
    Folder folder;
    FilePickerDialog dialog(folder.dir.path(), {"pdf", "txt"});
    for (qsizetype i = 0; i < rows.size(); ++i)
        dialog.choose(rows[i], modifiers[i]);
    // The table holds bare names because the temporary folder's path differs on each run. Paths
    // are compared in the order of the rows, not of the clicks.
    QStringList expected;
    for (const QString& name : chosen)
        expected.append(folder.path(name.toUtf8().constData()));
    QCOMPARE(dialog.selectedPaths(), expected);
    QCOMPARE(dialog.selectedCount(), int(chosen.size()));
}

void TestFilePicker::foldersOpenAndCloseAcceptsOrCancels()
{
    Folder folder;
    FilePickerDialog dialog(folder.dir.path(), {"pdf"});
    QSignalSpy closed(&dialog, &Screen::closeRequested);
    // Chosen only so that the count of 0 after opening the folder proves that the choice was
    // dropped.
    dialog.choose(1, Qt::NoModifier);
    dialog.activate(0); // the folder "alt": opened, the choice starts again
    QCOMPARE(names(dialog), QStringList{"e.pdf"});
    QCOMPARE(dialog.selectedCount(), 0);
    dialog.accept(); // nothing chosen: stays open
    QVERIFY(closed.isEmpty());
    QVERIFY(dialog.canGoUp());
    dialog.goUp();
    QCOMPARE(dialog.folder(), QDir(folder.dir.path()).absolutePath());
    // With "pdf" alone "b.txt" is not listed, so row 2 is "c.PDF" here, unlike in the table of
    // choosingWithModifiers.
    dialog.choose(1, Qt::NoModifier);
    dialog.choose(2, Qt::ControlModifier);
    dialog.accept();
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed.first().first().toStringList(),
             (QStringList{folder.path("a.pdf"), folder.path("c.PDF")}));
    // Cancelling sends an invalid QVariant, which a receiver can tell apart from a list of paths.
    dialog.cancel();
    QCOMPARE(closed.size(), 2);
    QVERIFY(!closed.last().first().isValid());
}

void TestFilePicker::rowsAreNamedForAssistiveTechnology()
{
    // A folder's name carries the word for folder and no size.
    QCOMPARE(FolderEntryModel::accessibleName(QFileInfo(QDir::tempPath()), false),
             QFileInfo(QDir::tempPath()).fileName() + QStringLiteral(", klasör"));
    Folder folder;
    FilePickerDialog dialog(folder.dir.path(), {"pdf"});
    // Row 0 is the folder "alt". The index is read again after choose(), which works only because
    // choosing does not reset the model.
    const QModelIndex first = dialog.entries()->index(1);
    const QString name = first.data(FolderEntryModel::AccessibleNameRole).toString();
    // Only the start of the size and the last letter of its unit are checked, which leaves the
    // decimal sign and the unit's prefix open.
    QVERIFY2(name.startsWith(QStringLiteral("a.pdf, 1")) && name.endsWith(u'B'), qPrintable(name));
    dialog.choose(1, Qt::NoModifier);
    QCOMPARE(first.data(FolderEntryModel::AccessibleNameRole).toString(), name + QStringLiteral(", seçili"));
}

void TestFilePicker::severalFilesInOneChoiceInTheRealWindow()
{
    Folder folder;
    WindowFixture w;
    QQuickWindow* window = w.app.window();
    window->resize(1280, 800);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QObject receiver;
    QStringList picked;
    int answers = 0;
    w.app.context().desktop->pickFiles(&receiver, {QStringLiteral("Belgeler (*.pdf *.txt)")},
                                       [&](const QStringList& paths, const QString& error) {
                                           QVERIFY(error.isEmpty());
                                           picked = paths;
                                           ++answers;
                                       });
    // The offscreen platform has no desktop dialog: the program's own opens over the window.
    QTRY_COMPARE(w.app.navigator().dialogs().size(), 1);
    auto* dialog = qobject_cast<FilePickerDialog*>(w.app.navigator().dialogs().first());
    QVERIFY(dialog);
    // pickFiles() takes no starting folder, so the open dialog is moved to the test's files.
    dialog->openFolder(folder.dir.path());
    // Both pointers are set inside the polled condition, since the rows are created some time
    // after the folder opens; the clicks need both.
    QQuickItem* first = nullptr;
    QQuickItem* third = nullptr;
    QTRY_VERIFY((first = rowNamed(window, QStringLiteral("a.pdf"))) &&
                (third = rowNamed(window, QStringLiteral("c.PDF"))));
    // QTest clicks at window coordinates, so the middle of the item is mapped from its own to the
    // scene's.
    const auto centre = [](QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    };
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(first));
    QTest::mouseClick(window, Qt::LeftButton, Qt::ControlModifier, centre(third));
    QTRY_COMPARE(dialog->selectedCount(), 2);
    // The rows say what they are and whether they are chosen.
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(third);
    QVERIFY(row);
    QVERIFY(row->text(QAccessible::Name).endsWith(QStringLiteral(", seçili")));
    QVERIFY(row->state().selected);
    if (qEnvironmentVariableIsSet("VELMOR_SCREENSHOT_DIR")) {
        // The dialog's opening transition has ended when it is looked at.
        QTest::qWait(600);
        qmlprobe::screenshot(window, QStringLiteral("file-dialog"));
    }

    // Exactly one such button may be visible, or the click could land on another one.
    const QList<QQuickItem*> choose = qmlprobe::buttons(window, QStringLiteral("Seç"));
    QCOMPARE(choose.size(), 1);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(choose.first()));
    QTRY_COMPARE(answers, 1);
    QCOMPARE(picked, (QStringList{folder.path("a.pdf"), folder.path("c.PDF")}));
    QTRY_VERIFY(w.app.navigator().dialogs().isEmpty());
}

// Under X with GTK's platform theme (how CTest runs this one) the desktop's dialog opens, not the
// program's: titled and labelled in Turkish, it takes several files, and the files chosen in it
// come back to the program; cancelling it hands back nothing.
void TestFilePicker::desktopDialogTakesSeveralFiles()
{
    // Elsewhere no GTK dialog would open and the waits below would run out, so the test is
    // skipped, not failed.
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        qEnvironmentVariable("QT_QPA_PLATFORMTHEME") != QLatin1String("gtk3"))
        QSKIP("needs X and GTK's platform theme (QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=gtk3)");
    Folder folder;
    WindowFixture w;
    QQuickWindow* window = w.app.window();
    window->resize(1280, 800);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QObject receiver;
    QStringList picked;
    int answers = 0;
    // Used for both choices, so `answers` counts on across them: 1 after the first, 2 after the
    // second.
    const auto pick = [&] {
        w.app.context().desktop->pickFiles(&receiver, {QStringLiteral("Belgeler (*.pdf *.txt)")},
                                           [&](const QStringList& paths, const QString& error) {
                                               QVERIFY(error.isEmpty());
                                               picked = paths;
                                               ++answers;
                                           });
    };
    pick();
    // Made only now, when the application and its platform theme are running and GTK is therefore
    // loaded.
    Gtk gtk;
    QVERIFY(gtk.loaded());
    void* dialog = nullptr;
    // The doubled brackets keep the assignment one macro argument. Each try searches again, for up
    // to 20 seconds, as the desktop's dialog can be slow to appear.
    QTRY_VERIFY_WITH_TIMEOUT((dialog = gtk.shownWindow(QStringLiteral("Dosya Seç"))), 20000);
    // Not the program's own dialog.
    QVERIFY(w.app.navigator().dialogs().isEmpty());
    QVERIFY(gtk.selectsMultiple(dialog));
    QCOMPARE(gtk.buttonLabel(dialog, Gtk::responseOk), QStringLiteral("Seç"));
    QCOMPARE(gtk.buttonLabel(dialog, Gtk::responseCancel), QStringLiteral("İptal"));
    if (qEnvironmentVariableIsSet("VELMOR_SCREENSHOT_DIR")) {
        QTest::qWait(800);
        // Window 0 is the whole screen: the dialog is not a Qt window that could be grabbed by
        // itself.
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            qEnvironmentVariable("VELMOR_SCREENSHOT_DIR") + QStringLiteral("/desktop-file-dialog.png"));
    }

    // The first choice opens the folder; then Ctrl+A chooses every file the filter offers there,
    // in any case ("c.PDF" too), and no folder.
    gtk.select(dialog, folder.path("a.pdf"));
    // Waiting for the one chosen file shows that the folder is loaded; selecting all before that
    // could act on another folder's list.
    QTRY_COMPARE_WITH_TIMEOUT(gtk.selectedCount(dialog), 1, 20000);
    gtk.selectAll(dialog);
    // Three are "a.pdf", "b.txt" and "c.PDF"; "d.exe", the hidden file and the folder "alt" do not
    // count.
    QTRY_COMPARE_WITH_TIMEOUT(gtk.selectedCount(dialog), 3, 20000);
    gtk.respond(dialog, Gtk::responseOk);
    QTRY_COMPARE_WITH_TIMEOUT(answers, 1, 20000);
    // The order in which GTK returns the files is not part of the test, so it is made fixed before
    // comparing.
    picked.sort();
    QCOMPARE(picked, (QStringList{folder.path("a.pdf"), folder.path("b.txt"), folder.path("c.PDF")}));
    // The next dialog has the same title, so this one must be gone first or the search below would
    // find it again.
    QTRY_VERIFY_WITH_TIMEOUT(!gtk.shownWindow(QStringLiteral("Dosya Seç")), 20000);

    // Once more, cancelled: nothing comes back, and the desktop's dialog is still the one used.
    pick();
    QTRY_VERIFY_WITH_TIMEOUT((dialog = gtk.shownWindow(QStringLiteral("Dosya Seç"))), 20000);
    QVERIFY(w.app.navigator().dialogs().isEmpty());
    gtk.respond(dialog, Gtk::responseCancel);
    QTRY_COMPARE_WITH_TIMEOUT(answers, 2, 20000);
    // `picked` still held the first choice's three paths, so being empty shows that the callback
    // ran with an empty list.
    QVERIFY(picked.isEmpty());
}

} // namespace tst_filepicker

VELMOR_TEST_MAIN(tst_filepicker::TestFilePicker)
#include "tst_filepicker.moc"
