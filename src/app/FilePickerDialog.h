#pragma once

#include "Screen.h"

#include <QAbstractListModel>
#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The entries of one folder in the program's own file dialog: its folders, then its files of the
// offered kinds, each with whether it is chosen.
class FolderEntryModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the file dialog")
public:
    enum Role { NameRole = Qt::UserRole + 1, IsFolderRole, DetailRole, SelectedRole, AccessibleNameRole };

    using QAbstractListModel::QAbstractListModel;
    void setEntries(QList<QFileInfo> entries);
    const QList<QFileInfo>& entries() const { return m_entries; }
    void setSelected(const QList<bool>& selected);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // What assistive technology reads for a row: its name, "klasör" or its size, and "seçili".
    static QString accessibleName(const QFileInfo& entry, bool selected);

private:
    QList<QFileInfo> m_entries;
    QList<bool> m_selected;
};

// The program's own dialog for choosing several files at once, for desktops that offer none of
// their own: a folder's entries, where a click chooses one file, Ctrl+click adds or removes one
// and Shift+click a run; folders open on a double click or Enter. Closes handing back the chosen
// paths (a QStringList), or nothing when cancelled.
class FilePickerDialog : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the desktop services")
    Q_PROPERTY(QString folder READ folder NOTIFY folderChanged)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY folderChanged)
    Q_PROPERTY(FolderEntryModel* entries READ entries CONSTANT)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY selectionChanged)
public:
    // `extensions`: the offered kinds in lower case without the dot; empty offers every file.
    FilePickerDialog(const QString& folder, QStringList extensions, QObject* parent = nullptr);
    QUrl qmlSource() const override;

    QString folder() const { return m_folder; }
    bool canGoUp() const;
    FolderEntryModel* entries() { return &m_entries; }
    int selectedCount() const;
    QString selectionText() const;
    QStringList selectedPaths() const;

    Q_INVOKABLE void openFolder(const QString& path);
    Q_INVOKABLE void goUp();
    // A click on a row with the keyboard modifiers held (Qt::KeyboardModifiers as an int).
    Q_INVOKABLE void choose(int row, int modifiers);
    // A double click or Enter: a folder opens; a file is chosen alone and the dialog accepts.
    Q_INVOKABLE void activate(int row);
    Q_INVOKABLE void accept();
    Q_INVOKABLE void cancel();

signals:
    void folderChanged();
    void selectionChanged();

private:
    void setSelection(QList<bool> selected);

    QString m_folder;
    QStringList m_nameFilters;
    FolderEntryModel m_entries;
    QList<bool> m_selected;
    int m_anchor = -1;
};
