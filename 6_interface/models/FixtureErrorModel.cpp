/*
 * Presents a sorted map of fixture errors as table rows and keeps the rows in step with the
 * committed object. A row's number is its entry's position in the map, and an index carries the
 * address of its map key, by which a stale index is told from a current one. New content replaces
 * the rows in a reset through setErrors, or goes through merge, which turns the difference into
 * row signals. Changed values are gathered by row and announced last.
 */
#include "models/FixtureErrorModel.h"

#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <iterator>

namespace ErrorModels {

FixtureErrorModel::FixtureErrorModel(QObject *parent) : AbstractErrorModel(parent) { }

int FixtureErrorModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QModelIndex FixtureErrorModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    // hasIndex has checked the range, so the walk cannot pass the end. A map has no random access:
    // the cost grows with the row.
    const auto it = std::next(m_entries.begin(), row);
    // The pointer serves only as an identity that entryAt compares; nothing is written through it.
    // Map nodes stay in place when other entries come or go, so the key's address holds as long as
    // its entry.
    return createIndex(row, column, const_cast<FixtureErrors::Key *>(&it->first));
}

const FixtureErrorModel::Entries::value_type *FixtureErrorModel::entryAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || !index.internalPointer())
        return nullptr;
    // A stale index may name a row that is gone: check the row before walking to it.
    if (index.row() >= int(m_entries.size()))
        return nullptr;
    const auto it = std::next(m_entries.begin(), index.row());
    // An old index whose row now holds another entry fails this comparison and yields null instead
    // of the neighbour's data.
    return &it->first == index.internalPointer() ? &*it : nullptr;
}

QVariant FixtureErrorModel::data(const QModelIndex &index, int role) const
{
    const Entries::value_type *entry = entryAt(index);
    if (!entry)
        return QVariant();
    const FixtureErrors::Key &key = entry->first;
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return fixtureErrorTypeText(key.type);
        if (index.column() == 1)
            return entry->second;
        break;
    case ObjectIdRole:
        return QVariant::fromValue<quint32>(key.fixtureId);
    case ErrorCodeRole:
        return QVariant::fromValue(key.type);
    case ErrorValueRole:
        return entry->second;
    case SeverityRole:
        return QVariant::fromValue(fixtureErrorTypeSeverity(key.type));
    default:
        break;
    }
    // Reached by the roles not answered above and by the display role of columns past the second.
    return severityDecoration(index, role);
}

void FixtureErrorModel::reload()
{
    Archive::ConstObjectPtr object;
    try {
        object = Archive::getObject(fixtureErrorsRef);
    } catch (const Archive::archive_exception &) {
        return;
    }
    if (const FixtureErrors *errors = object.as<FixtureErrors>())
        setErrors(errors->entries);
}

void FixtureErrorModel::clear()
{
    setErrors(Entries());
}

void FixtureErrorModel::onFixtureErrorsChanged(const Archive::ObjectChangeSignal &change)
{
    const FixtureErrors *errors = change.newObject.as<FixtureErrors>();
    if (!errors) {
        if (!m_entries.empty())
            setErrors(Entries());
        return;
    }
    if (!m_entries.empty() && !errors->entries.empty())
        merge(errors->entries);
    else
        setErrors(errors->entries);
}

void FixtureErrorModel::setErrors(const Entries &entries)
{
    if (m_entries.empty() && entries.empty())
        return;
    beginResetModel();
    // A caller may pass this model's own entries; the copy is skipped then, but the reset is still
    // announced.
    if (&entries != &m_entries)
        m_entries = entries;
    endResetModel();
}

// Walks both maps in key order: runs of keys only the rows have are removed, runs only the new
// map has are inserted, equal keys with a new value are collected and announced per run at the
// end.
void FixtureErrorModel::merge(const Entries &entries)
{
    // One bit per row of the finished table. Rows before the current one already match the new
    // content, so a bit set there stays right whatever is inserted or removed further down.
    Bitvector changed(entries.size());
    auto oldIt = m_entries.begin();
    auto newIt = entries.begin();
    int row = 0;
    while (oldIt != m_entries.end()) {
        if (newIt == entries.end()) {
            beginRemoveRows(QModelIndex(), row, int(m_entries.size()) - 1);
            m_entries.erase(oldIt, m_entries.end());
            endRemoveRows();
            break;
        }
        if (oldIt->first < newIt->first) {
            auto runEnd = oldIt;
            int count = 0;
            // With keys written as numbers, rows 1, 2, 5 and new content 5, 7 remove rows 0 to 1
            // here. Key 5 is then row 0, and 7 is inserted as row 1 at the end.
            while (runEnd != m_entries.end() && runEnd->first < newIt->first) {
                ++runEnd;
                ++count;
            }
            beginRemoveRows(QModelIndex(), row, row + count - 1);
            // The row number is not advanced: the entry after the run has moved up to it.
            oldIt = m_entries.erase(oldIt, runEnd);
            endRemoveRows();
        } else if (newIt->first < oldIt->first) {
            auto runEnd = newIt;
            int count = 0;
            while (runEnd != entries.end() && runEnd->first < oldIt->first) {
                ++runEnd;
                ++count;
            }
            beginInsertRows(QModelIndex(), row, row + count - 1);
            for (; newIt != runEnd; ++newIt)
                m_entries.emplace_hint(oldIt, newIt->first, newIt->second);
            endInsertRows();
            row += count;
        } else {
            if (oldIt->second != newIt->second) {
                oldIt->second = newIt->second;
                changed.set(size_t(row));
            }
            ++oldIt;
            ++newIt;
            ++row;
        }
    }
    // Old rows are used up here, so what is left belongs after them. When the loop ended by
    // removing a tail, nothing is left.
    if (newIt != entries.end()) {
        beginInsertRows(QModelIndex(), row, int(entries.size()) - 1);
        for (; newIt != entries.end(); ++newIt)
            m_entries.emplace_hint(m_entries.end(), newIt->first, newIt->second);
        endInsertRows();
    }
    emitBatchedDataChanged(*this, changed, -1, -1);
}

void FixtureErrorModel::emitDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // A range over columns 0 to 1 gets both roles; one over column 0 alone gets only the value
    // role.
    QVector<int> roles{ErrorValueRole};
    if (bottomRight.column() > 0 && topLeft.column() < 2)
        roles.append(Qt::DisplayRole);
    emit dataChanged(topLeft, bottomRight, roles);
}

} // namespace ErrorModels
