#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class Navigator;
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
    // Formatted text: `html` for editors that take it, `text` (its readable form) for the others.
    virtual void setClipboardContent(const QString& text, const QString& html) = 0;
    // Shows a folder in the system's file browser (on Linux, through the desktop's default handler).
    virtual void openFolder(const QString& path) = 0;
    // Opens the system's file dialog for several files, of any type or of the name filters given
    // ("Description (*.a *.b)"); `done` runs once, unless `context` has gone by then.
    virtual void pickFiles(QObject* context, const QStringList& nameFilters, FilesPicked done) = 0;
    // The current user's Downloads folder as the platform reports it; empty when it has none.
    virtual QString downloadsFolder() const = 0;

    // The extensions ("pdf", in lower case) that name filters ("Belgeler (*.pdf *.DOC)") offer;
    // empty when they offer every file (none given, or a "*" among them).
    static QStringList extensionsOf(const QStringList& nameFilters);
    // The same filters matching names in any case ("*.pdf" as "*.[pP][dD][fF]"), for desktop
    // dialogs whose patterns tell case apart, so that "RAPOR.PDF" is offered beside "rapor.pdf".
    static QStringList anyCaseFilters(const QStringList& nameFilters);

    // The paths of the local files among dropped addresses, in their order; other addresses are
    // left out, so that a drop never fetches anything.
    static QStringList localFiles(const QList<QUrl>& urls);
};

class SystemDesktopServices : public DesktopServices {
public:
    // The file dialog is a window of its own over the program's window; where the desktop offers
    // no dialog of its own, the program's dialog opens over the screen on top.
    void setWindow(QQmlEngine* engine, QWindow* window, Navigator* navigator);

    void setClipboardText(const QString& text) override;
    void setClipboardContent(const QString& text, const QString& html) override;
    void openFolder(const QString& path) override;
    void pickFiles(QObject* context, const QStringList& nameFilters, FilesPicked done) override;
    QString downloadsFolder() const override;

private:
    void pickWithOwnDialog(QObject* context, const QStringList& nameFilters, FilesPicked done);

    QPointer<QQmlEngine> m_engine;
    QPointer<QWindow> m_window;
    Navigator* m_navigator = nullptr;
    // Learnt at the first choice: whether the desktop has a file dialog of its own.
    enum class NativeDialog { Unknown, Present, Missing } m_nativeDialog = NativeDialog::Unknown;
};
