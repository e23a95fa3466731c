#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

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

    // What tells whether the desktop offers a file dialog: the toolkit takes its platform theme
    // from these, and only some themes bring a dialog.
    struct DesktopFacts {
        QString platform;              // the window system's name: "xcb", "wayland", "offscreen"
        QString requestedTheme;        // QT_QPA_PLATFORMTHEME, as "gtk3" or "gtk3:option"
        QString desktop;               // XDG_CURRENT_DESKTOP, as "ubuntu:GNOME"
        bool sandboxed = false;        // in a Flatpak or Snap, where the desktop portal comes first
        QStringList themePlugins;      // the names that the installed platform theme plugins answer to
        bool nativeDialogsOff = false; // the application turned the platform's dialogs off
        bool portalOnBus = false;      // the desktop portal answers on the session bus
    };
    static DesktopFacts currentDesktopFacts();
    enum class FileDialog { Desktop, Own };
    // The desktop's dialog where the platform theme in force brings one, else the program's own
    // (the toolkit's stand-in for a missing one takes a single file per choice).
    static FileDialog fileDialogFor(const DesktopFacts& facts);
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
    // Decided at the first choice.
    std::optional<FileDialog> m_fileDialog;
};
