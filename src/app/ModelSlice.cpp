/*
 * Filters a source model down to the top-level rows from m_first on, m_length of them, and adds a
 * role for the source row. A changed bound refilters before its signal goes out.
 */
#include "ModelSlice.h"

void ModelSlice::setSource(QAbstractItemModel* source)
{
    if (source == sourceModel())
        return;
    setSourceModel(source);
    emit sourceChanged();
}

void ModelSlice::setFirst(int value)
{
    if (value == m_first)
        return;
    m_first = value;
    invalidateRowsFilter();
    emit firstChanged();
}

void ModelSlice::setLength(int value)
{
    if (value == m_length)
        return;
    m_length = value;
    invalidateRowsFilter();
    emit lengthChanged();
}

QVariant ModelSlice::data(const QModelIndex& index, int role) const
{
    // With first at 4, the slice's row 1 gives 5 here; an invalid index gives -1.
    if (role == SourceIndexRole)
        return index.isValid() ? mapToSource(index).row() : -1;
    return QSortFilterProxyModel::data(index, role);
}

QHash<int, QByteArray> ModelSlice::roleNames() const
{
    QHash<int, QByteArray> names = QSortFilterProxyModel::roleNames();
    names.insert(SourceIndexRole, QByteArrayLiteral("sourceIndex"));
    return names;
}

bool ModelSlice::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // First 4 and length 3 accept rows 4 to 6; length 0 accepts none.
    return !sourceParent.isValid() && sourceRow >= m_first && sourceRow < m_first + m_length;
}
