/*
 * Defines the log categories and a message handler that relabels the program's own messages as
 * "default", then hands every message to the handler installed before it, which does the writing.
 */
#include "Logging.h"

#include <cstring>

Q_LOGGING_CATEGORY(lcApp, "velmor.app")
Q_LOGGING_CATEGORY(lcApi, "velmor.api")
Q_LOGGING_CATEGORY(lcPrefs, "velmor.prefs")
Q_LOGGING_CATEGORY(lcAccount, "velmor.account")
Q_LOGGING_CATEGORY(lcNotes, "velmor.notes")
Q_LOGGING_CATEGORY(lcArchive, "velmor.archive")
Q_LOGGING_CATEGORY(lcNotifications, "velmor.notifications")
Q_LOGGING_CATEGORY(lcPlans, "velmor.plans")
Q_LOGGING_CATEGORY(lcProfile, "velmor.profile")

namespace logging {

namespace {

QtMessageHandler g_next = nullptr;

void writeWithoutCategory(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (isOwnCategory(context.category)) {
        // "default" is the category that the message pattern leaves unnamed.
        const QMessageLogContext plain(context.file, context.line, context.function, "default");
        g_next(type, plain, text);
        return;
    }
    g_next(type, context, text);
}

} // namespace

bool isOwnCategory(const char* category)
{
    // Compares just the 7 characters of the prefix, dot included: "velmor.api" matches, "velmor"
    // does not.
    return category && std::strncmp(category, "velmor.", 7) == 0;
}

void installConsoleHandler()
{
    // A second installation would return writeWithoutCategory itself as the previous handler, and
    // it would then call itself without end.
    if (g_next || qEnvironmentVariableIsSet("QT_MESSAGE_PATTERN"))
        return;
    g_next = qInstallMessageHandler(writeWithoutCategory);
}

} // namespace logging
