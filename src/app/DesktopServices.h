#pragma once

#include <QString>

// What the program asks of the desktop: the clipboard and the file browser. Behind this small
// interface so that tests need no desktop.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    virtual void setClipboardText(const QString& text) = 0;
    // Shows a folder in the system's file browser (on Linux, through the desktop's default handler).
    virtual void openFolder(const QString& path) = 0;
};

class SystemDesktopServices : public DesktopServices {
public:
    void setClipboardText(const QString& text) override;
    void openFolder(const QString& path) override;
};
