#pragma once

#include "app/Screen.h"

#include <QPointer>
#include <QStringList>

#include <optional>

class CreateNoteScreen;

// The service's tag suggestions for the body: one tag, or all of them, join the note's tags.
class TagSuggestionsDialog : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the note creation screen")
    Q_PROPERTY(QStringList tags READ tags CONSTANT)
public:
    TagSuggestionsDialog(CreateNoteScreen* screen, QStringList tags);
    QUrl qmlSource() const override;
    QStringList tags() const { return m_tags; }

    // A chip: that one tag, then the dialog closes.
    Q_INVOKABLE void chooseTag(int index);
    // "Tümünü Ekle": every suggestion in order (empty or present ones are skipped), then closes.
    Q_INVOKABLE void addAll();

private:
    QPointer<CreateNoteScreen> m_screen;
    const QStringList m_tags;
};

// The service's summary of the body; "Kullan" puts it in place of the body.
class SummaryDialog : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the note creation screen")
    Q_PROPERTY(QString shownText READ shownText CONSTANT)
public:
    // `summary` is empty when the answer had none.
    SummaryDialog(CreateNoteScreen* screen, std::optional<QString> summary);
    QUrl qmlSource() const override;
    QString shownText() const;
    const std::optional<QString>& summary() const { return m_summary; }

    // "Kullan": the body becomes the summary alone (an empty text when there was none), then closes.
    Q_INVOKABLE void use();

private:
    QPointer<CreateNoteScreen> m_screen;
    const std::optional<QString> m_summary;
};
