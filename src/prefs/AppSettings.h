#pragma once

#include <QRect>
#include <QString>

#include <optional>

class QSettings;

// Program-wide holder of the opened preference store and the switches kept in it.
class AppSettings {
public:
    static constexpr const char* autoSaveKey = "auto_save_enabled";
    static constexpr const char* spellCheckKey = "spell_check_enabled";
    static constexpr const char* windowGeometryKey = "window_geometry";
    static constexpr const char* windowMaximizedKey = "window_maximized";

    // The main window as it was left: its size and position when not maximised, and whether it
    // was maximised.
    struct WindowState {
        QRect geometry;
        bool maximized = false;
        friend bool operator==(const WindowState&, const WindowState&) = default;
    };

    // Opens the store once and keeps it. After a failure the next call tries again.
    // An empty path means the user's standard preference file.
    static bool init(const QString& filePath = {});
    static bool isOpen();

    // True when the key is absent or the store is not open.
    static bool autoSaveEnabled();
    // Writes through to the stored copy; does nothing when the store is not open.
    static void setAutoSave(bool value);

    // Spell checking of the note editor: on unless turned off (as auto-save).
    static bool spellCheckEnabled();
    static void setSpellCheck(bool value);

    // The stored window state; nothing when none is stored, it is unreadable or the store is not open.
    static std::optional<WindowState> windowState();
    static void setWindowState(const WindowState& state);

    // Erases every stored key (opening the store again if it had failed).
    static void eraseAll();

    // Forgets the opened store, as a new run of the program would start without it.
    static void reset();

    static QString filePath();

private:
    static QSettings* store();
};
