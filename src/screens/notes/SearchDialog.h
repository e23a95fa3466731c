#pragma once

#include "app/Screen.h"

#include <QPointer>

#include <functional>

// The search dialog of a list screen. Its text lives in the screen that opened it (so it shows the
// last text when opened again); every change of it is handed to the screen at once.
class SearchDialog : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by a list screen")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    struct Target {
        QString title;
        QString hint;
        std::function<QString()> text;
        std::function<void(const QString&)> changed;
        // "Temizle": the screen empties its text and shows its whole list again.
        std::function<void()> cleared;
    };

    // `owner` is the screen; once it has gone the dialog hands nothing on.
    SearchDialog(QObject* owner, Target target);
    QUrl qmlSource() const override;
    QString title() const { return m_target.title; }
    QString hint() const { return m_target.hint; }
    QString text() const;

    Q_INVOKABLE void setText(const QString& text);
    // "Temizle": empties the text, shows the whole list again and closes.
    Q_INVOKABLE void clear();

signals:
    void textChanged();

private:
    QPointer<QObject> m_owner;
    Target m_target;
};
