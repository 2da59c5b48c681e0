/*
 * Looks up the template behind each sub-device key when a row is added and copies out its name,
 * and for the port list also its pixel count, so showing or removing rows needs no further lookup.
 * The port model keeps a running pixel sum beside its rows; adding, removing and clearing must
 * change both together, because the limit check relies on that sum. The device limit starts at
 * zero, so it must be set before an add can succeed. The filter learns a type's group only through
 * SubDeviceGroupRole of its source model, which ties it to the role and not to the class.
 */
#include "widgets/devices/RootNodeSubDeviceModels.h"

#include "command_helpers/ProjectTemplates.h"
#include "zentavo_objects/FixtureTemplate.h"

#include <memory>

namespace {

// A null result means that the key has no template; both models then leave the type out.
std::shared_ptr<const FixtureTemplate> subDeviceTemplate(const FixTemplateKey &key)
{
    return findFixtureTemplate(key, nullptr);
}

} // namespace

RootNodeSubDevicesModel::RootNodeSubDevicesModel(QObject *parent) : QAbstractListModel(parent) { }

int RootNodeSubDevicesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant RootNodeSubDevicesModel::data(const QModelIndex &index, int role) const
{
    // isValid() already rules out negative rows, so only the upper end needs a check.
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const Entry &entry = m_rows[index.row()];
    // The number is worked out from the row and not stored: row 0 named "Bar" reads "1: Bar". Any
    // change that shifts rows must therefore announce new display text.
    if (role == Qt::DisplayRole)
        return QStringLiteral("%1: %2").arg(index.row() + 1).arg(entry.name);
    if (role == RootNodeRoles::SubDeviceKeyRole)
        return QVariant::fromValue(entry.key);
    return QVariant();
}

bool RootNodeSubDevicesModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // Rows outside the model are refused whole.
    if (parent.isValid() || row < 0 || count <= 0 || row > m_rows.size() - count)
        return false;
    // With five rows, removing two from row 1 gives last = 2. Old rows 3 and 4 become rows 1 and
    // 2, and these are announced below as renumbered.
    const int last = row + count - 1;
    beginRemoveRows(QModelIndex(), row, last);
    // The pixels must be given back while the entries still exist, so this loop precedes the
    // erase.
    for (int index = row; index <= last; ++index)
        m_usedPixels -= m_rows[index].pixels;
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + last + 1);
    endRemoveRows();
    // The numbers of the later rows moved.
    if (row < m_rows.size())
        emit dataChanged(index(row), index(m_rows.size() - 1), {Qt::DisplayRole});
    return true;
}

void RootNodeSubDevicesModel::addSubDevices(int count, const FixTemplateKey &key, int group)
{
    if (count <= 0)
        return;
    const std::shared_ptr<const FixtureTemplate> type = subDeviceTemplate(key);
    if (!type)
        return;
    // An add is accepted or refused as a whole. With a limit of 10 and 8 rows, a count of 2 fits,
    // while a count of 3 adds nothing.
    if (quint64(m_rows.size()) + quint64(count) > m_deviceLimit)
        return;
    // In 64 bits: a large type times a large count must not wrap past the limit.
    const quint64 pixels = quint64(type->horizontalPixels) * type->verticalPixels;
    const quint64 total = pixels * quint64(count);
    // The first test makes the product trustworthy: pixels below 2^32 times a count below 2^31
    // stays below 2^63. The second keeps the sum within a 32-bit limit, so the casts to quint32
    // below lose nothing.
    if (pixels > 0xFFFFFFFFu || total + m_usedPixels > m_pixelLimit)
        return;
    const int first = m_rows.size();
    beginInsertRows(QModelIndex(), first, first + count - 1);
    for (int i = 0; i < count; ++i)
        m_rows.push_back(Entry{type->name, key, group, quint32(pixels)});
    m_usedPixels += quint32(total);
    endInsertRows();
}

void RootNodeSubDevicesModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_usedPixels = 0;
    endResetModel();
}

// An empty port also answers -1, so a caller cannot tell it from a port with mixed groups by this
// value alone.
int RootNodeSubDevicesModel::commonGroup() const
{
    int group = m_rows.isEmpty() ? -1 : m_rows.front().group;
    for (const Entry &entry : m_rows) {
        if (entry.group != group)
            return -1;
    }
    return group;
}

SupportedSubDevicesModel::SupportedSubDevicesModel(QObject *parent) : QAbstractListModel(parent) { }

// Types without a template are dropped, so a row number here need not match the position in the
// template's table. The entries are copies and do not depend on rootNode after the call.
void SupportedSubDevicesModel::setRootNodeTemplate(const FixtureTemplate &rootNode)
{
    beginResetModel();
    m_entries.clear();
    for (const auto &[key, group] : rootNode.subDevices) {
        if (const std::shared_ptr<const FixtureTemplate> type = subDeviceTemplate(key))
            m_entries.push_back(Entry{type->name, key, group});
    }
    endResetModel();
}

int SupportedSubDevicesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_entries.size();
}

int SupportedSubDevicesModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant SupportedSubDevicesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return QVariant();
    const Entry &entry = m_entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return entry.name;
    case RootNodeRoles::SubDeviceKeyRole:
        return QVariant::fromValue(entry.key);
    case RootNodeRoles::SubDeviceGroupRole:
        return QVariant(uint(entry.group));
    default:
        return QVariant();
    }
}

SupportedSubDevicesFilterModel::SupportedSubDevicesFilterModel(QObject *parent) : QSortFilterProxyModel(parent) { }

// While the filter is off the group is only stored; switching the filter on later applies it, so
// the two setters may be called in either order.
void SupportedSubDevicesFilterModel::setGroup(int group)
{
    if (group == m_group)
        return;
    m_group = group;
    if (m_enabled)
        invalidateFilter();
}

void SupportedSubDevicesFilterModel::setGroupFilterEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    invalidateFilter();
}

bool SupportedSubDevicesFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!m_enabled)
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    // Both sides are compared as unsigned values, matching the cast in the source model, so a
    // group of -1 still equals -1.
    return index.data(RootNodeRoles::SubDeviceGroupRole).toUInt() == uint(m_group);
}
