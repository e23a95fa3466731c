#pragma once

#include "Screen.h"

#include <QColor>

// A question with a cancel and a confirm button; hands back true when confirmed, false when
// cancelled. A third choice between them, when it has a text, hands back Choice::Other.
class ConfirmDialog : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by C++")
    Q_PROPERTY(QString title MEMBER m_title CONSTANT)
    Q_PROPERTY(QColor titleColor MEMBER m_titleColor CONSTANT)
    Q_PROPERTY(QString text MEMBER m_text CONSTANT)
    Q_PROPERTY(QColor textColor MEMBER m_textColor CONSTANT)
    Q_PROPERTY(QString cancelText MEMBER m_cancelText CONSTANT)
    Q_PROPERTY(QString confirmText MEMBER m_confirmText CONSTANT)
    Q_PROPERTY(QString otherText MEMBER m_otherText CONSTANT)
    Q_PROPERTY(QColor confirmColor MEMBER m_confirmColor CONSTANT)
    Q_PROPERTY(bool confirmFilled MEMBER m_confirmFilled CONSTANT)
    Q_PROPERTY(QString titleIcon MEMBER m_titleIcon CONSTANT)
    Q_PROPERTY(QColor titleIconColor MEMBER m_titleIconColor CONSTANT)
public:
    struct Texts {
        QString title;
        QColor titleColor;
        QString text;
        QString cancelText;
        QString confirmText;
        QColor confirmColor;
        QColor textColor = Qt::white;
        // A filled confirm button, or a flat one whose text carries the colour.
        bool confirmFilled = true;
        // An icon before the title, in its own colour; none when empty.
        QString titleIcon{};
        QColor titleIconColor{};
        QString otherText{};
    };
    enum class Choice { Cancel, Confirm, Other };
    Q_ENUM(Choice)

    explicit ConfirmDialog(const Texts& texts, QObject* parent = nullptr);

    // The question before leaving changes that nothing has saved: "Kaydet" confirms, "Kaydetmeden
    // Çık" is the other choice, "Vazgeç" cancels.
    static ConfirmDialog* unsavedChangesQuestion();
    static bool isUnsavedChangesQuestion(const Screen* dialog);

    QUrl qmlSource() const override;

    // A button of the dialog: closes it with false, true or Choice::Other, so that a caller that
    // asks only yes or no reads the value as a boolean.
    Q_INVOKABLE void choose(ConfirmDialog::Choice choice);
    // The button a closing value stands for: Other, Confirm for true, else Cancel (also when the
    // dialog was closed from outside).
    static Choice choiceOf(const QVariant& value);

    QString title() const { return m_title; }
    QString text() const { return m_text; }

private:
    static inline const QString unsavedChangesQuestionName = QStringLiteral("unsavedChangesQuestion");

    QString m_title;
    QColor m_titleColor;
    QString m_text;
    QColor m_textColor;
    QString m_cancelText;
    QString m_confirmText;
    QString m_otherText;
    QColor m_confirmColor;
    bool m_confirmFilled;
    QString m_titleIcon;
    QColor m_titleIconColor;
};
