#pragma once

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

// A run of consecutive rows of another model, in their order: one row of a grid of cards. Besides
// the source's roles it gives each row's place in the source as `sourceIndex`.
class ModelSlice : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel* source READ sourceModel WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int first READ first WRITE setFirst NOTIFY firstChanged)
    Q_PROPERTY(int length READ length WRITE setLength NOTIFY lengthChanged)
public:
    enum { SourceIndexRole = Qt::UserRole + 1000 };

    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setSource(QAbstractItemModel* source);
    int first() const { return m_first; }
    void setFirst(int value);
    int length() const { return m_length; }
    void setLength(int value);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void sourceChanged();
    void firstChanged();
    void lengthChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int m_first = 0;
    int m_length = 0;
};
