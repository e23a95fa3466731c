#pragma once

#include "app/Screen.h"

#include <QColor>
#include <QStringList>

class SettingsScreen;

// The language choice; the settings screen remembers it until it closes.
class LanguageDialog : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by C++")
    Q_PROPERTY(QStringList languages READ languages CONSTANT)
    Q_PROPERTY(QString selected READ selected CONSTANT)
public:
    explicit LanguageDialog(SettingsScreen* settings);
    QUrl qmlSource() const override;
    QStringList languages() const;
    QString selected() const;
    Q_INVOKABLE void _choose(const QString& name);

private:
    SettingsScreen* m_settings;
};

// The password change form. The service has no such operation yet: the typed texts live only in
// the form's fields and go with it.
class PasswordChangeDialog : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by C++")
public:
    using Screen::Screen;
    QUrl qmlSource() const override;
};

// The deactivation form: the password (required) and an optional reason of at most 200 characters.
// Hands back {password, reason}, both trimmed, once the password is given.
class DeactivateAccountDialog : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by C++")
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY reasonChanged)
    Q_PROPERTY(int maxReasonLength READ maxReasonLength CONSTANT)
public:
    explicit DeactivateAccountDialog(SettingsScreen* settings);
    QUrl qmlSource() const override;

    QString password() const { return m_password; }
    void setPassword(const QString& value);
    QString reason() const { return m_reason; }
    // Longer texts are cut to the limit.
    void setReason(const QString& value);
    int maxReasonLength() const;

    Q_INVOKABLE void _confirm();

signals:
    void passwordChanged();
    void reasonChanged();

private:
    SettingsScreen* m_settings;
    QString m_password;
    QString m_reason;
};

// A spinner and a line of text that the user cannot dismiss.
class ProgressDialog : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by C++")
    Q_PROPERTY(QString text MEMBER m_text CONSTANT)
    Q_PROPERTY(QColor color MEMBER m_color CONSTANT)
public:
    ProgressDialog(QString text, QColor color, QObject* parent = nullptr);
    QUrl qmlSource() const override;
    QString text() const { return m_text; }

private:
    QString m_text;
    QColor m_color;
};
