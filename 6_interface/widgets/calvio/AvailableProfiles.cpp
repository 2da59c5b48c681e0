/*
 * Presents the cached fixture profiles of the archive as a flat, read-only table with one row for
 * each profile. The constructor loads the committed profiles, and applyChanges() then adds and
 * removes rows as the archive changes. addEntry() works out the fixture type name and the missing
 * operating modes once and stores them beside the shared profile, so that data() only reads them.
 * When the library reports changed fixtures, refreshFixtureNames() renews the names.
 */
#include "widgets/calvio/AvailableProfiles.h"

#include "archive/ArchiveException.h"
#include "archive/ObjectIterator.h"
#include "fixture_library/FixtureLibrary.h"
#include "fixture_library/FixtureLibraryRoles.h"
#include "zentavo_objects/FixtureTemplate.h"

#include <QStringList>

#include <algorithm>

namespace Calvio::Models {

// Packs the manufacturer into bits 16 to 31, the family into 8 to 15 and the product into 0 to 7:
// 0x1234, 0x56 and 0x78 give 0x12345678. fixTemplateKeyFromValue() relies on this layout.
quint32 fixTemplateKeyValue(const FixTemplateKey &key)
{
    return quint32(key.manufacturerId) << 16 | quint32(key.familyId) << 8 | quint32(key.productId);
}

// The inverse of fixTemplateKeyValue(). The constructor takes the product first: 0x12345678 is
// split into 0x78, 0x56 and 0x1234.
FixTemplateKey fixTemplateKeyFromValue(quint32 value)
{
    return FixTemplateKey(quint8(value & 0xFF), quint8((value >> 8) & 0xFF), quint16(value >> 16));
}

namespace {

// Software version, firmware version and revision in one text: 1.2, 3.4 and 5 give "1.2 3.4 r5".
QString calvioVersionText(const CachedProfile &profile)
{
    const CommonMetadata &metadata = profile.metadata;
    return metadata.softwareVersion.toString(false) + QLatin1Char(' ') + metadata.firmwareVersion.toString(false) +
        QStringLiteral(" r") + QString::number(metadata.firmwareRevision);
}

// Lists the modes of the fixture type that the profile has no entry for: with modes 1, 2 and 3 in
// the type and 1 and 3 in the profile, the name of mode 2. An empty text means that none is
// missing, and "Unknown" that the type was not found.
QString calvioMissingModes(const CachedProfile &profile, const FixtureTemplate *type)
{
    if (!type)
        return AvailableProfiles::tr("Unknown");
    QStringList missing;
    for (const OperatingModeEntry &mode : type->operatingModes) {
        if (profile.metadata.operatingModes.count(mode.id) == 0)
            missing << mode.names.name(0);
    }
    return missing.join(QStringLiteral(", "));
}

} // namespace

// Rows are added here without beginInsertRows(), as no view can be attached yet; for the same
// reason newProfile reaches no listener during loading.
AvailableProfiles::AvailableProfiles(FixtureLibrary *library, QObject *parent)
    : QAbstractTableModel(parent), m_library(library)
{
    registerFixtureLibraryMetaTypes();
    try {
        Archive::ObjectIterator<CachedProfile> profiles(Archive::ConstArrayIterator::committed(CachedProfilesArrayId));
        while (profiles.next())
            addEntry(profiles.shared());
    } catch (const Archive::archive_exception &) {
        // No database or no profile array: no rows.
    }
    if (m_library)
        connect(m_library, &FixtureLibrary::endChangeFixtures, this, &AvailableProfiles::refreshFixtureNames);
}

int AvailableProfiles::rowCount(const QModelIndex &parent) const
{
    // The table has no tree below its cells, so a valid parent has neither rows nor columns.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int AvailableProfiles::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AvailableProfiles::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return tr("Name");
    case CreationDateColumn:
        return tr("Creation date");
    case FixtureTypeColumn:
        return tr("Fixture Type");
    case FirmwareColumn:
        return tr("Firmware version");
    case MissingModesColumn:
        return tr("Missing operating modes");
    case NotesColumn:
        return tr("Notes");
    default:
        return {};
    }
}

QVariant AvailableProfiles::data(const QModelIndex &index, int role) const
{
    const Entry *entry = entryAt(index);
    if (!entry || !entry->profile)
        return {};
    const CachedProfile &profile = *entry->profile;
    // Only the notes column has a tool tip, with the same note that its cell displays.
    if (role == Qt::ToolTipRole)
        return index.column() == NotesColumn ? QVariant(profile.metadata.note) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case NameColumn:
        return profile.metadata.name;
    case CreationDateColumn:
        return profile.metadata.timestamp;
    case FixtureTypeColumn:
        return entry->fixtureTypeName;
    case FirmwareColumn:
        return calvioVersionText(profile);
    case MissingModesColumn:
        return entry->missingModes;
    case NotesColumn:
        return profile.metadata.note;
    default:
        return {};
    }
}

// Also turns away indexes of other models, so a proxy's index has to be mapped to this model
// first. The pointer refers into m_entries and must not be kept across a change of the rows.
const AvailableProfiles::Entry *AvailableProfiles::entryAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || std::size_t(index.row()) >= m_entries.size())
        return nullptr;
    return &m_entries[std::size_t(index.row())];
}

std::shared_ptr<const CachedProfile> AvailableProfiles::profileAt(const QModelIndex &index) const
{
    const Entry *entry = entryAt(index);
    return entry ? entry->profile : nullptr;
}

// The profile must not be null. Inside applyChanges() the caller announces the row. newProfile is
// emitted before the entry is stored, so a directly connected slot does not find the profile in
// the model yet.
void AvailableProfiles::addEntry(std::shared_ptr<const CachedProfile> profile)
{
    const FixTemplateKey key = profile->metadata.identity;
    const FixtureTemplate *type = m_library ? m_library->findFixtureTemplate(key) : nullptr;
    Entry entry;
    entry.fixtureTypeName = m_library ? m_library->fixtureName(key) : key.toString();
    entry.missingModes = calvioMissingModes(*profile, type);
    // Moved only now, because the line above still reads the profile.
    entry.profile = std::move(profile);
    emit newProfile(fixTemplateKeyValue(key));
    m_entries.push_back(std::move(entry));
}

// Additions come before removals. If one id is in both lists, the new row stands at the end and
// the search below meets the older row first, so that one is removed.
void AvailableProfiles::applyChanges(const Archive::ArrayChange<CachedProfile> &changes)
{
    for (const std::shared_ptr<const CachedProfile> &added : changes.added) {
        if (!added)
            continue;
        // The announced row is the current size, since addEntry() appends.
        const int row = int(m_entries.size());
        beginInsertRows(QModelIndex(), row, row);
        addEntry(added);
        endInsertRows();
    }
    for (const std::shared_ptr<const CachedProfile> &removed : changes.removed) {
        if (!removed)
            continue;
        const Archive::ObjectId id = removed->id();
        const auto found = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry &entry) {
            return entry.profile && entry.profile->id() == id;
        });
        if (found == m_entries.end())
            continue;
        // Taken before erase(), which invalidates the iterator.
        const int row = int(found - m_entries.begin());
        beginRemoveRows(QModelIndex(), row, row);
        m_entries.erase(found);
        endRemoveRows();
    }
}

void AvailableProfiles::refreshFixtureNames()
{
    for (Entry &entry : m_entries) {
        const FixTemplateKey key = entry.profile->metadata.identity;
        entry.fixtureTypeName = m_library ? m_library->fixtureName(key) : key.toString();
    }
    // One signal covers the whole column, rows 0 to 2 for three entries. An empty table is left
    // out, as its last row would be -1.
    if (!m_entries.empty())
        emit dataChanged(index(0, FixtureTypeColumn), index(int(m_entries.size()) - 1, FixtureTypeColumn),
                         {Qt::DisplayRole});
}

FixtureLibrary *AvailableProfiles::library() const
{
    return m_library.data();
}

} // namespace Calvio::Models
