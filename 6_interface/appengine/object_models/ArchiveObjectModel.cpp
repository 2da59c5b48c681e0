/*
 * Holds the rows in one container with two indexes, by position for the views and by hashed object
 * id for the archive, and turns change sets into the matching model signals. A change set is
 * applied in three steps: modifications in place while it is walked, then the collected removals,
 * then the collected additions. Whatever alters the number of rows sits between a begin and an end
 * call, as attached views and proxies require. An object id has at most one row, since the id
 * index refuses a second.
 */
#include "appengine/object_models/ArchiveObjectModel.h"

#include "os/util/RemoveModelRows.h"

#include <QAbstractProxyModel>
#include <QCoreApplication>

#include <algorithm>
#include <unordered_set>

ArchiveObjectModel::ArchiveObjectModel(QObject *parent) : QAbstractListModel(parent) { }

int ArchiveObjectModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children; counting them under every row would make views recurse.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ArchiveObjectModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ArchiveObjectModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || size_t(index.row()) >= m_rows.size())
        return QVariant();
    const Row &row = m_rows[size_t(index.row())];
    if (role == Qt::DisplayRole && index.column() == 0)
        return row.name;
    if (role == ObjectIdRole)
        return uint(row.objectId);
    return QVariant();
}

QVariant ArchiveObjectModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QCoreApplication::translate("ArchiveObjectModel", "Name");
    return QVariant();
}

QHash<int, QByteArray> ArchiveObjectModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ObjectIdRole, QByteArrayLiteral("objectId"));
    return names;
}

// Finds the id by hash, then projects the hit onto the positional index, where the distance from
// the beginning is the row number. The number holds only until rows before it are removed.
int ArchiveObjectModel::rowOfObject(Archive::ObjectId objectId) const
{
    const auto &byId = m_rows.get<ById>();
    const auto found = byId.find(objectId);
    if (found == byId.end())
        return -1;
    return int(m_rows.project<0>(found) - m_rows.begin());
}

// Recurses down to the ArchiveObjectModel, then maps the index up again through one proxy per
// level. An id without a row ends the mapping early; a row filtered out by a proxy gives an
// invalid index too, and so does a null model.
QModelIndex ArchiveObjectModel::findRow(const QAbstractItemModel *model, Archive::ObjectId objectId)
{
    if (const auto *objects = qobject_cast<const ArchiveObjectModel *>(model)) {
        const int row = objects->rowOfObject(objectId);
        return row < 0 ? QModelIndex() : objects->index(row, 0);
    }
    if (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model)) {
        const QModelIndex source = findRow(proxy->sourceModel(), objectId);
        return source.isValid() ? proxy->mapFromSource(source) : QModelIndex();
    }
    return QModelIndex();
}

void ArchiveObjectModel::handleArrayChange(const Archive::ArrayChangeSet &changes, const NameFunction &name,
                                           const ChangeFilter &filter)
{
    // Removals are only marked and additions only collected during the loop, so row numbers stay
    // put while it runs. With ids 10, 11, 12 in rows 0 to 2, removing 11 and adding 14 sets bit 1
    // and ends as 10, 12, 14.
    Bitvector removed(m_rows.size());
    std::vector<Row> added;
    for (const Archive::ArrayObjectChange &change : changes) {
        if (!change.oldObject) {
            added.push_back(Row{change.objectId, name(change.objectId), change.newObject});
            continue;
        }
        const int row = rowOfObject(change.objectId);
        if (row < 0)
            continue;
        if (!change.newObject) {
            removed.set(size_t(row));
            continue;
        }
        // Elements of the container are read-only outside modify, which also updates its indexes.
        // The id is left alone, so the change cannot collide with another row.
        m_rows.modify(m_rows.begin() + row, [&](Row &stored) {
            stored.name = name(change.objectId);
            stored.object = change.newObject;
        });
        // Name and object are already stored at this point; the filter suppresses just the signal.
        if (filter && !filter(change.oldObject, change.newObject))
            continue;
        // The empty role list tells views that any role may have changed.
        emit dataChanged(index(row, 0), index(row, columnCount() - 1), {});
    }
    // Removal goes first because the bits refer to the old row numbers, and because appendRows
    // would skip an id whose old row was still there.
    removeRows(removed);
    appendRows(std::move(added));
}

void ArchiveObjectModel::removeRows(const Bitvector &rows)
{
    Vortan::removeModelRows(rows, [this](uint32_t first, uint32_t last) {
        // Bits beyond the rows name nothing.
        if (first >= m_rows.size())
            return;
        // Both ends are inclusive, hence the + 1 in the erase below. With 5 rows a run of 3 to 7
        // is cut to 3 to 4. Subtracting 1 cannot wrap, as first lies below the size.
        last = std::min<uint32_t>(last, uint32_t(m_rows.size() - 1));
        beginRemoveRows(QModelIndex(), int(first), int(last));
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
    });
}

void ArchiveObjectModel::appendRows(std::vector<Row> rows)
{
    std::vector<Row> fresh;
    fresh.reserve(rows.size());
    std::unordered_set<Archive::ObjectId> freshIds;
    // Duplicates are sorted out before anything is announced, because beginInsertRows must name
    // the exact range: 2 fresh rows after 3 existing ones are 3 to 4. The set catches ids repeated
    // within the list, of which the first is kept.
    for (Row &row : rows) {
        if (rowOfObject(row.objectId) < 0 && freshIds.insert(row.objectId).second)
            fresh.push_back(std::move(row));
    }
    if (fresh.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + int(fresh.size()) - 1);
    for (Row &row : fresh)
        m_rows.push_back(std::move(row));
    endInsertRows();
}

void ArchiveObjectModel::reloadRows(std::vector<Row> rows)
{
    // A reset announces no row numbers, so refused duplicates need no counting beforehand as they
    // do in appendRows.
    beginResetModel();
    for (Row &row : rows)
        m_rows.push_back(std::move(row)); // the id index refuses an id that has a row
    endResetModel();
}

void ArchiveObjectModel::clearRows()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void ArchiveObjectModel::setRowName(int row, const QString &name)
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return;
    m_rows.modify(m_rows.begin() + row, [&](Row &stored) { stored.name = name; });
}
