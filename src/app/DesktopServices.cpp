#include "DesktopServices.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QUrl>
#include <QWindow>

QStringList DesktopServices::localFiles(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

void SystemDesktopServices::setWindow(QQmlEngine* engine, QWindow* window)
{
    m_engine = engine;
    m_window = window;
}

void SystemDesktopServices::setClipboardText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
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

void SystemDesktopServices::pickFiles(QObject* context, const QStringList& nameFilters, FilesPicked done)
{
    if (!m_engine) {
        done({}, QStringLiteral("dosya penceresi açılamadı"));
        return;
    }
    // The platform's own dialog where it has one, else Qt Quick's.
    QQmlComponent component(m_engine);
    component.setData("import QtQuick.Dialogs\n"
                      "FileDialog { fileMode: FileDialog.OpenFiles; title: \"Dosya Seç\" }\n",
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
        dialog->setProperty("nameFilters", nameFilters);
    auto* watcher = new PickedFilesWatcher(dialog, context, std::move(done));
    QObject::connect(dialog, SIGNAL(accepted()), watcher, SLOT(accepted()));
    QObject::connect(dialog, SIGNAL(rejected()), watcher, SLOT(rejected()));
    QMetaObject::invokeMethod(dialog, "open");
}

QString SystemDesktopServices::downloadsFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

#include "DesktopServices.moc"
