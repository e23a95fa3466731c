/*
 * Copies its texts into constant properties for the QML and translates between a button and the
 * value the dialog closes with. choose() writes that value and choiceOf() reads it back, so the
 * two must change together.
 */
#include "ConfirmDialog.h"

#include "base/Palette.h"

ConfirmDialog::ConfirmDialog(const Texts& texts, QObject* parent)
    : Screen(parent), m_title(texts.title), m_titleColor(texts.titleColor), m_text(texts.text),
      m_textColor(texts.textColor), m_cancelText(texts.cancelText), m_confirmText(texts.confirmText),
      m_otherText(texts.otherText), m_confirmColor(texts.confirmColor), m_confirmFilled(texts.confirmFilled),
      m_titleIcon(texts.titleIcon), m_titleIconColor(texts.titleIconColor)
{
}

QUrl ConfirmDialog::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/ConfirmDialog.qml"));
}

void ConfirmDialog::choose(Choice choice)
{
    requestClose(choice == Choice::Other ? QVariant::fromValue(choice) : QVariant(choice == Choice::Confirm));
}

ConfirmDialog::Choice ConfirmDialog::choiceOf(const QVariant& value)
{
    // Other is tested first, because the boolean below can tell only two answers apart: true gives
    // Confirm, false or an empty value Cancel.
    if (closingChoice<Choice>(value) == Choice::Other)
        return Choice::Other;
    return value.toBool() ? Choice::Confirm : Choice::Cancel;
}

ConfirmDialog* ConfirmDialog::unsavedChangesQuestion()
{
    Texts texts;
    texts.title = QStringLiteral("Kaydedilmemiş değişiklikler");
    texts.titleColor = palette::warning;
    texts.text = QStringLiteral("Kaydedilmemiş değişiklikleriniz var. Çıkmadan önce kaydedilsin mi?");
    texts.cancelText = QStringLiteral("Vazgeç");
    texts.otherText = QStringLiteral("Kaydetmeden Çık");
    texts.confirmText = QStringLiteral("Kaydet");
    texts.confirmColor = palette::primary;
    auto* question = new ConfirmDialog(texts);
    // The object name is the mark by which isUnsavedChangesQuestion() knows this dialog from other
    // confirmations.
    question->setObjectName(unsavedChangesQuestionName);
    return question;
}

bool ConfirmDialog::isUnsavedChangesQuestion(const Screen* dialog)
{
    // A null dialog is allowed and gives false.
    return dialog && dialog->objectName() == unsavedChangesQuestionName;
}
