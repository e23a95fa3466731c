/*
 * These two dialogs hand the AI service's results back to the note screen that opened them. The
 * screen is held through a QPointer, so each action checks it first and, when it has gone, only
 * closes the dialog.
 */
#include "AiDialogs.h"

#include "CreateNoteScreen.h"

TagSuggestionsDialog::TagSuggestionsDialog(CreateNoteScreen* screen, QStringList tags)
    : m_screen(screen), m_tags(std::move(tags))
{
}

QUrl TagSuggestionsDialog::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/TagSuggestionsDialog.qml"));
}

void TagSuggestionsDialog::chooseTag(int index)
{
    if (m_screen && index >= 0 && index < m_tags.size())
        m_screen->_addTag(m_tags.at(index));
    requestClose();
}

void TagSuggestionsDialog::addAll()
{
    if (m_screen) {
        for (const QString& tag : m_tags)
            m_screen->_addTag(tag);
    }
    requestClose();
}

SummaryDialog::SummaryDialog(CreateNoteScreen* screen, std::optional<QString> summary)
    : m_screen(screen), m_summary(std::move(summary))
{
}

QUrl SummaryDialog::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/SummaryDialog.qml"));
}

QString SummaryDialog::shownText() const
{
    // The placeholder is for display only: use() reads m_summary itself, so these words never land
    // in the note.
    return m_summary.value_or(QStringLiteral("Özet oluşturulamadı"));
}

void SummaryDialog::use()
{
    if (m_screen)
        m_screen->setBodyText(m_summary.value_or(QString()));
    requestClose();
}
