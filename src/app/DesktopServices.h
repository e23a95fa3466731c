#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QObject;
class QQmlEngine;
class QWindow;

// What the program asks of the desktop: the clipboard, the file browser, the file dialog and the
// Downloads folder. Behind this small interface so that tests need no desktop.
class DesktopServices {
public:
    // The chosen files' paths (empty when the user cancelled), or the dialog's failure.
    using FilesPicked = std::function<void(const QStringList& paths, const QString& error)>;

    virtual ~DesktopServices() = default;
    virtual void setClipboardText(const QString& text) = 0;
    // Shows a folder in the system's file browser (on Linux, through the desktop's default handler).
    virtual void openFolder(const QString& path) = 0;
    // Opens the system's file dialog for several files, of any type or of the name filters given
    // ("Description (*.a *.b)"); `done` runs once, unless `context` has gone by then.
    virtual void pickFiles(QObject* context, const QStringList& nameFilters, FilesPicked done) = 0;
    // The current user's Downloads folder as the platform reports it; empty when it has none.
    virtual QString downloadsFolder() const = 0;

    // The paths of the local files among dropped addresses, in their order; other addresses are
    // left out, so that a drop never fetches anything.
    static QStringList localFiles(const QList<QUrl>& urls);
};

class SystemDesktopServices : public DesktopServices {
public:
    // The file dialog is a window of its own over the program's window.
    void setWindow(QQmlEngine* engine, QWindow* window);

    void setClipboardText(const QString& text) override;
    void openFolder(const QString& path) override;
    void pickFiles(QObject* context, const QStringList& nameFilters, FilesPicked done) override;
    QString downloadsFolder() const override;

private:
    QPointer<QQmlEngine> m_engine;
    QPointer<QWindow> m_window;
};
