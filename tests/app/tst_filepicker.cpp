// The file dialog: where the desktop offers none of its own, the program's dialog opens in place of
// Qt Quick's single-file one and takes several files in one choice (Ctrl+click, Shift+click),
// names its rows for assistive technology and offers only the kinds asked for.
#include "QmlProbe.h"
#include "TestMain.h"
#include "WindowFixture.h"
#include "app/DesktopServices.h"
#include "app/FilePickerDialog.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_filepicker {

namespace {

// A folder with files of several kinds, a subfolder and a hidden file.
struct Folder {
    QTemporaryDir dir;
    Folder()
    {
        for (const char* name : {"a.pdf", "b.txt", "c.PDF", "d.exe", ".gizli.pdf", "alt/e.pdf"}) {
            const QString path = dir.filePath(QString::fromUtf8(name));
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(1536, 'x'));
        }
    }
    QString path(const char* name) const
    {
        return QFileInfo(dir.filePath(QString::fromUtf8(name))).absoluteFilePath();
    }
};

QStringList names(FilePickerDialog& dialog)
{
    QStringList found;
    for (const QFileInfo& entry : dialog.entries()->entries())
        found.append(entry.fileName());
    return found;
}

QQuickItem* rowNamed(QQuickWindow* window, const QString& start)
{
    QList<QQuickItem*> all{window->contentItem()};
    for (qsizetype i = 0; i < all.size(); ++i) {
        QQuickItem* item = all[i];
        if (item->isVisible() && item->property("accessibleName").toString().startsWith(start))
            return item;
        all.append(item->childItems());
    }
    return nullptr;
}

} // namespace

class TestFilePicker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qmlprobe::setUp(); }
    void init() { qmlprobe::warnings().clear(); }
    void cleanup() { qmlprobe::verifyNoWarnings(); }

    void extensionsOfNameFilters_data();
    void extensionsOfNameFilters();
    void offersFoldersThenTheKindsAskedFor();
    void choosingWithModifiers_data();
    void choosingWithModifiers();
    void foldersOpenAndCloseAcceptsOrCancels();
    void rowsAreNamedForAssistiveTechnology();
    void severalFilesInOneChoiceInTheRealWindow();
};

void TestFilePicker::extensionsOfNameFilters_data()
{
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("extensions");
    QTest::newRow("none: every file") << QStringList{} << QStringList{};
    QTest::newRow("described") << QStringList{"Belgeler (*.pdf *.DOC)"} << QStringList{"pdf", "doc"};
    QTest::newRow("bare patterns") << QStringList{"*.png *.jpg"} << QStringList{"png", "jpg"};
    QTest::newRow("twice named once")
        << QStringList{"A (*.html)", "B (*.html *.css)"} << QStringList{"html", "css"};
    QTest::newRow("a star offers everything")
        << QStringList{"Belgeler (*.pdf)", "Tüm dosyalar (*)"} << QStringList{};
}

void TestFilePicker::extensionsOfNameFilters()
{
    QFETCH(QStringList, filters);
    QFETCH(QStringList, extensions);
    QCOMPARE(DesktopServices::extensionsOf(filters), extensions);
}

void TestFilePicker::offersFoldersThenTheKindsAskedFor()
{
    Folder folder;
    FilePickerDialog dialog(folder.dir.path(), {"pdf", "txt"});
    QCOMPARE(dialog.folder(), QDir(folder.dir.path()).absolutePath());
    QCOMPARE(names(dialog), (QStringList{"alt", "a.pdf", "b.txt", "c.PDF"}));
    FilePickerDialog everything(folder.dir.path(), {});
    QCOMPARE(names(everything), (QStringList{"alt", "a.pdf", "b.txt", "c.PDF", "d.exe"}));
}

void TestFilePicker::choosingWithModifiers_data()
{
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
    QTest::newRow("shift+click replaces others")
        << QList<int>{3, 2, 1} << QList<int>{none, ctrl, shift} << QStringList{"a.pdf", "b.txt"};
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
    dialog.choose(1, Qt::NoModifier);
    dialog.activate(0); // the folder "alt": opened, the choice starts again
    QCOMPARE(names(dialog), QStringList{"e.pdf"});
    QCOMPARE(dialog.selectedCount(), 0);
    dialog.accept(); // nothing chosen: stays open
    QVERIFY(closed.isEmpty());
    QVERIFY(dialog.canGoUp());
    dialog.goUp();
    QCOMPARE(dialog.folder(), QDir(folder.dir.path()).absolutePath());
    dialog.choose(1, Qt::NoModifier);
    dialog.choose(2, Qt::ControlModifier);
    dialog.accept();
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed.first().first().toStringList(),
             (QStringList{folder.path("a.pdf"), folder.path("c.PDF")}));
    dialog.cancel();
    QCOMPARE(closed.size(), 2);
    QVERIFY(!closed.last().first().isValid());
}

void TestFilePicker::rowsAreNamedForAssistiveTechnology()
{
    QCOMPARE(FolderEntryModel::accessibleName(QFileInfo(QDir::tempPath()), false),
             QFileInfo(QDir::tempPath()).fileName() + QStringLiteral(", klasör"));
    Folder folder;
    FilePickerDialog dialog(folder.dir.path(), {"pdf"});
    const QModelIndex first = dialog.entries()->index(1);
    const QString name = first.data(FolderEntryModel::AccessibleNameRole).toString();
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
    dialog->openFolder(folder.dir.path());
    QQuickItem* first = nullptr;
    QQuickItem* third = nullptr;
    QTRY_VERIFY((first = rowNamed(window, QStringLiteral("a.pdf"))) &&
                (third = rowNamed(window, QStringLiteral("c.PDF"))));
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

    const QList<QQuickItem*> choose = qmlprobe::buttons(window, QStringLiteral("Seç"));
    QCOMPARE(choose.size(), 1);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(choose.first()));
    QTRY_COMPARE(answers, 1);
    QCOMPARE(picked, (QStringList{folder.path("a.pdf"), folder.path("c.PDF")}));
    QTRY_VERIFY(w.app.navigator().dialogs().isEmpty());
}

} // namespace tst_filepicker

VELMOR_TEST_MAIN(tst_filepicker::TestFilePicker)
#include "tst_filepicker.moc"
