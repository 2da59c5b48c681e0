/*
 * Presents the manufacturers and their sources as a two-level Qt tree without copying them. An
 * index carries just its row and, for a source, its manufacturer's row; data() uses these to find
 * the entry in the manufacturer container, then the pack header by the source's pack id, and for
 * some columns the template by key. Because indexes are positions, they lose their meaning once
 * the stores change, and resetModel() has to tell the views.
 */
#include "fixture_library/AllFixPacksModel.h"

#include "fixture_library/FixtureLibraryRoles.h"
#include "fixture_library/internals/FixTemplateCache.h"
#include "fixture_library/internals/FixtureLibraryData.h"
#include "fixture_library/internals/ManusContainer.h"

#include "vortan_core/PanelFirmwareVersion.h"
#include "zentavo_objects/FixtureTemplateNames.h"

#include <QBrush>
#include <QCoreApplication>

// Only references are kept, so the three stores must outlive the model.
AllFixPacksModel::AllFixPacksModel(const FixTemplateCache &templates, const ManusContainer &manufacturers,
                                   const FixtureLibraryData &data)
    : m_templates(templates), m_manufacturers(manufacturers), m_data(data)
{
    registerFixtureLibraryMetaTypes();
}

QModelIndex AllFixPacksModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    // The third source of the manufacturer in row 5 gets row 2 and internal id 5. A source can't
    // become a parent here, since rowCount() gives it no children and hasIndex() then fails.
    return createIndex(row, column, parent.isValid() ? quintptr(parent.row()) : ManufacturerId);
}

QModelIndex AllFixPacksModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == ManufacturerId)
        return QModelIndex();
    // The stored id is the parent's row. The parent is always given in column 0, the one column
    // under which rowCount() reports children.
    return createIndex(int(child.internalId()), 0, ManufacturerId);
}

int AllFixPacksModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_manufacturers.count());
    if (parent.internalId() != ManufacturerId || parent.column() != 0)
        return 0;
    const std::vector<ManusContainer::ManuEntry> &all = m_manufacturers.manufacturers();
    // The row is checked again because an index made before the container shrank may point past
    // its end.
    return std::size_t(parent.row()) < all.size() ? int(all[std::size_t(parent.row())].sources.size()) : 0;
}

int AllFixPacksModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant AllFixPacksModel::data(const QModelIndex &index, int role) const
{
    // Roles the model doesn't serve leave here, before any store is read.
    if (!index.isValid() ||
        !(role == Qt::DisplayRole || role == Qt::ForegroundRole || role == FixTemplateKeyRole ||
          role == FixtureClassRole || role == FixturePackIdRole))
        return QVariant();
    const bool isManufacturer = index.internalId() == ManufacturerId;
    // Both levels reduce to a manufacturer row: a manufacturer's is its own row, a source's is its
    // internal id.
    const quintptr manufacturerRow = isManufacturer ? quintptr(index.row()) : index.internalId();
    if (manufacturerRow >= m_manufacturers.count())
        return QVariant();
    if (!isManufacturer)
        return sourceData(int(manufacturerRow), index.row(), index.column(), role);
    const ManusContainer::ManuEntry &manufacturer = m_manufacturers.manufacturers()[manufacturerRow];
    if (role == Qt::DisplayRole)
        return index.column() == TypeColumn ? QVariant(manufacturer.name) : QVariant();
    // Family and product 0xFF mark a key that stands for the whole manufacturer;
    // indexesOfFixture() turns such a key back into this row. AllPacksFilterModel reads the
    // manufacturer id from it.
    if (role == FixTemplateKeyRole)
        return QVariant::fromValue(FixTemplateKey(0xFF, 0xFF, manufacturer.manufacturerId));
    return QVariant();
}

QVariant AllFixPacksModel::sourceData(int manufacturerRow, int sourceRow, int column, int role) const
{
    const std::vector<ManusContainer::SourceEntry> &sources =
        m_manufacturers.manufacturers()[std::size_t(manufacturerRow)].sources;
    if (sourceRow < 0 || std::size_t(sourceRow) >= sources.size())
        return QVariant();
    const ManusContainer::SourceEntry &source = sources[std::size_t(sourceRow)];
    // When the pack isn't found the row still counts in rowCount() but answers every role with
    // nothing, its key included.
    const FixturePackHeader *header = m_data.findPack(source.packId);
    if (!header)
        return QVariant();
    // These roles give the same answer in every column; what gets past the switch is the display
    // role.
    switch (role) {
    case FixTemplateKeyRole:
        return QVariant::fromValue(source.key);
    case FixtureClassRole:
        return QVariant::fromValue(FixtureClass(source.entry.fixtureClass));
    case FixturePackIdRole:
        return QVariant::fromValue(header->id);
    case Qt::ForegroundRole:
        // Several packs can hold the same key. Sources whose pack doesn't win for that key are
        // drawn grey, while an empty value leaves the winner in the view's own colour.
        if (m_templates.isWinningPack(source.key, source.packId))
            return QVariant();
        return QBrush(Qt::gray, Qt::SolidPattern);
    default:
        break;
    }

    switch (column) {
    case TypeColumn:
        return source.entry.name;
    case FirmwareColumn: {
        if (source.entry.fixtureClass == int(FixtureClass::Subdevice))
            return tr("N/A");
        const SoftwareVersion &version = header->firmwareVersion;
        // Version 0.0.0 counts as no firmware in the pack.
        if (version.major == 0 && version.minor == 0 && version.patch == 0)
            return tr("Missing");
        return formatSoftwareVersion(version, QStringLiteral("M.m<.p><.B>"));
    }
    case StatusColumn:
        return FixturePack::buildTypeName(header->releaseType);
    case ConfigVersionColumn:
        // Testing packs show no config version, Golden packs show it bare, and every other release
        // type gets a trailing "+".
        if (header->releaseType == FixturePack::Testing)
            return tr("N/A");
        return firmwareVersionToString(PanelFirmwareVersion{source.entry.toolVersion, source.entry.revision}) +
            (header->releaseType != FixturePack::Golden ? QStringLiteral("+") : QString());
    case SourcePackColumn:
        return header->name;
    case ResolutionColumn: {
        // Looked up by key alone, unlike the columns read from the entry or the header, so rows
        // with the same key from different packs show the same resolution. The frame rate below
        // works likewise.
        const FixtureTemplate *fixture = m_templates.fixtureTemplate(source.key);
        if (!fixture || fixture->horizontalPixels == 0 || fixture->verticalPixels == 0)
            return QVariant();
        return QStringLiteral("%1x%2").arg(fixture->horizontalPixels).arg(fixture->verticalPixels);
    }
    case MaximumFrameRateColumn: {
        const FixtureTemplate *fixture = m_templates.fixtureTemplate(source.key);
        // Written as a negated comparison so that NaN is left blank along with zero and negative
        // rates.
        if (!fixture || !(fixture->maxFrameRate > 0))
            return QVariant();
        // Two decimals are fixed, so 60 shows as 60.00Hz. The text is looked up in the "QObject"
        // translation context, not in this class's own as tr() would do.
        return QCoreApplication::translate("QObject", "%1Hz").arg(fixture->maxFrameRate, 0, 'f', 2);
    }
    default:
        return QVariant();
    }
}

QVariant AllFixPacksModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case TypeColumn:
        return tr("Type");
    case FirmwareColumn:
        return tr("Firmware");
    case StatusColumn:
        return tr("Status");
    case ConfigVersionColumn:
        return tr("Config Version");
    case SourcePackColumn:
        return tr("Source Pack");
    case ResolutionColumn:
        return tr("Resolution");
    case MaximumFrameRateColumn:
        return tr("Maximum Frame Rate");
    default:
        return QVariant();
    }
}

Qt::ItemFlags AllFixPacksModel::flags(const QModelIndex &index) const
{
    // The root carries no flags: Qt's model contract gives the invisible root none.
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The test is on the column alone, so manufacturer rows get the editable flag here too.
    if (index.column() == FirmwareColumn)
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QModelIndexList AllFixPacksModel::indexesOfFixture(const FixTemplateKey &key, int column) const
{
    QModelIndexList indexes;
    // The manufacturer has to be known even for a manufacturer-level key, so this lookup comes
    // before the wildcard test.
    const quint32 row = m_manufacturers.rowOf(key.manufacturerId);
    if (row == ManusContainer::NoRow)
        return indexes;
    if (key.manufacturerId == 0xFFFF || key.familyId == 0xFF || key.productId == 0xFF) {
        // createIndex() does no range check, so the caller must pass a column below ColumnCount.
        indexes << createIndex(int(row), column, ManufacturerId);
        return indexes;
    }
    const std::vector<ManusContainer::SourceEntry> &sources = m_manufacturers.manufacturers()[row].sources;
    for (std::size_t position = 0; position < sources.size(); ++position) {
        // The search goes on after a match, because each pack holding the key has its own row.
        if (sources[position].key == key)
            indexes << createIndex(int(position), column, quintptr(row));
    }
    return indexes;
}

// The modelReset signal sent at the end is also what makes an AllPacksFilterModel on top collect
// its manufacturers again.
void AllFixPacksModel::resetModel()
{
    beginResetModel();
    resetInternalData();
    endResetModel();
}
