/*
 * Declares the settings screen as QML sees it: switch properties with their change signals, and
 * invokable actions that open dialogs, show messages or leave the screen. The dialogs hold a
 * pointer to this screen and call back into it, which is why the error message, the language
 * setter and the reason limit are public.
 */
#pragma once

#include "app/AppContext.h"
#include "app/Screen.h"

#include <QPointer>
#include <QStringList>

struct HttpResponse;

// The application's switches and the account actions outside the profile: auto-save, language,
// password change (not yet offered by the service) and account deactivation.
class SettingsScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by C++")
    Q_PROPERTY(bool notificationsEnabled READ notificationsEnabled WRITE setNotificationsEnabled NOTIFY
                   notificationsEnabledChanged)
    Q_PROPERTY(
        bool darkModeEnabled READ darkModeEnabled WRITE setDarkModeEnabled NOTIFY darkModeEnabledChanged)
    Q_PROPERTY(bool autoSaveEnabled READ autoSaveEnabled NOTIFY autoSaveEnabledChanged)
    Q_PROPERTY(QString selectedLanguage READ selectedLanguage NOTIFY selectedLanguageChanged)
public:
    // The deactivation form cuts its text to this length and passes the same value to QML, so both
    // follow this one constant.
    static constexpr int maxReasonLength = 200;

    explicit SettingsScreen(const AppContext& context, QObject* parent = nullptr);
    QUrl qmlSource() const override;
    QString heading() const override { return QStringLiteral("Ayarlar"); }

    bool notificationsEnabled() const { return m_notificationsEnabled; }
    void setNotificationsEnabled(bool value);
    bool darkModeEnabled() const { return m_darkModeEnabled; }
    void setDarkModeEnabled(bool value);
    // Read from the preference store each time it is drawn.
    bool autoSaveEnabled() const;
    QString selectedLanguage() const { return m_selectedLanguage; }
    // Called by the language dialog; the property has no WRITE, so QML cannot assign it directly.
    void setSelectedLanguage(const QString& name);
    static QStringList languages();

    Q_INVOKABLE void _setAutoSave(bool value);
    Q_INVOKABLE void _showComingSoonMessage();
    Q_INVOKABLE void _showErrorMessage(const QString& text);
    Q_INVOKABLE void _showPasswordChangeDialog();
    Q_INVOKABLE void _showLanguageDialog();
    Q_INVOKABLE void _showDeactivateAccountDialog();
    // Not invokable: QML reaches a deactivation only through the form and its answer.
    void _deactivateAccount(const QString& password, const QString& reason);
    Q_INVOKABLE void _logout();
    Q_INVOKABLE void _close();

signals:
    void notificationsEnabledChanged();
    void darkModeEnabledChanged();
    void autoSaveEnabledChanged();
    void selectedLanguageChanged();

private:
    void sendDeactivation(const QString& token, const QString& password, const QString& reason);
    void onDeactivationAnswer(const HttpResponse& response);
    void closeProgress();
    void showResult(const QString& message);

    AppContext m_context;
    // This switch and the next two values are not stored; a newly created screen starts from these
    // defaults.
    bool m_notificationsEnabled = true;
    bool m_darkModeEnabled = true;
    QString m_selectedLanguage = QStringLiteral("Türkçe");
    // The box shown while a deactivation runs, otherwise null; it also turns null by itself if the
    // dialog is deleted elsewhere.
    QPointer<Screen> m_progress;
};
