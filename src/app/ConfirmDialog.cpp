#include "ConfirmDialog.h"

ConfirmDialog::ConfirmDialog(const Texts& texts, QObject* parent)
    : Screen(parent), m_title(texts.title), m_titleColor(texts.titleColor), m_text(texts.text),
      m_textColor(texts.textColor), m_cancelText(texts.cancelText), m_confirmText(texts.confirmText),
      m_otherText(texts.otherText),
      m_confirmColor(texts.confirmColor), m_confirmFilled(texts.confirmFilled), m_titleIcon(texts.titleIcon),
      m_titleIconColor(texts.titleIconColor)
{
}

QUrl ConfirmDialog::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/ConfirmDialog.qml"));
}
