#pragma once

#include <QLoggingCategory>

// The program's diagnostic categories, one per area, so that QT_LOGGING_RULES can silence or
// widen each (for example "velmor.api.debug=false"). Every category is on at every level by
// default, so the console shows what it always showed.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcApi)
Q_DECLARE_LOGGING_CATEGORY(lcPrefs)
Q_DECLARE_LOGGING_CATEGORY(lcAccount)
Q_DECLARE_LOGGING_CATEGORY(lcNotes)
Q_DECLARE_LOGGING_CATEGORY(lcArchive)
Q_DECLARE_LOGGING_CATEGORY(lcNotifications)
Q_DECLARE_LOGGING_CATEGORY(lcPlans)
Q_DECLARE_LOGGING_CATEGORY(lcProfile)

namespace logging {

// Console lines of the program's own categories read as plain text, without the category name
// that Qt's default pattern puts before them; other categories, and every line when
// QT_MESSAGE_PATTERN chooses a pattern, pass unchanged.
void installConsoleHandler();

// True for the categories declared above.
bool isOwnCategory(const char* category);

} // namespace logging
