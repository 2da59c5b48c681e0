/*
 * Keeps manufacturers and their fixture types in nested vectors and presents them as a tree model.
 * The constructor counts the stored profiles through addKey, and later changes arrive through
 * applyChanges, which goes through addKey and releaseKey; those two are where rows come and go. A
 * model index carries no pointer: its internal id is either the manufacturer marker or the row of
 * the manufacturer above it, and index, parent, rowCount and data all rely on that coding.
 */
#include "widgets/calvio/ProfiledTypes.h"

#include "archive/ArchiveException.h"
#include "archive/ObjectIterator.h"
#include "fixture_library/FixtureLibrary.h"
#include "fixture_library/FixtureLibraryRoles.h"

#include <algorithm>

namespace Calvio::Models {

namespace {

// Linear search for the first match; gives its position, or -1 when there is none.
template<class Rows, class Match> int profiledRowOf(const Rows &rows, Match match)
{
    const auto found = std::find_if(rows.begin(), rows.end(), match);
    return found == rows.end() ? -1 : int(found - rows.begin());
}

} // namespace

ProfiledTypes::ProfiledTypes(FixtureLibrary *library, QObject *parent) : QAbstractItemModel(parent), m_library(library)
{
    registerFixtureLibraryMetaTypes();
    try {
        Archive::ObjectIterator<CachedProfile> profiles(Archive::ConstArrayIterator::committed(CachedProfilesArrayId));
        // Profiles of the same key share one type row and only raise its count. If the reading
        // throws part way, the rows added so far stay.
        while (profiles.next())
            addKey(profiles.object()->metadata.identity);
    } catch (const Archive::archive_exception &) {
        // No database or no profile array: no rows.
    }
    if (m_library)
        connect(m_library, &FixtureLibrary::endChangeFixtures, this, &ProfiledTypes::refreshNames);
}

QModelIndex ProfiledTypes::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (parent.isValid()) {
        // Only a manufacturer index has children.
        if (parent.internalId() != ManufacturerMarker)
            return {};
        // For example, the third type of the second manufacturer gets row 2 and internal id 1.
        return createIndex(row, 0, quintptr(parent.row()));
    }
    return createIndex(row, 0, ManufacturerMarker);
}

QModelIndex ProfiledTypes::parent(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == ManufacturerMarker)
        return {};
    // The internal id of a type index is its manufacturer's row, so the parent is rebuilt without
    // a search.
    return createIndex(int(index.internalId()), 0, ManufacturerMarker);
}

int ProfiledTypes::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_manufacturers.size());
    // Type rows are leaves, so only a manufacturer index goes on to the count.
    if (parent.column() != 0 || parent.internalId() != ManufacturerMarker)
        return 0;
    if (parent.row() < 0 || std::size_t(parent.row()) >= m_manufacturers.size())
        return 0;
    return int(m_manufacturers[std::size_t(parent.row())].types.size());
}

int ProfiledTypes::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ProfiledTypes::headerData(int, Qt::Orientation, int) const
{
    return {};
}

QVariant ProfiledTypes::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != FixTemplateKeyRole))
        return {};
    if (index.internalId() == ManufacturerMarker) {
        if (index.row() < 0 || std::size_t(index.row()) >= m_manufacturers.size())
            return {};
        const ManufacturerRow &manufacturer = m_manufacturers[std::size_t(index.row())];
        if (role == Qt::DisplayRole)
            return manufacturer.name;
        // For manufacturer 0x1234 this key has the value 0x1234FFFF, which FixTemplateKeyFilter
        // takes as a filter for the whole manufacturer.
        return QVariant::fromValue(FixTemplateKey(0xFF, 0xFF, manufacturer.manufacturerId));
    }
    const std::size_t group = std::size_t(index.internalId());
    if (group >= m_manufacturers.size() || index.row() < 0 ||
        std::size_t(index.row()) >= m_manufacturers[group].types.size())
        return {};
    const TypeRow &type = m_manufacturers[group].types[std::size_t(index.row())];
    if (role == Qt::DisplayRole)
        return type.name;
    return QVariant::fromValue(type.key);
}

void ProfiledTypes::addKey(const FixTemplateKey &key)
{
    const quint16 id = key.manufacturerId;
    int group = profiledRowOf(m_manufacturers, [id](const ManufacturerRow &row) { return row.manufacturerId == id; });
    // The manufacturer row is inserted and announced first, because the type row below needs it as
    // its parent index.
    if (group < 0) {
        group = int(m_manufacturers.size());
        beginInsertRows(QModelIndex(), group, group);
        m_manufacturers.push_back({id, m_library ? m_library->manufacturerName(id) : manufacturerIdText(id), {}});
        endInsertRows();
    }
    // This reference is taken only after the possible push_back above, which may move the
    // manufacturer rows in memory.
    std::vector<TypeRow> &types = m_manufacturers[std::size_t(group)].types;
    const int row = profiledRowOf(types, [&key](const TypeRow &type) { return type.key == key; });
    if (row >= 0) {
        ++types[std::size_t(row)].profileCount;
        return;
    }
    const int last = int(types.size());
    beginInsertRows(index(group, 0), last, last);
    types.push_back({key, m_library ? m_library->fixtureName(key) : key.toString(), 0});
    endInsertRows();
    // The row starts at 0 and is counted here, so adding the same new key twice ends at 2.
    ++types.back().profileCount;
}

void ProfiledTypes::releaseKey(const FixTemplateKey &key)
{
    const quint16 id = key.manufacturerId;
    const int group =
        profiledRowOf(m_manufacturers, [id](const ManufacturerRow &row) { return row.manufacturerId == id; });
    if (group < 0)
        return;
    std::vector<TypeRow> &types = m_manufacturers[std::size_t(group)].types;
    const int row = profiledRowOf(types, [&key](const TypeRow &type) { return type.key == key; });
    if (row < 0)
        return;
    // Other profiles of the key remain, so its row stays.
    if (--types[std::size_t(row)].profileCount >= 1)
        return;
    // The type that reached zero is the manufacturer's only one, so the manufacturer row is
    // removed with it in one step. This keeps the rule that a manufacturer has at least one type.
    if (types.size() == 1) {
        beginRemoveRows(QModelIndex(), group, group);
        m_manufacturers.erase(m_manufacturers.begin() + group);
        endRemoveRows();
        return;
    }
    beginRemoveRows(index(group, 0), row, row);
    types.erase(types.begin() + row);
    endRemoveRows();
}

void ProfiledTypes::applyChanges(const Archive::ArrayChange<CachedProfile> &changes)
{
    // Added before removed, so that a key in both lists keeps its row: its count goes 1, 2, 1. The
    // other way round it would drop to 0, and the row would be removed and appended again at the
    // end.
    for (const std::shared_ptr<const CachedProfile> &added : changes.added) {
        if (added)
            addKey(added->metadata.identity);
    }
    for (const std::shared_ptr<const CachedProfile> &removed : changes.removed) {
        if (removed)
            releaseKey(removed->metadata.identity);
    }
}

void ProfiledTypes::refreshNames()
{
    for (ManufacturerRow &manufacturer : m_manufacturers) {
        manufacturer.name = m_library ? m_library->manufacturerName(manufacturer.manufacturerId)
                                      : manufacturerIdText(manufacturer.manufacturerId);
        for (TypeRow &type : manufacturer.types)
            type.name = m_library ? m_library->fixtureName(type.key) : type.key.toString();
    }
    // Without rows there is no valid index range to report.
    if (m_manufacturers.empty())
        return;
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DisplayRole});
    // The type rows are renamed too, so their views are told as well.
    for (int group = 0; group < rowCount(); ++group) {
        const QModelIndex manufacturer = index(group, 0);
        // One signal per manufacturer, as the two corners of dataChanged must share a parent. The
        // last row is valid because no manufacturer is left without types.
        emit dataChanged(index(0, 0, manufacturer), index(rowCount(manufacturer) - 1, 0, manufacturer),
                         {Qt::DisplayRole});
    }
}

} // namespace Calvio::Models
