/*
 * Keeps one table row per panel node address and turns the committed panels into the texts, icons,
 * colours and sort keys that views ask for. load() builds the rows; the change handlers then patch
 * them and announce the cells that moved. Three lookups, by node address, panel id and fixture id,
 * hold row numbers and must be rebuilt whenever rows shift. Firmware, temperature and similar
 * details are only marked stale by a change and read from the panel later, on demand. A panel that
 * disappears after reporting progress leaves its row behind as rebooting until it returns under
 * the same address or the timer drops it.
 */
#include "models/PanelModel.h"

#include "models/CombinedPanelErrorModel.h"
#include "models/CommittedObjects.h"
#include "models/DerivedChanges.h"

#include "archive/Archive.h"
#include "archive/ObjectIterator.h"
#include "command_helpers/ProjectTemplates.h"
#include "os/threads/Clock.h"
#include "os/util/RemoveModelRows.h"
#include "platform_definitions/PlatformDefinition.h"
#include "property_model_core/AbstractPropertyModel.h"
#include "topology/PanelTopology.h"
#include "vortan_core/PanelFirmwareVersion.h"
#include "zentavo_objects/BaseFixture.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/DorskConfiguration.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/ModelNames.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/PanelProgress.h"
#include "zentavo_objects/ReceiverCardNames.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QColor>
#include <QCoreApplication>
#include <QTimerEvent>

#include <limits>

// Trunk first, then class 3 ahead of the other classes, then output and position. Within one trunk
// a class 3 panel on output 9 thus sorts before a class 1 panel on output 2, while classes 1 and 2
// are told apart by output and position alone.
bool PanelInterfaceSortOrder::operator<(const PanelInterfaceSortOrder &other) const
{
    if (trunk != other.trunk)
        return trunk < other.trunk;
    const bool dorsk = fixtureClass == 3;
    const bool otherDorsk = other.fixtureClass == 3;
    if (dorsk != otherDorsk)
        return dorsk;
    if (outputWithinTrunk != other.outputWithinTrunk)
        return outputWithinTrunk < other.outputWithinTrunk;
    return position < other.position;
}

namespace ItemModels {

namespace {

constexpr PID TemperaturePid{401, 0};
constexpr PID OrientationPid{400, 0};
constexpr PID NamePid{1050, 0};
constexpr PID AuthorPid{15, 0};
constexpr PID GoldenPid{16, 0};
constexpr PID TimestampPid{18, 0};
// Bare numbers rather than PIDs, because the rest is added where they are used: the voltage is
// read for instances 0 to 3, and the error count of port 2 is this first one plus 1, 0xA501.
constexpr quint16 VoltagePid = 0xAA42;
constexpr quint16 Port1ErrorsPid = 0xA500;
// The warning red of the application style.
const QColor warningColour(225, 29, 37);

// The context must be the one named in the QT_TRANSLATE_NOOP entries below, since Qt looks a text
// up by context and source text together; a text without a translation comes back as it is.
QString panelText(const char *text)
{
    return QCoreApplication::translate("PanelModel", text);
}

std::shared_ptr<const Panel> committedPanel(Archive::ObjectId id)
{
    return committedObject(PANEL_ARRAY_ID, id).shareAs<Panel>();
}

// Gives the object back if it is a T and an empty pointer otherwise, so a member filled through it
// is either empty or of the class its accessor asks for.
template<class T> Archive::ConstObjectPtr ofClass(const Archive::ConstObjectPtr &object)
{
    return object.as<T>() ? object : Archive::ConstObjectPtr();
}

// The upper 48 bits are written as six address bytes and the lower 16 as the number of a
// sub-device, left out when zero: 0x0011223344550003 gives "00:11:22:33:44:55,3" and
// 0x0011223344550000 gives "00:11:22:33:44:55".
QString addressText(quint64 address)
{
    QString text = QString::asprintf("%02x:%02x:%02x:%02x:%02x:%02x", unsigned(address >> 56) & 0xFF,
                                     unsigned(address >> 48) & 0xFF, unsigned(address >> 40) & 0xFF,
                                     unsigned(address >> 32) & 0xFF, unsigned(address >> 24) & 0xFF,
                                     unsigned(address >> 16) & 0xFF);
    if (quint16(address) != 0)
        text += QString::asprintf(",%d", int(quint16(address)));
    return text;
}

// headerData() indexes this by section, so the order must follow the column enumerators, and a
// column added without a text here would leave a null pointer at the end. The macro only marks the
// texts; panelText() translates them when asked, in the language then installed.
const char *const headers[PanelModel::ColumnCount] = {
    QT_TRANSLATE_NOOP("PanelModel", "Port"),
    QT_TRANSLATE_NOOP("PanelModel", "Address"),
    QT_TRANSLATE_NOOP("PanelModel", "Type"),
    QT_TRANSLATE_NOOP("PanelModel", "Serial Number"),
    QT_TRANSLATE_NOOP("PanelModel", "Name"),
    QT_TRANSLATE_NOOP("PanelModel", "Firmware"),
    QT_TRANSLATE_NOOP("PanelModel", "Panel Config"),
    QT_TRANSLATE_NOOP("PanelModel", "Progress"),
    QT_TRANSLATE_NOOP("PanelModel", "Port 1 Status"),
    QT_TRANSLATE_NOOP("PanelModel", "Port 2 Status"),
    QT_TRANSLATE_NOOP("PanelModel", "Port 1 Segment ID"),
    QT_TRANSLATE_NOOP("PanelModel", "Port 2 Segment ID"),
    QT_TRANSLATE_NOOP("PanelModel", "Temperature"),
    QT_TRANSLATE_NOOP("PanelModel", "Voltage"),
    QT_TRANSLATE_NOOP("PanelModel", "Orientation"),
    QT_TRANSLATE_NOOP("PanelModel", "Status"),
    QT_TRANSLATE_NOOP("PanelModel", "Author"),
    QT_TRANSLATE_NOOP("PanelModel", "Timestamp"),
    QT_TRANSLATE_NOOP("PanelModel", "Golden"),
    QT_TRANSLATE_NOOP("PanelModel", "Device ID"),
    QT_TRANSLATE_NOOP("PanelModel", "Panel Card Type"),
    QT_TRANSLATE_NOOP("PanelModel", "Factory Firmware"),
};

} // namespace

PanelModel::PanelModel(PanelModelSources sources, PanelTopology *topology, QObject *parent)
    : QAbstractTableModel(parent),
      m_sources(std::move(sources)),
      m_topology(topology),
      m_clock([] { return quint64(monotonicMs()); })
{
    qRegisterMetaType<NodeAddress>("NodeAddress");
    qRegisterMetaType<PanelInterfaceSortOrder>("PanelInterfaceSortOrder");
    qRegisterMetaType<FixTemplateKey>("FixTemplateKey");
    // Drives removeExpiredRows(). A coarse timer will do, because expiry compares clock readings
    // and does not count ticks.
    m_timerId = startTimer(RefreshIntervalMs, Qt::CoarseTimer);
    m_olderIcon = iconFromFiles({QStringLiteral(":/icons/firmware_older_16x16.png")});
    m_newerIcon = iconFromFiles({QStringLiteral(":/icons/firmware_newer_16x16.png")});
    m_font.setPointSizeF(8.0);
}

PanelModel::~PanelModel()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    // Both connections run lambdas that use this model. QObject would cut them only in its own
    // destructor, after the rows and lookups are gone, so they are cut here first.
    disconnect(m_severityConnection);
    disconnect(m_outputConnection);
}

int PanelModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no row has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PanelModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PanelModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::FontRole)
        return m_font;
    if (role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return panelText(headers[section]);
    return QVariant();
}

SeverityLevel PanelModel::severityOf(quint32 panelId) const
{
    // The source is a function that may be unset or yield null, so it is asked on each call;
    // either way the panel then counts as having no errors.
    const auto *errors = m_sources.errorModel ? m_sources.errorModel() : nullptr;
    return errors ? errors->errorSeverity(panelId) : SeverityLevel::None;
}

const DorskConfiguration *PanelModel::dorskConfiguration() const
{
    return m_dorskConfiguration.as<DorskConfiguration>();
}

const PanelNetworkState *PanelModel::networkState() const
{
    return m_networkState.as<PanelNetworkState>();
}

void PanelModel::updateSortOrder(Row &row) const
{
    if (!m_sources.definition)
        return;
    // The output is stored relative to its trunk: if port 23 lies in trunk 2 and a trunk has 10
    // outputs, outputWithinTrunk is 23 - 10 * 2 = 3. The class part of the sort order comes from
    // updateTypeClass().
    const PlatformDefinition &definition = *m_sources.definition;
    row.sortOrder.trunk = definition.trunkOfPort(row.outputPort);
    row.sortOrder.outputWithinTrunk = row.outputPort - definition.outputsPerTrunk() * row.sortOrder.trunk;
    row.sortOrder.position = row.position;
}

void PanelModel::updateTypeClass(Row &row) const
{
    // A type without a template gets class 0, which none of the class tests here match. The class
    // is held twice, in the row and in its sort order, so both must be set together whenever the
    // type key changes.
    const auto found = findFixtureTemplate(row.typeKey, nullptr);
    row.fixtureClass = found ? quint32(found->fixtureClass) : 0;
    row.sortOrder.fixtureClass = row.fixtureClass;
}

QVariant PanelModel::dorskName(const Row &row) const
{
    const DorskConfiguration *configuration = dorskConfiguration();
    if (!configuration || !m_sources.definition)
        return QVariant();
    // The name belongs to a place, trunk and position, and not to the panel. It must therefore be
    // looked up again after bindRow() has moved a class 3 row.
    const auto properties =
        configuration->properties(DorskPosition{m_sources.definition->trunkOfPort(row.outputPort), row.position});
    return properties ? QVariant(properties->name) : QVariant();
}

void PanelModel::bindRow(Row &row, const std::shared_ptr<const Panel> &panel)
{
    row.outputPort = quint32(panel->interface.output);
    row.position = panel->interface.dorskIndex;
    // Reads the port and position just stored, so it has to come after them.
    updateSortOrder(row);
    row.panel = panel;
}

// Appends a row and enters it in the three lookups; the caller announces the insertion or resets
// the model around it. An address that already has a row is refused. Details such as firmware and
// temperature start out stale and are read from the panel on demand.
bool PanelModel::insertPanelRow(const std::shared_ptr<const Panel> &panel)
{
    if (m_byNodeAddress.count(panel->nodeAddress.value) != 0)
        return false;
    Row row;
    row.nodeAddress = panel->nodeAddress.value;
    row.nodeAddressValue = QVariant::fromValue(panel->nodeAddress);
    bindRow(row, panel);
    row.typeKey = panel->key;
    updateTypeClass(row);
    row.errorSeverity = severityOf(panel->id());
    row.panelFlags = panel->flags;
    row.rowFlags = DetailsStale;
    row.progress = NoProgress;
    row.serialNumber = panel->serialNumber();
    if (row.fixtureClass == 3)
        row.name = dorskName(row);
    const size_t index = m_rows.size();
    m_rows.push_back(std::move(row));
    m_byNodeAddress.emplace(panel->nodeAddress.value, index);
    // setPanelId() and setFixtureId() first take the row out of the set of its old id. Starting
    // from NoId makes that step harmless, because erasing a row number that is not in the set does
    // nothing.
    m_rows[index].panelId = NoId;
    m_rows[index].fixtureId = NoId;
    setPanelId(index, panel->id());
    setFixtureId(index, NoId);
    return true;
}

// Moves the row from the set of its old panel id to that of the new one, keeping m_byPanelId in
// step with the row. Rows without a panel are gathered under NoId, so that key can hold many rows.
// Write panelId through here, or rowOfPanel() will miss the row.
void PanelModel::setPanelId(size_t row, quint32 panelId)
{
    Row &r = m_rows[row];
    auto old = m_byPanelId.find(r.panelId);
    if (old != m_byPanelId.end()) {
        old->second.erase(row);
        if (old->second.empty())
            m_byPanelId.erase(old);
    }
    r.panelId = panelId;
    m_byPanelId[panelId].insert(row);
}

// The same bookkeeping for fixture ids: rows without a fixture are gathered under NoId, and a set
// that becomes empty is dropped with its key.
void PanelModel::setFixtureId(size_t row, quint32 fixtureId)
{
    Row &r = m_rows[row];
    auto old = m_byFixtureId.find(r.fixtureId);
    if (old != m_byFixtureId.end()) {
        old->second.erase(row);
        if (old->second.empty())
            m_byFixtureId.erase(old);
    }
    r.fixtureId = fixtureId;
    m_byFixtureId[fixtureId].insert(row);
}

void PanelModel::reindex()
{
    // The lookups store row numbers, and erasing a row shifts those of all later rows, so
    // everything is rebuilt. Callers do this before endRemoveRows(), so that whoever reacts to
    // that signal already finds the right rows.
    m_byNodeAddress.clear();
    m_byPanelId.clear();
    m_byFixtureId.clear();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_byNodeAddress.emplace(m_rows[i].nodeAddress, i);
        m_byPanelId[m_rows[i].panelId].insert(i);
        m_byFixtureId[m_rows[i].fixtureId].insert(i);
    }
}

int PanelModel::rowOfPanel(quint32 panelId) const
{
    const auto found = m_byPanelId.find(panelId);
    // An id can belong to several rows, as NoId does; the first of the set is taken, and -1 means
    // there is none.
    return found == m_byPanelId.end() || found->second.empty() ? -1 : int(*found->second.begin());
}

QModelIndex PanelModel::indexOfPanel(quint32 panelId, int column) const
{
    const int row = rowOfPanel(panelId);
    return row < 0 ? QModelIndex() : index(row, column);
}

QModelIndex PanelModel::indexOfNodeAddress(quint64 nodeAddress, int column) const
{
    const auto found = m_byNodeAddress.find(nodeAddress);
    return found == m_byNodeAddress.end() ? QModelIndex() : index(int(found->second), column);
}

QString PanelModel::nameOfNodeAddress(quint64 nodeAddress) const
{
    // Goes through data() rather than reading the field, so that a stale name of a class 1 panel
    // is refreshed first.
    const QModelIndex found = indexOfNodeAddress(nodeAddress, NameColumn);
    return found.isValid() ? data(found, Qt::DisplayRole).toString() : QString();
}

void PanelModel::subDeviceTypeKeys(quint64 nodeAddress, std::vector<quint32> &table) const
{
    const quint64 mac = nodeAddress & ~quint64(0xFFFF);
    // Starting at mac + 1 skips the device itself, whose lower 16 bits are zero, so slot is at
    // least 1 and slot - 1 cannot wrap. Sub-device 1 fills table[0]; entries without a row keep
    // what the caller put there.
    for (auto it = m_byNodeAddress.lower_bound(mac + 1); it != m_byNodeAddress.end() && it->first <= (mac | 0xFFFF);
         ++it) {
        const size_t slot = size_t(it->first & 0xFFFF);
        if (slot - 1 < table.size()) {
            const FixTemplateKey &key = m_rows[it->second].typeKey;
            // Packs the key into one number: manufacturer 0x1234, family 0x05 and product 0x06
            // give 0x12340506.
            table[slot - 1] = quint32(key.manufacturerId) << 16 | quint32(key.familyId) << 8 | key.productId;
        }
    }
}

void PanelModel::load()
{
    m_outputModel = m_sources.outputModel ? m_sources.outputModel() : nullptr;
    if (m_outputModel) {
        // On the first load the table is still empty and these two calls do nothing; on a reload
        // they redraw the port cells of the rows still present.
        onOutputPropertyChanged(RedundantLoopsProperty);
        onOutputPropertyChanged(LoopStateProperty);
        // clear() leaves this connection in place, so it is made once; connecting on each load
        // would run the handler several times per change.
        if (!m_outputConnection)
            m_outputConnection = connect(m_outputModel, &AbstractPropertyModel::valueChanged, this,
                                         [this](int property, const QVariant &) { onOutputPropertyChanged(property); });
    }
    // Fetched before the rows are built, because insertPanelRow() reads the names of class 3
    // panels from this configuration.
    m_dorskConfiguration = ofClass<DorskConfiguration>(committedObject(dorskConfigurationRef));
    m_networkState = ofClass<PanelNetworkState>(committedObject(panelNetworkStateRef));

    beginResetModel();
    m_rows.clear();
    m_byNodeAddress.clear();
    m_byPanelId.clear();
    m_byFixtureId.clear();
    // Caught inside the reset, so that endResetModel() is reached even when the iteration throws.
    try {
        Archive::ObjectIterator<Panel> panels(Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID));
        while (panels.next())
            insertPanelRow(committedPanel(panels.object()->id()));
    } catch (const Archive::archive_exception &) {
        // No panel array: no rows.
    }
    // Links fixtures to the rows built above by node address. A fixture without a row is passed
    // over, and if two fixtures name the same address the later one wins, so a secondary fixture
    // replaces a primary one.
    if (const auto *configured = committedObject(configuredFixturesRef).as<ConfiguredFixtures>()) {
        for (const auto *map : {&configured->fixtures(), &configured->secondaryFixtures()})
            for (const auto &entry : *map) {
                const auto *fixture = committedObject(FIXTURE_ARRAY_ID, entry.first).as<BaseFixture>();
                if (!fixture)
                    continue;
                const auto row = m_byNodeAddress.find(fixture->nodeAddress);
                if (row != m_byNodeAddress.end())
                    setFixtureId(row->second, entry.first);
            }
    }
    endResetModel();

    // Cut before it is made again, so that a reload does not leave two connections. The rows took
    // their severities from severityOf() when they were inserted; from here on the signal keeps
    // them current.
    disconnect(m_severityConnection);
    if (auto *errors = m_sources.errorModel ? m_sources.errorModel() : nullptr)
        m_severityConnection = connect(errors, &ErrorModels::CombinedPanelErrorModel::errorSeverityChanged, this,
                                       [this](const auto &severities) { onErrorSeverityChanged(severities); });
}

void PanelModel::clear()
{
    // The severity signal is cut before the rows go, while the connection to the output model
    // stays: its handler returns at once on an empty table.
    disconnect(m_severityConnection);
    beginResetModel();
    m_rows.clear();
    m_byNodeAddress.clear();
    m_byPanelId.clear();
    m_byFixtureId.clear();
    m_dorskConfiguration.reset();
    m_networkState.reset();
    endResetModel();
}

QString PanelModel::statusString(const char *text) const
{
    // Sorting by status asks for the texts of every row many times: each is translated once.
    auto found = m_statusTexts.find(text);
    if (found == m_statusTexts.end())
        found = m_statusTexts.emplace(text, panelText(text)).first;
    return found->second;
}

void PanelModel::retranslate()
{
    // Must precede the reset: views read the cells again during it and would otherwise be given
    // the cached texts of the old language.
    m_statusTexts.clear();
    beginResetModel();
    endResetModel();
}

bool PanelModel::parametersDiffer(const Panel &before, const Panel &after)
{
    // Compared ahead of the list because a difference here also marks the temperature range stale.
    // After the loop, which returns at the first difference, a simultaneous change of temperature
    // could go unnoticed.
    if (before.parameterValue(TemperaturePid, true) != after.parameterValue(TemperaturePid, true)) {
        m_temperatureStale = true;
        return true;
    }
    static const PID watched[] = {
        {1050, 0},           {2, 0},      {28, 0},         {25, 0},         {15, 0},         {16, 0},        {18, 0},
        {Port1ErrorsPid, 0}, {0xA501, 0}, {VoltagePid, 0}, {VoltagePid, 1}, {VoltagePid, 2}, {VoltagePid, 3}};
    for (const PID &pid : watched)
        if (before.parameterValue(pid, true) != after.parameterValue(pid, true))
            return true;
    return false;
}

void PanelModel::onPanelArrayChange(const PanelChanges &changes)
{
    // Both sets use the row numbers valid on entry. No row is added or removed until the three
    // loops are done and the changed cells have been announced.
    Bitvector changed(m_rows.size());
    Bitvector remove(m_rows.size());
    std::vector<std::shared_ptr<const Panel>> toAdd;
    std::set<quint64> addresses;
    bool portsMoved = false;

    // Additions come before removals on purpose. A panel that returns with a new id takes over the
    // row of its address, and setPanelId() drops the old id; when that old id turns up among the
    // removed ones, rowOfPanel() finds nothing and the row survives.
    for (Archive::ObjectId id : changes.added) {
        const auto panel = committedPanel(id);
        if (!panel)
            continue;
        const auto existing = m_byNodeAddress.find(panel->nodeAddress.value);
        if (existing == m_byNodeAddress.end()) {
            // One row per node address: a second panel of an address met in the same change is
            // not announced.
            if (addresses.insert(panel->nodeAddress.value).second)
                toAdd.push_back(panel);
            continue;
        }
        const size_t index = existing->second;
        Row &row = m_rows[index];
        bindRow(row, panel);
        if (panel->key != row.typeKey) {
            row.typeKey = panel->key;
            updateTypeClass(row);
        }
        // Assigned, not or-ed: this also ends Rebooting, RebootPending and ProgressReported. With
        // keptSinceMs back at 0 the timer no longer considers the row for removal.
        row.rowFlags = DetailsStale;
        row.keptSinceMs = 0;
        row.panelFlags = panel->flags;
        if (row.fixtureClass == 3)
            row.name = dorskName(row);
        m_temperatureStale = true;
        setPanelId(index, id);
        row.errorSeverity = severityOf(id);
        changed.set(index);
    }

    for (Archive::ObjectId id : changes.removed) {
        const int found = rowOfPanel(id);
        if (found < 0)
            continue;
        Row &row = m_rows[size_t(found)];
        // A panel that had reported progress codes is expected to come back, so its row stays as
        // Rebooting for up to KeepRebootingMs; the row of any other removed panel goes at once.
        if (row.rowFlags & ProgressReported) {
            row.progress = NoProgress;
            row.rowFlags = (row.rowFlags & ~(ProgressReported | RebootPending)) | Rebooting;
            row.keptSinceMs = m_clock();
            row.errorSeverity = SeverityLevel::None;
            m_temperatureStale = true;
            row.panel.reset();
            // With NoId the row can no longer be found by panel id, so later changes of that id
            // cannot touch it; its node address remains as the way back in.
            setPanelId(size_t(found), NoId);
            changed.set(size_t(found));
        } else {
            remove.set(size_t(found));
        }
    }

    for (Archive::ObjectId id : changes.changed) {
        const int found = rowOfPanel(id);
        const auto after = committedPanel(id);
        if (found < 0 || !after)
            continue;
        Row &row = m_rows[size_t(found)];
        // The row still holds the panel it was last bound to, which serves as the earlier state.
        // With none held, the panel is compared with itself and no parameter counts as changed.
        const std::shared_ptr<const Panel> before = row.panel ? row.panel : after;
        bool keyChanged = false;
        if (after->key != row.typeKey) {
            row.typeKey = after->key;
            updateTypeClass(row);
            keyChanged = true;
        }
        row.panel = after;
        // With flags, interface and port states all unchanged, only a new type key or a watched
        // parameter marks the row, so a panel that merely reports again causes no redraw.
        if (row.panelFlags == after->flags) {
            if (before->interface == after->interface) {
                if (before->portAState == after->portAState && before->portBState == after->portBState &&
                    before->viaRedundantOutput == after->viaRedundantOutput) {
                    bool stale = false;
                    if (!(row.panelFlags & Panel::OldProtocolFlag) && parametersDiffer(*before, *after)) {
                        row.rowFlags |= DetailsStale;
                        stale = true;
                    }
                    if (stale || keyChanged)
                        changed.set(size_t(found));
                    continue;
                }
            } else {
                bindRow(row, after);
                if (row.fixtureClass == 3)
                    row.name = dorskName(row);
                portsMoved = true;
            }
        } else {
            updateTypeClass(row);
            row.panelFlags = after->flags;
        }
        if (!(row.panelFlags & Panel::OldProtocolFlag) && parametersDiffer(*before, *after))
            row.rowFlags |= DetailsStale;
        changed.set(size_t(found));
    }

    // Has to run before the removals and insertions below, while the bits still match the row
    // numbers.
    emitBatchedDataChanged(*this, changed, -1, -1);

    if (remove.any()) {
        m_temperatureStale = true;
        // The range includes last, as beginRemoveRows() expects, whereas erase() stops before its
        // end, hence the + 1. The lookups are rebuilt for each range, inside its announcement.
        Vortan::removeModelRows(remove, [this](uint32_t first, uint32_t last) {
            beginRemoveRows(QModelIndex(), int(first), int(last));
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
            reindex();
            endRemoveRows();
        });
    }

    if (!toAdd.empty()) {
        m_temperatureStale = true;
        const int first = int(m_rows.size());
        // The number announced must be the number inserted. That holds because toAdd has only
        // addresses without a row, each once, so insertPanelRow() refuses none of them. The first
        // row is taken after the removals, from the shortened table.
        beginInsertRows(QModelIndex(), first, first + int(toAdd.size()) - 1);
        for (const auto &panel : toAdd)
            insertPanelRow(panel);
        endInsertRows();
    }

    // The whole column, because a port text may state the length of the chain on its port, so one
    // panel that moves can alter the texts of others.
    if (portsMoved && !m_rows.empty())
        emit dataChanged(index(0, PortColumn), index(int(m_rows.size()) - 1, PortColumn));
}

void PanelModel::configuredFixtureChangesChanged(const ConfiguredFixtureChanges &changes)
{
    onAssociationsChanged(changes.fixturesAdded, changes.fixturesRemoved);
}

void PanelModel::onAssociationsChanged(const std::set<Archive::ObjectId> &gained,
                                       const std::set<Archive::ObjectId> &lost)
{
    Bitvector marked(m_rows.size());
    // Gained fixtures are handled before lost ones. If fixture 9 replaces fixture 5 at one
    // address, the row is given 9 first; the loss of 5 then finds no row and cannot wipe out the
    // new association.
    for (Archive::ObjectId fixtureId : gained) {
        const auto *fixture = committedObject(FIXTURE_ARRAY_ID, fixtureId).as<BaseFixture>();
        if (!fixture)
            continue;
        const auto row = m_byNodeAddress.find(fixture->nodeAddress);
        if (row == m_byNodeAddress.end())
            continue;
        setFixtureId(row->second, fixtureId);
        marked.set(row->second);
    }
    for (Archive::ObjectId fixtureId : lost) {
        const auto rows = m_byFixtureId.find(fixtureId);
        if (rows == m_byFixtureId.end() || rows->second.empty())
            continue;
        const size_t row = *rows->second.begin();
        setFixtureId(row, NoId);
        marked.set(row);
    }
    if (marked.any()) {
        m_temperatureStale = true;
        emitBatchedDataChanged(*this, marked, StatusColumn, StatusColumn);
    }
}

void PanelModel::onErrorSeverityChanged(const std::map<Archive::ObjectId, SeverityLevel> &severities)
{
    Bitvector marked(m_rows.size());
    // A panel without a row is skipped without loss, since insertPanelRow() asks severityOf() when
    // the row is made.
    for (const auto &[panelId, severity] : severities) {
        const int row = rowOfPanel(panelId);
        if (row < 0)
            continue;
        m_rows[size_t(row)].errorSeverity = severity;
        marked.set(size_t(row));
    }
    emitBatchedDataChanged(*this, marked, StatusColumn, StatusColumn);
}

void PanelModel::onPanelProgressChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *progress = change.newObject.as<PanelProgress>();
    if (!progress)
        return;
    const auto *previous = change.oldObject.as<PanelProgress>();
    // Rows whose status stays as it was change only their progress cell, so the filter re-sorts
    // by status only the rows whose status moved.
    Bitvector progressOnly(m_rows.size());
    Bitvector marked(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Row &row = m_rows[i];
        // A panel id beyond the codes held counts as idle.
        if (row.panelId == NoId || row.panelId >= progress->values.size())
            continue;
        const quint16 code = progress->values[row.panelId];
        // Without a previous object, or for an id beyond its codes, the code counts as changed.
        if (previous && row.panelId < previous->values.size() && previous->values[row.panelId] == code)
            continue;
        // Taken before the new code and flags are stored, to be compared with the status after
        // them.
        StatusRule ruleBefore = StatusRule::Associated;
        const QString statusBefore = statusText(row, &ruleBefore);
        row.progress = code;
        // Codes below 0x100 mark the panel as having reported progress. A reboot is pending once
        // such a code is 100 or has bit 0x80, or when NoProgress follows reported progress. Code
        // 60 sets only ProgressReported; 100 adds RebootPending, though the status still reads
        // "Burning Firmware" until the code moves on.
        if ((code >> 8) != 0xD0) {
            if (code < 0x100) {
                row.rowFlags |= ProgressReported;
                if ((code & 0x80) || code == 100)
                    row.rowFlags |= RebootPending;
            } else if (code == NoProgress && (row.rowFlags & ProgressReported)) {
                row.rowFlags |= RebootPending;
            }
        }
        // Codes of high byte 0xD0 change no flags but are stored, so their rows are redrawn too.
        // The port states and the status colour follow the status rule.
        StatusRule ruleAfter = StatusRule::Associated;
        const QString statusAfter = statusText(row, &ruleAfter);
        if (ruleAfter == ruleBefore && statusAfter == statusBefore)
            progressOnly.set(i);
        else
            marked.set(i);
    }
    emitBatchedDataChanged(*this, progressOnly, ProgressColumn, ProgressColumn);
    emitBatchedDataChanged(*this, marked, ProgressColumn, StatusColumn);
}

void PanelModel::onPanelNetworkStateChanged(const Archive::ObjectChangeSignal &change)
{
    const Archive::ConstObjectPtr next = ofClass<PanelNetworkState>(change.newObject);
    const auto *before = networkState();
    const auto *after = next.as<PanelNetworkState>();
    // Compared by content, so a state object that was merely written again does not redraw the
    // column.
    const bool same = before && after && before->channelLoops == after->channelLoops &&
        before->interfaceLinks == after->interfaceLinks;
    const bool wasNone = !before && !after;
    m_networkState = next;
    // The port texts of every row read the loop records.
    if (!same && !wasNone && !m_rows.empty())
        emit dataChanged(index(0, PortColumn), index(int(m_rows.size()) - 1, PortColumn));
}

void PanelModel::onDorskConfigurationChanged(const Archive::ObjectChangeSignal &change)
{
    // Stored before the loop, because dorskName() reads the configuration from this member.
    m_dorskConfiguration = ofClass<DorskConfiguration>(change.newObject);
    Bitvector marked(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Row &row = m_rows[i];
        if (row.fixtureClass != 3)
            continue;
        const QVariant name = dorskName(row);
        if (name != row.name) {
            row.name = name;
            marked.set(i);
        }
    }
    emitBatchedDataChanged(*this, marked, NameColumn, NameColumn);
}

void PanelModel::onOutputPropertyChanged(int property)
{
    // Nothing to announce on an empty table: its indexes would be invalid.
    if (m_rows.empty())
        return;
    const int last = int(m_rows.size()) - 1;
    // redundantLoop() decides both the port text and the Primary or Backup wording of the port
    // status columns, so both are redrawn; a change of loop state is announced for the Port column
    // alone.
    if (property == RedundantLoopsProperty) {
        emit dataChanged(index(0, PortColumn), index(last, PortColumn));
        emit dataChanged(index(0, Port1StatusColumn), index(last, Port2StatusColumn));
    } else if (property == LoopStateProperty) {
        emit dataChanged(index(0, PortColumn), index(last, PortColumn));
    }
}

void PanelModel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId)
        removeExpiredRows();
}

void PanelModel::removeExpiredRows()
{
    const quint64 now = m_clock();
    for (size_t i = 0; i < m_rows.size();) {
        const Row &row = m_rows[i];
        // Only rows left behind by a removed panel have both NoId and a start time. After an erase
        // the next row moves to i, so i advances only when a row stays. The temperature range
        // needs no mark here: a rebooting row gives no temperature, and the range was marked stale
        // when the panel went.
        if (row.panelId == NoId && row.keptSinceMs != 0 && now - row.keptSinceMs > KeepRebootingMs) {
            beginRemoveRows(QModelIndex(), int(i), int(i));
            m_rows.erase(m_rows.begin() + long(i));
            reindex();
            endRemoveRows();
        } else {
            ++i;
        }
    }
}

void PanelModel::emitDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    emit dataChanged(topLeft, bottomRight);
}

std::pair<double, double> PanelModel::temperatureRange() const
{
    // Computed on demand and kept until something marks it stale. Reading through data() refreshes
    // stale rows on the way. If no row has a temperature, the minimum stays at the largest double
    // and the maximum at the lowest, so a minimum above the maximum means there is no range.
    if (m_temperatureStale) {
        double minimum = std::numeric_limits<double>::max();
        double maximum = std::numeric_limits<double>::lowest();
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const QVariant value = data(index(int(i), TemperatureColumn), Qt::EditRole);
            if (!value.isValid())
                continue;
            minimum = std::min(minimum, value.toDouble());
            maximum = std::max(maximum, value.toDouble());
        }
        m_minimumTemperature = minimum;
        m_maximumTemperature = maximum;
        m_temperatureStale = false;
    }
    return {m_minimumTemperature, m_maximumTemperature};
}

void PanelModel::refreshDetails(const Row &constRow) const
{
    // Reached from the const data() path, so the row's cached details are written through a cast;
    // the rows belong to this model.
    Row &row = const_cast<Row &>(constRow);
    const auto found = findFixtureTemplate(row.typeKey, nullptr);
    const auto panel = row.panelId == NoId ? nullptr : committedPanel(row.panelId);
    // Returns with DetailsStale still set, so the earlier details stay and the next read tries
    // again.
    if (!found || !panel)
        return;
    const PanelVersionInfo versions = panel->versionInfo();
    const SoftwareVersion &firmware = versions.firmware;
    // A version of 0.0.0 counts as not reported and gives an empty text, as does a missing
    // parameter.
    row.firmware =
        panel->hasParameter(Panel::FirmwareVersionPid, true) && (firmware.major || firmware.minor || firmware.patch)
        ? firmware.toString(false)
        : QString();
    const SoftwareVersion &configuration = versions.configuration;
    // Stricter than the firmware: the dorsk type shows no configuration version, and revision
    // 0xFFFF also means none, so 1.2.0 with revision 0xFFFF gives an empty text.
    row.panelConfiguration = row.typeKey != dorskFixTemplateKey && panel->hasParameter(Panel::ConfigVersionPid, true) &&
            (configuration.major || configuration.minor || configuration.patch) &&
            versions.configurationRevision != 0xFFFF
        ? firmwareVersionToString(PanelFirmwareVersion{configuration, versions.configurationRevision})
        : QString();
    // Class 1 panels carry their own name. Class 3 names come from dorskName() and must not be
    // overwritten here.
    if (row.fixtureClass == 1)
        row.name = panel->typedParameterValue(NamePid, found->findParameter(NamePid));
    const auto typed = [&](const PID &pid) { return panel->typedParameterValue(pid, found->findParameter(pid)); };
    row.temperature = typed(TemperaturePid);
    // Instances without a value are left out, so the position in the list does not tell the
    // instance: values of 5.04 for 0 and 12 for 2 give "5.0V" and "12.0V".
    row.voltages.clear();
    for (quint16 sub = 0; sub < 4; ++sub) {
        const QVariant volts = typed(PID(VoltagePid, sub));
        if (volts.isValid())
            row.voltages.append(QString::number(volts.toDouble(), 'f', 1) + QStringLiteral("V"));
    }
    row.orientation = typed(OrientationPid);
    row.author = typed(AuthorPid);
    row.golden = typed(GoldenPid);
    row.timestamp = typed(TimestampPid);
    // Templates hold no card type of their own: the panel's, else unknown.
    row.cardType = panel->cardType(0);
    row.factoryFirmware = panel->factoryFirmwareVersionText();
    // Cleared last, once the details above have been filled in.
    row.rowFlags &= ~DetailsStale;
}

QString PanelModel::statusOf(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return QString();
    return statusText(m_rows[size_t(row)], nullptr);
}

// Tests run from most to least urgent and the first match wins: running progress, reboot, missing
// template, then association. The rule is handed out separately because one text can stand for two
// rules, and callers must not compare translated texts.
QString PanelModel::statusText(const Row &row, StatusRule *rule) const
{
    const auto give = [&](StatusRule r, const char *text) {
        if (rule)
            *rule = r;
        return statusString(text);
    };
    const quint16 c = row.progress;
    // Codes with bit 0x80 skip this block and are judged by the row's flags, as are codes in none
    // of the ranges: 0x1234 reads "Sending Layout", but 0x12B4 falls through because 0xB4 has that
    // bit.
    if (c != NoProgress && !(c & 0x80)) {
        if ((c >> 8) == 0x1F)
            return give(StatusRule::Progress, "Sending Pixel Data");
        // 49 still reads "Erasing Firmware", 50 already "Burning Firmware".
        if (c < 0x100)
            return give(StatusRule::Progress, c < 50 ? "Erasing Firmware" : "Burning Firmware");
        if (c >= 0x1000 && c <= 0x13FF)
            return give(StatusRule::Progress, "Sending Layout");
        if (c >= 0x2000 && c <= 0x28FF)
            return give(StatusRule::Progress, "Sending Colour Correction");
    }
    // Tested ahead of Rebooting; the text moves on because onPanelArrayChange() clears
    // RebootPending when it sets Rebooting.
    if (row.rowFlags & RebootPending)
        return give(StatusRule::RebootPending, "Reboot Pending");
    if (row.rowFlags & Rebooting)
        return give(StatusRule::Rebooting, "Rebooting");
    if (row.panelFlags & Panel::NoTemplateFlag)
        return give(StatusRule::Unsupported, "Unsupported");
    // A class 1 panel reads "Online" with or without a fixture, but the rule differs, and
    // portStatusText() adds error counts only under Associated.
    if (row.fixtureId == NoId) {
        if (row.fixtureClass == 1)
            return give(StatusRule::Unassociated, "Online");
        if (row.fixtureClass == 3)
            return give(StatusRule::Unassociated, "Disconnected");
        return give(StatusRule::Unassociated,
                    (row.panelFlags & Panel::OldProtocolFlag) ? "Wrong protocol version" : "Unassociated");
    }
    if (row.fixtureClass == 1)
        return give(StatusRule::Associated, "Online");
    return give(StatusRule::Associated, row.fixtureClass == 3 ? "Connected" : "Associated");
}

bool PanelModel::redundantLoop(quint32 port) const
{
    // The loop number is or-ed into the property id, one property per loop. Without an output
    // model or definition no loop counts as redundant.
    return m_outputModel && m_sources.definition &&
        m_outputModel->value(RedundantLoopProperty | int(m_sources.definition->loopOfPort(port))).toBool();
}

QString PanelModel::portText(const Row &row) const
{
    const auto panel = row.panelId == NoId ? nullptr : committedPanel(row.panelId);
    const PanelNetworkState *network = networkState();
    if (!panel || !network || !m_outputModel || !m_sources.definition)
        return QString();
    const PlatformDefinition &definition = *m_sources.definition;
    const quint32 p = quint32(panel->interface.output);
    if (panel->key == dorskFixTemplateKey) {
        // Gives the place in the chain, as in "(2 of 4)" for index 2 where the highest sub-port is
        // 4; without a topology the chain counts as 1.
        const quint32 chain = m_topology ? m_topology->highestSubPort(p) : 1;
        return QStringLiteral("%1 (%2 of %3)").arg(definition.portName(p)).arg(panel->interface.dorskIndex).arg(chain);
    }
    // The loop's name is shown only when the loop is both found and configured as redundant.
    // Otherwise the port is named, or its secondary port when the panel is reached through the
    // redundant output.
    if (definition.loopState(panel->interface, *network) == CableLoopState::LoopFound && redundantLoop(p))
        return definition.loopName(p);
    return definition.portName(panel->viaRedundantOutput ? definition.secondaryPort(p) : p);
}

QString PanelModel::portStatusText(const Row &row, int port) const
{
    const auto panel = committedPanel(row.panelId);
    if (!panel)
        return QString();
    const quint8 b = port == 1 ? panel->portAState : panel->portBState;
    QString text;
    // Bit 0 says whether the port is there and any bit of 0x1C that it has a link: 0x00 gives "Not
    // present", 0x01 "No link", and 0x05 goes on to the direction.
    if (!(b & 1)) {
        text = panelText("Not present");
    } else if (!(b & 0x1C)) {
        text = panelText("No link");
    } else if (redundantLoop(row.outputPort)) {
        const bool upstream = (b & Panel::UpstreamPortBit) != 0;
        text = upstream ? panelText("Primary") : panelText("Backup");
        // Exactly one side is active: the upstream port in normal operation, the other one when
        // the panel is reached through the redundant output. So false with an upstream port gives
        // "Primary, Active", and true with a port that is not upstream gives "Backup, Active".
        if (panel->viaRedundantOutput != upstream)
            text += QStringLiteral(", ") + panelText("Active");
    } else {
        text = (b & Panel::UpstreamPortBit) ? panelText("In") : panelText("Out");
    }
    // Only the rule is wanted here. Error counts appear for associated panels and are held back
    // during progress or a reboot; a change of rule through progress redraws these columns in
    // onPanelProgressChanged().
    StatusRule rule = StatusRule::Unassociated;
    statusText(row, &rule);
    if (rule == StatusRule::Associated) {
        const auto libraryTemplate = findFixtureTemplate(row.typeKey, nullptr);
        if (libraryTemplate) {
            // Port 1 reads 0xA500 and port 2 0xA501. Both are watched by parametersDiffer(), so a
            // new count redraws the row.
            const PID pid(quint16(Port1ErrorsPid + port - 1), 0);
            const QVariant errors = panel->typedParameterValue(pid, libraryTemplate->findParameter(pid));
            if (errors.isValid())
                text += QCoreApplication::translate("PanelModel", " (%n errors)", nullptr, int(errors.toUInt()));
        }
    }
    return text;
}

QVariant PanelModel::displayData(const Row &row, int column) const
{
    const bool rebooting = row.rowFlags & Rebooting;
    const bool wrongProtocol = row.panelFlags & Panel::OldProtocolFlag;
    // Called by columns whose values come from the panel's parameters, so the cost of reading them
    // falls on rows that are really displayed or sorted.
    const auto refreshed = [&] {
        if (row.rowFlags & DetailsStale)
            refreshDetails(row);
    };
    // A rebooting row has no panel, so its cells stay blank except for what the row itself can
    // still tell.
    if (rebooting && column != AddressColumn && column != TypeColumn && column != ProgressColumn &&
        column != StatusColumn)
        return QVariant();
    switch (column) {
    case PortColumn:
        return portText(row);
    case AddressColumn:
        return addressText(row.nodeAddress);
    case TypeColumn: {
        const auto found = findFixtureTemplate(row.typeKey, nullptr);
        return found ? found->name : panelText("Unknown") + QLatin1Char(' ') + row.typeKey.toString();
    }
    case SerialColumn:
        return row.serialNumber;
    case NameColumn:
        // A class 1 name is a panel parameter and may be stale. A class 3 name is kept current by
        // the change handlers and needs no refresh.
        if (row.fixtureClass == 1) {
            refreshed();
            return row.name;
        }
        return row.fixtureClass == 3 ? row.name : QVariant();
    case FirmwareColumn:
        refreshed();
        return row.firmware;
    case ConfigColumn:
        refreshed();
        return row.panelConfiguration;
    case ProgressColumn:
        // The low byte is the value to show: 0x1032 gives 50. Idle codes, those with bit 0x80 and
        // those of high byte 0xD0 give the marker below instead, which no low byte can equal.
        if (row.progress != NoProgress && !(row.progress & 0x80) && (row.progress >> 8) != 0xD0)
            return int(row.progress & 0xFF);
        return QVariant::fromValue<uint>(0xFFFFFFFFu);
    case Port1StatusColumn:
    case Port2StatusColumn:
        if (row.fixtureClass == 2 || wrongProtocol || !committedPanel(row.panelId))
            return QVariant();
        return portStatusText(row, column == Port1StatusColumn ? 1 : 2);
    case Port1SegmentColumn:
    case Port2SegmentColumn: {
        const auto panel = wrongProtocol ? nullptr : committedPanel(row.panelId);
        if (!panel)
            return QVariant();
        const quint64 segment = (column == Port1SegmentColumn ? panel->portANeighbour : panel->portBNeighbour).value;
        // Padded to 16 hexadecimal digits, so that texts of equal length also sort by value: 0x1A
        // gives "000000000000001a".
        return QStringLiteral("%1").arg(segment, 16, 16, QLatin1Char('0'));
    }
    case TemperatureColumn:
        if (wrongProtocol)
            return QVariant();
        refreshed();
        if (!row.temperature.isValid())
            return QVariant();
        return QString::number(row.temperature.toDouble(), 'f', 1) + QChar(0x00B0) + QLatin1Char('C');
    case VoltageColumn:
        if (wrongProtocol)
            return QVariant();
        refreshed();
        return row.voltages.isEmpty() ? QVariant() : QVariant(row.voltages.join(QStringLiteral(", ")));
    case OrientationColumn:
        if (wrongProtocol)
            return QVariant();
        refreshed();
        if (!row.orientation.isValid())
            return QVariant();
        return QString::number(row.orientation.toUInt()) + QChar(0x00B0);
    case StatusColumn:
        return statusText(row, nullptr);
    case AuthorColumn:
        return row.author;
    case TimestampColumn:
        return row.timestamp;
    case GoldenColumn:
        return row.golden;
    case DeviceIdColumn:
        return row.typeKey.toString();
    case CardTypeColumn:
        return QString::fromLatin1(receiverCardTypeName(CardType(row.cardType)));
    case FactoryFirmwareColumn:
        return row.factoryFirmware;
    default:
        return QVariant();
    }
}

QVariant PanelModel::data(const QModelIndex &index, int role) const
{
    // An index of another model, such as a proxy over this one, would pick the wrong row, so it is
    // refused here.
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.row() >= int(m_rows.size()) ||
        index.column() < 0 || index.column() >= ColumnCount)
        return QVariant();
    const Row &row = m_rows[size_t(index.row())];
    const int column = index.column();
    const bool rebooting = row.rowFlags & Rebooting;
    switch (role) {
    case Qt::DisplayRole:
        return displayData(row, column);
    case Qt::DecorationRole:
        if (column == FirmwareColumn || column == ConfigColumn) {
            // The flag for newer sits one bit above the one for older: 0x001 and 0x002 for the
            // firmware, 0x100 and 0x200 for the configuration.
            const quint32 older = column == FirmwareColumn ? 0x001 : 0x100;
            if (!rebooting && (row.panelFlags & older))
                return m_olderIcon;
            if (!rebooting && (row.panelFlags & (older << 1)))
                return m_newerIcon;
            // A transparent colour still takes up the place of the icon, so texts line up with
            // those of rows that have one.
            return QColor(Qt::transparent);
        }
        if (column == StatusColumn) {
            const QIcon icon = severityIcon(row.errorSeverity);
            return icon.isNull() ? QVariant(QColor(Qt::transparent)) : QVariant(icon);
        }
        return QVariant();
    case Qt::EditRole:
        // Gives the temperature as a plain value and not as text; temperatureRange() depends on
        // this role.
        if (column != TemperatureColumn || rebooting || (row.panelFlags & Panel::OldProtocolFlag))
            return QVariant();
        if (row.rowFlags & DetailsStale)
            refreshDetails(row);
        return row.temperature;
    case Qt::FontRole:
        return m_font;
    case Qt::ForegroundRole:
        // An older version and the old protocol both turn the text red; a newer version only gets
        // its icon.
        if (column == FirmwareColumn && (row.panelFlags & (0x001 | Panel::OldProtocolFlag)))
            return warningColour;
        if (column == ConfigColumn && (row.panelFlags & (0x100 | Panel::OldProtocolFlag)))
            return warningColour;
        if (column == StatusColumn) {
            StatusRule rule = StatusRule::Associated;
            statusText(row, &rule);
            // The red for a wrong protocol is tied to the unassociated rule, so it gives way while
            // progress or a reboot is shown.
            if (rule == StatusRule::Unsupported ||
                (rule == StatusRule::Unassociated && (row.panelFlags & Panel::OldProtocolFlag)))
                return warningColour;
        }
        return QVariant();
    case PanelIdRole:
        return QVariant::fromValue<uint>(row.panelId);
    case SortOrderRole:
        // Without a panel there is no interface to sort by; the invalid value makes
        // PanelFilterModel fall back to texts and address.
        return row.panelId == NoId ? QVariant() : QVariant::fromValue(row.sortOrder);
    case NodeAddressRole:
        return row.nodeAddressValue;
    case TypeKeyRole:
        return QVariant::fromValue(row.typeKey);
    case FixtureClassRole:
        return int(row.fixtureClass);
    case FixtureIdRole:
        return QVariant::fromValue<uint>(row.fixtureId);
    case ExportTextRole:
        // Progress is the one column exported differently: a percentage as text, so 0x1032 gives
        // "50%", and "Rebooting" or nothing where the cell itself would return its marker number.
        if (column != ProgressColumn)
            return displayData(row, column);
        if (row.progress == NoProgress || (row.progress & 0x80))
            return rebooting ? QVariant(panelText("Rebooting")) : QVariant();
        return panelText("%1%").arg(row.progress & 0xFF);
    default:
        return QVariant();
    }
}

} // namespace ItemModels
