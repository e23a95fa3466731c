/*
 * Browses one folder at a time and keeps a selection flag for each listed row. Opening a folder
 * reads it from disk, hands the entries to the model and then resets the dialog's own flags and
 * anchor, so both flag lists match the entries in length. A click builds a new flag list from the
 * old one, and setSelection stores it and passes it on to the model, which signals just the rows
 * that changed. Accepting turns the flagged rows into absolute paths and closes with them.
 */
#include "FilePickerDialog.h"

#include <QDir>
#include <QLocale>

#include <algorithm>

void FolderEntryModel::setEntries(QList<QFileInfo> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    // One flag per entry, all off, so a row number is valid in both lists until the next reset.
    m_selected = QList<bool>(m_entries.size(), false);
    endResetModel();
}

void FolderEntryModel::setSelected(const QList<bool>& selected)
{
    // Stops at the shorter of the two lists, so rows without a given flag keep the one they have.
    for (int row = 0; row < m_entries.size() && row < selected.size(); ++row) {
        if (m_selected[row] != selected[row]) {
            m_selected[row] = selected[row];
            // The accessible name contains the selected state, so it has to be announced as
            // changed along with it.
            emit dataChanged(index(row), index(row), {SelectedRole, AccessibleNameRole});
        }
    }
}

namespace {

QString sizeText(const QFileInfo& entry)
{
    // Steps of 1024 with one decimal, written the way the user's locale does: 1536 bytes reads 1.5
    // kB in an English locale.
    return QLocale().formattedDataSize(entry.size(), 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

int FolderEntryModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: the rows themselves have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QString FolderEntryModel::accessibleName(const QFileInfo& entry, bool selected)
{
    QString name = entry.fileName() + QStringLiteral(", ") +
                   (entry.isDir() ? QStringLiteral("klasör") : sizeText(entry));
    if (selected)
        name += QStringLiteral(", seçili");
    return name;
}

QVariant FolderEntryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const QFileInfo& entry = m_entries[index.row()];
    switch (role) {
    case NameRole:
        return entry.fileName();
    case IsFolderRole:
        return entry.isDir();
    case DetailRole:
        return entry.isDir() ? QStringLiteral("Klasör") : sizeText(entry);
    case SelectedRole:
        return m_selected.value(index.row());
    case AccessibleNameRole:
        return accessibleName(entry, m_selected.value(index.row()));
    default:
        return {};
    }
}

QHash<int, QByteArray> FolderEntryModel::roleNames() const
{
    return {{NameRole, "name"},
            {IsFolderRole, "isFolder"},
            {DetailRole, "detail"},
            {SelectedRole, "selected"},
            {AccessibleNameRole, "accessibleName"}};
}

FilePickerDialog::FilePickerDialog(const QString& folder, QStringList extensions, QObject* parent)
    : Screen(parent)
{
    extensions.removeDuplicates();
    for (const QString& extension : extensions)
        m_nameFilters.append(QStringLiteral("*.") + extension);
    // Comes after the filters are built, because openFolder reads them for its listing.
    openFolder(folder);
}

QUrl FilePickerDialog::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/FilePickerDialog.qml"));
}

bool FilePickerDialog::canGoUp() const
{
    return !QDir(m_folder).isRoot();
}

void FilePickerDialog::openFolder(const QString& path)
{
    // A folder that is missing or can't be read changes nothing: the present listing, selection
    // and anchor stay.
    QDir dir(path);
    if (!dir.exists() || !dir.isReadable())
        return;
    m_folder = dir.absolutePath();
    dir.setNameFilters(m_nameFilters);
    // Folders first, then the files of the offered kinds; hidden entries are left out, as the
    // desktop's own dialogs do. Name filters apply to files only (AllDirs).
    dir.setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Readable);
    dir.setSorting(QDir::DirsFirst | QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    m_entries.setEntries(dir.entryInfoList());
    // Sized from the model, so it must follow setEntries. The model has cleared its own flags
    // there, which is why setSelection isn't needed.
    m_selected = QList<bool>(m_entries.rowCount(), false);
    // The anchor is a row number of the previous listing and means nothing in the new one.
    m_anchor = -1;
    emit folderChanged();
    emit selectionChanged();
}

void FilePickerDialog::goUp()
{
    QDir dir(m_folder);
    // At the root cdUp fails and the listing stays as it is.
    if (dir.cdUp())
        openFolder(dir.absolutePath());
}

void FilePickerDialog::setSelection(QList<bool> selected)
{
    m_selected = std::move(selected);
    m_entries.setSelected(m_selected);
    emit selectionChanged();
}

void FilePickerDialog::choose(int row, int modifiers)
{
    if (row < 0 || row >= m_entries.rowCount())
        return;
    // Folders are opened, not chosen.
    if (m_entries.entries()[row].isDir())
        return;
    QList<bool> selected = m_selected;
    const auto held = Qt::KeyboardModifiers::fromInt(modifiers);
    // Shift needs an anchor from an earlier click; without one the click falls through to the Ctrl
    // or plain case. With Ctrl held too, the run is added to the selection instead of replacing
    // it.
    if (held & Qt::ShiftModifier && m_anchor >= 0) {
        if (!(held & Qt::ControlModifier))
            selected.fill(false);
        // The run may go either way: with the anchor at 5, Shift+click on 2 selects 2 to 5. The
        // anchor stays put, so a following Shift+click on 7 selects 5 to 7.
        const auto [from, to] = std::minmax(m_anchor, row);
        for (int i = from; i <= to; ++i)
            selected[i] = !m_entries.entries()[i].isDir();
    } else if (held & Qt::ControlModifier) {
        selected[row] = !selected[row];
        m_anchor = row;
    } else {
        selected.fill(false);
        selected[row] = true;
        m_anchor = row;
    }
    setSelection(std::move(selected));
}

void FilePickerDialog::activate(int row)
{
    if (row < 0 || row >= m_entries.rowCount())
        return;
    // A copy, since openFolder replaces the list this entry comes from.
    const QFileInfo entry = m_entries.entries()[row];
    if (entry.isDir()) {
        openFolder(entry.absoluteFilePath());
        return;
    }
    // A row that is already selected leaves the selection alone, so Enter on one of several chosen
    // files hands back all of them.
    if (!m_selected[row])
        choose(row, 0);
    accept();
}

int FilePickerDialog::selectedCount() const
{
    return int(std::count(m_selected.begin(), m_selected.end(), true));
}

QString FilePickerDialog::selectionText() const
{
    const int count = selectedCount();
    return count == 0 ? QStringLiteral("Dosya seçilmedi") : QStringLiteral("%1 dosya seçildi").arg(count);
}

QStringList FilePickerDialog::selectedPaths() const
{
    QStringList paths;
    // Paths come out in row order, whatever the order of the clicks.
    for (int row = 0; row < m_selected.size(); ++row) {
        if (m_selected[row])
            paths.append(m_entries.entries()[row].absoluteFilePath());
    }
    return paths;
}

void FilePickerDialog::accept()
{
    // With nothing selected the dialog stays open.
    if (selectedCount() > 0)
        requestClose(selectedPaths());
}

void FilePickerDialog::cancel()
{
    requestClose();
}
