/*
 * Keeps one QSettings object for the whole program and reads and writes the preferences through
 * it. `init` has to succeed first: until then reads give their defaults and the setters do
 * nothing. Each setter syncs at once and logs a failed write instead of reporting it to the
 * caller. `reset` leads back to the unopened state.
 */
#include "AppSettings.h"

#include "base/Logging.h"

#include <QDebug>
#include <QSettings>

#include <memory>

namespace {
// Filled only after an error-free load, so a non-null pointer means that the store is open.
std::unique_ptr<QSettings> g_store;
// Kept apart from the store so that it survives a failed opening, and a later `init` without a
// path tries the same file again.
QString g_requestedPath;
} // namespace

QSettings* AppSettings::store()
{
    return g_store.get();
}

bool AppSettings::init(const QString& filePath)
{
    // Once open, the store stays as it is; another path passed now is ignored until `reset`.
    if (g_store)
        return true;
    if (!filePath.isEmpty())
        g_requestedPath = filePath;
    auto settings = g_requestedPath.isEmpty()
                        ? std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                      QStringLiteral("Velmor"), QStringLiteral("Velmor"))
                        : std::make_unique<QSettings>(g_requestedPath, QSettings::IniFormat);
    // Loads the file now, so that a broken store is found before the first screen.
    settings->sync();
    // The local object is dropped on return and `g_store` stays null, which is what makes the next
    // call try again.
    if (settings->status() != QSettings::NoError) {
        qCWarning(lcPrefs).noquote() << "Preference store could not be opened:" << settings->fileName();
        return false;
    }
    g_store = std::move(settings);
    return true;
}

bool AppSettings::isOpen()
{
    return g_store != nullptr;
}

namespace {

// Only a stored "false" turns a switch off; a missing or unreadable value is the default.
bool switchOn(const QSettings* store, const char* key)
{
    // Compared as text because an INI file hands a stored boolean back as a string; a real boolean
    // turns into the same "false".
    return !store || store->value(QLatin1String(key)).toString().toLower() != QLatin1String("false");
}

void writeSwitch(QSettings* store, const char* key, bool value)
{
    if (!store)
        return;
    store->setValue(QLatin1String(key), value);
    // Writes to the file now instead of at some later time, so that the status below tells of this
    // write.
    store->sync();
    if (store->status() != QSettings::NoError)
        qCWarning(lcPrefs) << "Preference could not be written:" << key;
}

} // namespace

bool AppSettings::autoSaveEnabled()
{
    return switchOn(g_store.get(), autoSaveKey);
}

void AppSettings::setAutoSave(bool value)
{
    writeSwitch(g_store.get(), autoSaveKey, value);
}

bool AppSettings::spellCheckEnabled()
{
    return switchOn(g_store.get(), spellCheckKey);
}

void AppSettings::setSpellCheck(bool value)
{
    writeSwitch(g_store.get(), spellCheckKey, value);
}

std::optional<AppSettings::WindowState> AppSettings::windowState()
{
    if (!g_store)
        return std::nullopt;
    const QVariant geometry = g_store->value(QLatin1String(windowGeometryKey));
    // An absent key gives an invalid QVariant, which converts to nothing and ends here.
    if (!geometry.canConvert<QRect>())
        return std::nullopt;
    const QRect rect = geometry.toRect();
    // A QRect is valid only with a width and height above 0, so an empty rectangle never reaches
    // the window.
    if (!rect.isValid())
        return std::nullopt;
    return WindowState{rect, g_store->value(QLatin1String(windowMaximizedKey)).toBool()};
}

void AppSettings::setWindowState(const WindowState& state)
{
    // An invalid rectangle is not written, so the state stored earlier stays.
    if (!g_store || !state.geometry.isValid())
        return;
    g_store->setValue(QLatin1String(windowGeometryKey), state.geometry);
    g_store->setValue(QLatin1String(windowMaximizedKey), state.maximized);
    g_store->sync();
    if (g_store->status() != QSettings::NoError)
        qCWarning(lcPrefs) << "Preference could not be written:" << windowGeometryKey;
}

void AppSettings::eraseAll()
{
    // Called without a path, `init` goes to the remembered file, or to the standard one when none
    // was requested.
    if (!g_store && !init())
        return;
    g_store->clear();
    g_store->sync();
}

void AppSettings::reset()
{
    // Only the object in memory goes; the keys in the file stay. The path is forgotten as well, so
    // the next `init` without one opens the standard file.
    g_store.reset();
    g_requestedPath.clear();
}

QString AppSettings::filePath()
{
    return g_store ? g_store->fileName() : QString();
}
