#pragma once

#include "SearchDialog.h"
#include "app/Screen.h"
#include "model/NoteRecords.h"

#include <QPointer>

#include "app/AppContext.h"

class HomeScreen;

// The link of a shared note; it is copied only by "Kopyala ve Kapat".
class ShareDialog : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the notes home")
    Q_PROPERTY(QString link READ link CONSTANT)
public:
    ShareDialog(QString link, const AppContext& context);
    QUrl qmlSource() const override;
    QString link() const { return m_link; }
    Q_INVOKABLE void copyAndClose();

private:
    QString m_link;
    AppContext m_context;
};

// The category and tag filters, worked on in a copy until "Uygula" or "Temizle".
class FiltersDialog : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the notes home")
    Q_PROPERTY(QVariantList categoryChips READ categoryChips NOTIFY chipsChanged)
    Q_PROPERTY(QVariantList tagChips READ tagChips NOTIFY chipsChanged)
public:
    explicit FiltersDialog(HomeScreen* home);
    QUrl qmlSource() const override;

    // Chips in order, "Tümü" first: {label, selected, color}.
    QVariantList categoryChips() const;
    QVariantList tagChips() const;

    // -1 is "Tümü". Tapping the selected chip clears the choice.
    Q_INVOKABLE void chooseCategory(int index);
    Q_INVOKABLE void chooseTag(int index);
    Q_INVOKABLE void clear();
    Q_INVOKABLE void apply();

signals:
    void chipsChanged();

private:
    QPointer<HomeScreen> m_home;
    QList<Category> m_categories;
    QList<Tag> m_tags;
    std::optional<Category> m_category;
    std::optional<QString> m_tag;
};
