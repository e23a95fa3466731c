#include "DesktopServices.h"

#include "FilePickerDialog.h"
#include "Navigator.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QUrl>
#include <QWindow>

#include <algorithm>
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
            if (pattern == QLatin1String("*") || pattern == QLatin1String("*.*"))
                return {};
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
        for (const QUrl& url : m_dialog->property("selectedFiles").value<QList<QUrl>>())
            paths.append(url.toLocalFile());
        finish(paths);
    }
    void rejected() { finish({}); }

private:
    void finish(const QStringList& paths)
    {
        m_dialog->deleteLater();
        if (m_context && m_done)
            std::exchange(m_done, nullptr)(paths, QString());
    }

    QObject* m_dialog;
    QPointer<QObject> m_context;
    DesktopServices::FilesPicked m_done;
};

} // namespace

namespace {

// Qt Quick's own stand-in for a missing desktop dialog takes one file per choice; it shows that the
// desktop offers no dialog of its own.
bool isQtQuickStandIn(const QObject* dialog)
{
    const QList<QObject*> helpers = dialog->findChildren<QObject*>();
    return std::any_of(helpers.begin(), helpers.end(), [](const QObject* helper) {
        const QByteArray name = helper->metaObject()->className();
        return name.startsWith("QQuickPlatformFileDialog") || name.startsWith("QQuickFileDialogImpl");
    });
}

} // namespace

void SystemDesktopServices::pickFiles(QObject* context, const QStringList& nameFilters, FilesPicked done)
{
    if (m_nativeDialog == NativeDialog::Missing && m_navigator) {
        pickWithOwnDialog(context, nameFilters, std::move(done));
        return;
    }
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
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(QDir::homePath()));
    if (!nameFilters.isEmpty())
        dialog->setProperty("nameFilters", anyCaseFilters(nameFilters));
    // No desktop dialog (the stand-in is made with the dialog): the program's own dialog, which
    // takes several files at once, opens in its place.
    if (m_navigator && isQtQuickStandIn(dialog)) {
        m_nativeDialog = NativeDialog::Missing;
        delete dialog;
        pickWithOwnDialog(context, nameFilters, std::move(done));
        return;
    }
    auto* watcher = new PickedFilesWatcher(dialog, context, done);
    QObject::connect(dialog, SIGNAL(accepted()), watcher, SLOT(accepted()));
    QObject::connect(dialog, SIGNAL(rejected()), watcher, SLOT(rejected()));
    QMetaObject::invokeMethod(dialog, "open");
    if (!m_navigator || !isQtQuickStandIn(dialog)) {
        m_nativeDialog = NativeDialog::Present;
        return;
    }
    // The stand-in was made only as the dialog opened: it goes before it is drawn.
    m_nativeDialog = NativeDialog::Missing;
    delete watcher;
    QMetaObject::invokeMethod(dialog, "close");
    dialog->deleteLater();
    pickWithOwnDialog(context, nameFilters, std::move(done));
}

void SystemDesktopServices::pickWithOwnDialog(QObject* context, const QStringList& nameFilters,
                                              FilesPicked done)
{
    auto* dialog = new FilePickerDialog(QDir::homePath(), extensionsOf(nameFilters));
    m_navigator->showDialog(
        dialog, true, m_navigator->top(),
        [context = QPointer<QObject>(context), done = std::move(done)](const QVariant& value) {
            if (context)
                done(value.toStringList(), QString());
        });
}

QString SystemDesktopServices::downloadsFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

#include "DesktopServices.moc"
