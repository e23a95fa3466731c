#pragma once

#include <QString>

class QSettings;

// Program-wide holder of the opened preference store and the auto-save switch.
class AppSettings {
public:
    static constexpr const char* autoSaveKey = "auto_save_enabled";

    // Opens the store once and keeps it. After a failure the next call tries again.
    // An empty path means the user's standard preference file.
    static bool init(const QString& filePath = {});
    static bool isOpen();

    // True when the key is absent or the store is not open.
    static bool autoSaveEnabled();
    // Writes through to the stored copy; does nothing when the store is not open.
    static void setAutoSave(bool value);

    // Erases every stored key (opening the store again if it had failed).
    static void eraseAll();

    // Forgets the opened store, as a new run of the program would start without it.
    static void reset();

    static QString filePath();

private:
    static QSettings* store();
};
