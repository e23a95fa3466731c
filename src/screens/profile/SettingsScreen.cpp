/*
 * Runs the settings page: its switches, the dialogs it opens and the account deactivation.
 * Auto-save goes through AppSettings, whereas notifications, dark mode and language live in
 * members and are gone with the screen. Deactivation is a chain of callbacks: form, progress box,
 * token read, request, answer. Its failures take the progress box down and show a message; success
 * ends in a dialog whose closing erases the stored settings and the token and returns to the login
 * screen.
 */
#include "SettingsScreen.h"

#include "SettingsDialogs.h"
#include "api/ReadError.h"
#include "api/Requests.h"
#include "app/ConfirmDialog.h"
#include "app/MessageLine.h"
#include "app/Navigator.h"
#include "app/Routes.h"
#include "base/Logging.h"
#include "base/Palette.h"
#include "prefs/AppSettings.h"
#include "prefs/CredentialStore.h"

#include <QDebug>

SettingsScreen::SettingsScreen(const AppContext& context, QObject* parent)
    : Screen(parent), m_context(context)
{
}

QUrl SettingsScreen::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/SettingsScreen.qml"));
}

void SettingsScreen::setNotificationsEnabled(bool value)
{
    if (value == m_notificationsEnabled)
        return;
    m_notificationsEnabled = value;
    emit notificationsEnabledChanged();
}

void SettingsScreen::setDarkModeEnabled(bool value)
{
    // Only the switch follows: the program has one dark colour scheme.
    if (value == m_darkModeEnabled)
        return;
    m_darkModeEnabled = value;
    emit darkModeEnabledChanged();
}

bool SettingsScreen::autoSaveEnabled() const
{
    return AppSettings::autoSaveEnabled();
}

void SettingsScreen::_setAutoSave(bool value)
{
    AppSettings::setAutoSave(value);
    // Signalled without comparing values, so that bindings read the stored value back through
    // autoSaveEnabled().
    emit autoSaveEnabledChanged();
}

QStringList SettingsScreen::languages()
{
    return {QStringLiteral("Türkçe"), QStringLiteral("English")};
}

void SettingsScreen::setSelectedLanguage(const QString& name)
{
    // Names outside languages() are dropped, so the member always holds an entry of that list.
    if (name == m_selectedLanguage || !languages().contains(name))
        return;
    m_selectedLanguage = name;
    emit selectedLanguageChanged();
}

void SettingsScreen::_showComingSoonMessage()
{
    m_context.messages->show(QStringLiteral("Bu özellik yakında eklenecek!"));
}

void SettingsScreen::_showErrorMessage(const QString& text)
{
    m_context.messages->show(text, palette::error);
}

void SettingsScreen::_showLanguageDialog()
{
    m_context.navigator->showDialog(new LanguageDialog(this), true, this);
}

void SettingsScreen::_showPasswordChangeDialog()
{
    m_context.navigator->showDialog(new PasswordChangeDialog, true, this, [this](const QVariant& changed) {
        // An empty QVariant converts to false, so closing the form without an answer shows no
        // message.
        if (changed.toBool())
            _showComingSoonMessage();
    });
}

void SettingsScreen::_showDeactivateAccountDialog()
{
    m_context.navigator->showDialog(
        new DeactivateAccountDialog(this), true, this, [this](const QVariant& value) {
            const QVariantMap form = value.toMap();
            // _confirm() fills both keys, so an empty map means that the form was closed without
            // confirming; a variant that holds no map also converts to an empty one.
            if (!form.isEmpty())
                _deactivateAccount(form.value(QStringLiteral("password")).toString(),
                                   form.value(QStringLiteral("reason")).toString());
        });
}

void SettingsScreen::_deactivateAccount(const QString& password, const QString& reason)
{
    // The box goes up before the token is read, because the token and the answer both arrive
    // through callbacks. Each way out from here has to reach closeProgress(), or the box stays on
    // the screen.
    m_progress = new ProgressDialog(QStringLiteral("Hesap deaktif ediliyor..."), palette::warning);
    m_context.navigator->showDialog(m_progress, false, this);
    m_context.credentials->readToken(this, [this, password, reason](std::optional<QString> token) {
        // An empty token is treated like a missing one: the request would otherwise carry a bare
        // "Bearer " and no credentials.
        if (!token || token->isEmpty()) {
            closeProgress();
            _showErrorMessage(QStringLiteral("Token bulunamadı. Lütfen tekrar giriş yapın."));
            return;
        }
        sendDeactivation(*token, password, reason);
    });
}

void SettingsScreen::sendDeactivation(const QString& token, const QString& password, const QString& reason)
{
    HeaderList headers = ApiConfig::jsonHeader();
    headers.append(qMakePair(QByteArray("Authorization"), QByteArray("Bearer ") + token.toUtf8()));
    Json body = Json::object();
    body["password"] = password.toStdString();
    // The reason is optional in the form, so a fixed text stands in and the field is never sent
    // empty.
    body["reason"] = reason.isEmpty() ? std::string("Kullanıcı talebi") : reason.toStdString();
    m_context.http->send(
        api::request("POST",
                     QUrl(ApiConfig::serverOrigin() + QStringLiteral("/api/mobile/deactivate-account.php")),
                     headers, body),
        this, [this](const HttpResponse& response) { onDeactivationAnswer(response); });
}

void SettingsScreen::onDeactivationAnswer(const HttpResponse& response)
{
    // Comes before any branch, so the box is gone whether the answer is a success, a refusal or
    // unreadable.
    closeProgress();
    try {
        // Checked before parsing: without an answer there is no body to read, and the throw leads
        // to the network message below.
        if (response.failed())
            throw ReadError::failure(response.transportError);
        const Json body = api::parseBody(response);
        // A refusal (401, 403) may come without `success`: its message is what the user needs.
        if (response.status != 200) {
            _showErrorMessage(
                json::textOr(body, "message", QStringLiteral("Hesap deaktif edilirken bir hata oluştu.")));
            return;
        }
        // Status 200 alone does not count as success; a body with `success` false falls through to
        // the error message.
        if (json::requireBool(body, "success")) {
            showResult(json::textOr(body, "message", QStringLiteral("Hesabınız başarıyla deaktif edildi.")));
            return;
        }
        _showErrorMessage(
            json::textOr(body, "message", QStringLiteral("Hesap deaktif edilirken bir hata oluştu.")));
    } catch (const ReadError& error) {
        qCDebug(lcProfile).noquote() << "Account deactivation failed:" << error.description();
        _showErrorMessage(QStringLiteral("Ağ hatası: ") + error.userText());
    }
}

void SettingsScreen::closeProgress()
{
    // The QPointer is null when no box was shown or when it has already been deleted, so calling
    // this again does nothing.
    if (m_progress)
        m_context.navigator->closeDialog(m_progress);
    m_progress = nullptr;
}

void SettingsScreen::showResult(const QString& message)
{
    ConfirmDialog::Texts texts{QStringLiteral("Hesap Deaktif Edildi"),
                               palette::success,
                               message,
                               QString(),
                               QStringLiteral("Tamam"),
                               palette::success};
    // The callback ignores the dialog's answer: however the dialog closes, the logout follows.
    m_context.navigator->showDialog(new ConfirmDialog(texts), false, this,
                                    [this](const QVariant&) { _logout(); });
}

void SettingsScreen::_logout()
{
    // Settings and token are erased before the login screen is created, so that it starts without
    // the old account's data.
    AppSettings::eraseAll();
    m_context.credentials->eraseToken();
    m_context.navigator->clearAndShow(routes::create(routes::login, m_context));
}

void SettingsScreen::_close()
{
    m_context.navigator->close(this);
}
