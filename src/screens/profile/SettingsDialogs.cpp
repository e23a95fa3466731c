/*
 * Backs the dialogs that the settings screen opens. The language choice is written straight into
 * the settings screen, while the deactivation form hands its values back through requestClose()
 * and leaves the sending to that screen. Both keep a plain pointer to the settings screen, so it
 * has to outlive them. The password form and the progress box do little more than name their QML
 * page.
 */
#include "SettingsDialogs.h"

#include "SettingsScreen.h"

LanguageDialog::LanguageDialog(SettingsScreen* settings) : m_settings(settings) {}

QUrl LanguageDialog::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/LanguageDialog.qml"));
}

QStringList LanguageDialog::languages() const
{
    return SettingsScreen::languages();
}

// The property can be CONSTANT because choosing a language closes the dialog, so the mark never
// has to move while it is open.
QString LanguageDialog::selected() const
{
    return m_settings->selectedLanguage();
}

void LanguageDialog::_choose(const QString& name)
{
    m_settings->setSelectedLanguage(name);
    requestClose();
}

QUrl PasswordChangeDialog::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/PasswordChangeDialog.qml"));
}

DeactivateAccountDialog::DeactivateAccountDialog(SettingsScreen* settings) : m_settings(settings) {}

QUrl DeactivateAccountDialog::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/DeactivateAccountDialog.qml"));
}

void DeactivateAccountDialog::setPassword(const QString& value)
{
    if (value == m_password)
        return;
    m_password = value;
    emit passwordChanged();
}

void DeactivateAccountDialog::setReason(const QString& value)
{
    const QString cut = value.left(SettingsScreen::maxReasonLength);
    // The field is told even when only the cut text is kept, so that it shows the kept text.
    m_reason = cut;
    emit reasonChanged();
}

int DeactivateAccountDialog::maxReasonLength() const
{
    return SettingsScreen::maxReasonLength;
}

void DeactivateAccountDialog::_confirm()
{
    // A password of nothing but spaces counts as missing: the message appears and the form stays
    // open with its texts.
    const QString password = m_password.trimmed();
    if (password.isEmpty()) {
        m_settings->_showErrorMessage(QStringLiteral("Şifrenizi girmeniz gerekiyor"));
        return;
    }
    requestClose(
        QVariantMap{{QStringLiteral("password"), password}, {QStringLiteral("reason"), m_reason.trimmed()}});
}

ProgressDialog::ProgressDialog(QString text, QColor color, QObject* parent)
    : Screen(parent), m_text(std::move(text)), m_color(std::move(color))
{
}

QUrl ProgressDialog::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/ProgressDialog.qml"));
}
