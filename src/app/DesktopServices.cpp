/*
 * Carries out clipboard, folder and file-choosing requests on the real desktop. The longest path
 * is pickFiles(): at its first use currentDesktopFacts() gathers what the system shows,
 * fileDialogFor() turns that into Desktop or Own, and the answer is kept for later calls. Own
 * opens a FilePickerDialog through the navigator; Desktop creates a QML FileDialog, whose answer
 * PickedFilesWatcher hands on. setWindow() has to come first, since without an engine or a
 * navigator a pick can only report failure. fileDialogFor() reads nothing but its argument, so
 * tests can pass it invented facts.
 */
#include "DesktopServices.h"

#include "FilePickerDialog.h"
#include "Navigator.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMimeData>
#include <QPluginLoader>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QUrl>
#include <QWindow>

#include <utility>

QStringList DesktopServices::localFiles(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

namespace {

// Where a name filter's patterns stand, [from, to): in parentheses after the description, or the
// whole filter.
std::pair<qsizetype, qsizetype> patternSpan(const QString& filter)
{
    // The last parentheses count, so a description may hold some of its own. In "Belgeler (*.pdf)"
    // they stand at 9 and 15, which gives [10, 15), the text "*.pdf".
    const qsizetype open = filter.lastIndexOf(u'(');
    const qsizetype close = filter.lastIndexOf(u')');
    if (open >= 0 && close > open)
        return {open + 1, close};
    return {0, filter.size()};
}

} // namespace

QStringList DesktopServices::extensionsOf(const QStringList& nameFilters)
{
    QStringList extensions;
    for (const QString& filter : nameFilters) {
        const auto [from, to] = patternSpan(filter);
        const QString patterns = filter.mid(from, to - from);
        for (const QString& pattern : patterns.split(u' ', Qt::SkipEmptyParts)) {
            // One catch-all pattern makes the other filters pointless; the empty list stands for
            // every file.
            if (pattern == QLatin1String("*") || pattern == QLatin1String("*.*"))
                return {};
            // The size test drops a bare "*.", which would give an empty extension. "*.DOC" gives
            // "doc", and "*.tar.gz" gives "tar.gz".
            if (pattern.startsWith(QLatin1String("*.")) && pattern.size() > 2)
                extensions.append(pattern.mid(2).toLower());
        }
    }
    extensions.removeDuplicates();
    return extensions;
}

QStringList DesktopServices::anyCaseFilters(const QStringList& nameFilters)
{
    QStringList filters;
    for (const QString& filter : nameFilters) {
        const auto [from, to] = patternSpan(filter);
        QString patterns;
        for (qsizetype i = from; i < to; ++i) {
            const QChar c = filter[i];
            const QChar lower = c.toLower();
            const QChar upper = c.toUpper();
            // Only characters with two cases become a set; stars, dots, spaces and digits stay as
            // they are, so "*.mp3" becomes "*.[mM][pP]3".
            if (lower != upper)
                patterns += u'[' + QString(lower) + QString(upper) + u']';
            else
                patterns += c;
        }
        filters.append(filter.left(from) + patterns + filter.mid(to));
    }
    return filters;
}

void SystemDesktopServices::setWindow(QQmlEngine* engine, QWindow* window, Navigator* navigator)
{
    // The engine and the window are tracked and read as null once destroyed. The navigator is a
    // plain pointer, so it must outlive every pick made here.
    m_engine = engine;
    m_window = window;
    m_navigator = navigator;
}

void SystemDesktopServices::setClipboardText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void SystemDesktopServices::setClipboardContent(const QString& text, const QString& html)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        // Both forms go into one object because each setting of the clipboard replaces what it
        // held. The clipboard takes ownership of the object.
        auto* data = new QMimeData;
        data->setText(text);
        data->setHtml(html);
        clipboard->setMimeData(data);
    }
}

void SystemDesktopServices::openFolder(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

namespace {

// Hands the dialog's answer on once and disposes of the dialog; a child of the dialog.
class PickedFilesWatcher : public QObject {
    Q_OBJECT
public:
    PickedFilesWatcher(QObject* dialog, QObject* context, DesktopServices::FilesPicked done)
        : QObject(dialog), m_dialog(dialog), m_context(context), m_done(std::move(done))
    {
    }

public slots:
    void accepted()
    {
        QStringList paths;
        // The dialog's type exists only in QML, so its answer is read by property name.
        for (const QUrl& url : m_dialog->property("selectedFiles").value<QList<QUrl>>())
            paths.append(url.toLocalFile());
        finish(paths);
    }
    void rejected() { finish({}); }

private:
    void finish(const QStringList& paths)
    {
        // Runs inside a signal of the dialog, whose child this watcher is; deleting it directly
        // would destroy both while they are still in use.
        m_dialog->deleteLater();
        // The callback is emptied before it runs, so a second signal finds nothing to call.
        if (m_context && m_done)
            std::exchange(m_done, nullptr)(paths, QString());
    }

    QObject* m_dialog;
    QPointer<QObject> m_context;
    DesktopServices::FilesPicked m_done;
};

} // namespace

namespace {

// The platform theme names that the toolkit tries for a window system, in its order, from the
// desktop's name: its GTK theme (then its plain GNOME one) on GTK-based desktops, its KDE theme on
// KDE, else the desktop's own name in lower case without "x-"; its generic theme last.
QStringList desktopThemes(const QString& platform, const QString& desktop)
{
    // Other window systems, such as "offscreen", get no names at all, not even the generic one.
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland")))
        return {};
    static const QStringList gtkDesktops{"GNOME", "X-CINNAMON", "UNITY", "MATE", "XFCE", "LXDE"};
    QStringList names;
    const QString upper = desktop.toUpper();
    // "ubuntu:GNOME" gives ubuntu, gtk3, gnome and then generic. The KDE test looks at the whole
    // text, but a KDE entry within a longer list still becomes "kde" through the last branch.
    for (const QString& name : upper.split(u':', Qt::SkipEmptyParts)) {
        if (upper == QLatin1String("KDE")) {
            names.append(QStringLiteral("kde"));
        } else if (gtkDesktops.contains(name)) {
            names.append(QStringLiteral("gtk3"));
            names.append(QStringLiteral("gnome"));
        } else {
            const QString lower = name.toLower();
            names.append(lower.startsWith(QLatin1String("x-")) ? lower.mid(2) : lower);
        }
    }
    names.append(QStringLiteral("generic"));
    return names;
}

bool isPortalTheme(const QString& name)
{
    static const QStringList portal{"xdgdesktopportal", "flatpak", "snap"};
    return portal.contains(name);
}

// The plugin themes that bring a file dialog of their own: GTK's and KDE's.
bool themeOffersFileDialog(const QString& name)
{
    return name == QLatin1String("gtk3") || name == QLatin1String("kde");
}

bool portalAnswers()
{
    const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
    const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    // A portal that is not running yet counts too if the bus can start it on demand. Without a
    // session bus there is no interface, and the answer is false.
    return bus && (bus->isServiceRegistered(portal).value() ||
                   bus->activatableServiceNames().value().contains(portal));
}

} // namespace

DesktopServices::DesktopFacts DesktopServices::currentDesktopFacts()
{
    DesktopFacts facts;
    facts.platform = QGuiApplication::platformName();
    facts.requestedTheme = qEnvironmentVariable("QT_QPA_PLATFORMTHEME");
    // The toolkit looks at the desktop only when the program follows the desktop's settings.
    if (QGuiApplication::desktopSettingsAware())
        facts.desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    facts.sandboxed =
        !QStandardPaths::locate(QStandardPaths::RuntimeLocation, QStringLiteral("flatpak-info")).isEmpty() ||
        qEnvironmentVariableIsSet("SNAP");
    // A plugin's names are in its metadata, read without loading it.
    for (const QString& folder : QCoreApplication::libraryPaths()) {
        const QDir themes(folder + QStringLiteral("/platformthemes"));
        // A missing folder lists no files, and a file that is no plugin has empty metadata, so
        // neither adds a name.
        for (const QString& file : themes.entryList(QDir::Files)) {
            const QJsonObject metaData = QPluginLoader(themes.filePath(file)).metaData();
            for (const QJsonValue& key :
                 metaData.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray())
                facts.themePlugins.append(key.toString().toLower());
        }
    }
    facts.nativeDialogsOff = QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs);
    facts.portalOnBus = portalAnswers();
    return facts;
}

DesktopServices::FileDialog DesktopServices::fileDialogFor(const DesktopFacts& facts)
{
    if (facts.nativeDialogsOff)
        return FileDialog::Own;
    // The order of this list decides: the theme asked for by the user, then the portal in a
    // sandbox, then the desktop's own names.
    QStringList names;
    // Drops the theme's options, so "gtk3:option" gives "gtk3"; lower case matches the collected
    // plugin names.
    if (!facts.requestedTheme.isEmpty())
        names.append(facts.requestedTheme.section(u':', 0, 0).toLower());
    if (facts.sandboxed)
        names.append(QStringLiteral("xdgdesktopportal"));
    names += desktopThemes(facts.platform, facts.desktop);
    // The first name that an installed plugin answers to is the theme; only when none does, the
    // toolkit's built-in themes (generic, GNOME, KDE), which bring no file dialog. The portal's
    // theme asks the portal, and without one leaves the dialog to the theme it stands on.
    for (const QString& name : names) {
        if (!facts.themePlugins.contains(name))
            continue;
        if (isPortalTheme(name)) {
            if (facts.portalOnBus)
                return FileDialog::Desktop;
            continue;
        }
        // The first installed theme settles it, even if a later name would bring a dialog. For
        // "ubuntu:GNOME" with only the gtk3 plugin installed, ubuntu is passed over and gtk3 gives
        // Desktop; an installed theme of another name requested by the user would give Own.
        return themeOffersFileDialog(name) ? FileDialog::Desktop : FileDialog::Own;
    }
    return FileDialog::Own;
}

void SystemDesktopServices::pickFiles(QObject* context, const QStringList& nameFilters, FilesPicked done)
{
    if (!m_fileDialog)
        m_fileDialog = fileDialogFor(currentDesktopFacts());
    // Without a navigator the program's own dialog has nowhere to open, so the QML one below is
    // tried instead.
    if (m_fileDialog == FileDialog::Own && m_navigator) {
        pickWithOwnDialog(context, nameFilters, std::move(done));
        return;
    }
    // Failures are reported through the callback before this method returns, so callers must be
    // ready for it to run at once.
    if (!m_engine) {
        done({}, QStringLiteral("dosya penceresi açılamadı"));
        return;
    }
    // The desktop's own dialog, which the platform theme or the desktop portal gives.
    QQmlComponent component(m_engine);
    component.setData("import QtQuick.Dialogs\n"
                      "FileDialog {\n"
                      "    fileMode: FileDialog.OpenFiles\n"
                      "    title: \"Dosya Seç\"\n"
                      "    acceptLabel: \"Seç\"\n"
                      "    rejectLabel: \"İptal\"\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/Velmor/PickFilesDialog.qml")));
    QObject* dialog = component.create();
    if (!dialog) {
        done({}, component.errorString().trimmed());
        return;
    }
    if (m_window)
        dialog->setProperty("parentWindow", QVariant::fromValue(m_window.data()));
    // Folder, filters and connections are all in place before "open" is invoked, so the dialog
    // starts out configured and no answer is missed.
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(QDir::homePath()));
    if (!nameFilters.isEmpty())
        dialog->setProperty("nameFilters", anyCaseFilters(nameFilters));
    auto* watcher = new PickedFilesWatcher(dialog, context, done);
    // Connected by signature text, because the dialog is known here only as a QObject.
    QObject::connect(dialog, SIGNAL(accepted()), watcher, SLOT(accepted()));
    QObject::connect(dialog, SIGNAL(rejected()), watcher, SLOT(rejected()));
    QMetaObject::invokeMethod(dialog, "open");
}

void SystemDesktopServices::pickWithOwnDialog(QObject* context, const QStringList& nameFilters,
                                              FilesPicked done)
{
    // The program's own dialog takes plain extensions instead of patterns; an empty list offers
    // every file.
    auto* dialog = new FilePickerDialog(QDir::homePath(), extensionsOf(nameFilters));
    m_navigator->showDialog(
        dialog, true, m_navigator->top(),
        [context = QPointer<QObject>(context), done = std::move(done)](const QVariant& value) {
            // A cancelled dialog should read as no files: a value that holds no list converts to
            // an empty one. The tracked context keeps the callback from running for an object that
            // has gone.
            if (context)
                done(value.toStringList(), QString());
        });
}

QString SystemDesktopServices::downloadsFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

#include "DesktopServices.moc"
