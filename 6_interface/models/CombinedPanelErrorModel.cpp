/*
 * Joins panel errors and fixture errors into one table and caches the worst severity of each
 * panel. Fixture rows first pass a proxy that keeps configured fixtures and swaps the fixture id
 * for the panel id, so both sources can be handled by panel. The combined model listens to its own
 * row signals: the rows only tell which panels to look at, and the severity is computed anew from
 * committed objects. Differences from the cache are emitted in one signal after the cache is
 * updated. A further proxy narrows the table to one panel and sorts it.
 */
#include "models/CombinedPanelErrorModel.h"

#include "models/AbstractErrorModel.h"
#include "models/DerivedChanges.h"
#include "models/PanelErrorModel.h"

#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/FixtureErrors.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ObjectIterator.h"

namespace ErrorModels {

namespace {

// Stands for a missing id. It is no valid bit position, so it must be filtered out before an id is
// used in a Bitvector.
constexpr quint32 NoId = 0xFFFFFFFF;

// Turns an archive exception into an empty handle, so callers need only test the pointer they get
// from it.
Archive::ConstObjectPtr committed(const Archive::ObjectRef &ref)
{
    try {
        return Archive::getObject(ref);
    } catch (const Archive::archive_exception &) {
        return Archive::ConstObjectPtr();
    }
}

// The meaning of the id depends on the model behind the index: a fixture id in the fixture error
// table, a panel id once the row has gone through ConfiguredFixtureErrorModel.
quint32 objectIdOf(const QModelIndex &index)
{
    const QVariant id = index.data(AbstractErrorModel::ObjectIdRole);
    return id.isValid() ? id.toUInt() : NoId;
}

// A row without a usable severity counts as 0 in the sort.
int severityOf(const QModelIndex &index)
{
    const QVariant value = index.data(AbstractErrorModel::SeverityRole);
    return value.canConvert<SeverityLevel>() ? int(value.value<SeverityLevel>()) : 0;
}

} // namespace

ConfiguredFixtureErrorModel::ConfiguredFixtureErrorModel(QAbstractItemModel *fixtureErrors, QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    // No ConfiguredFixtures object is held yet, so no row passes until reload() or a change
    // fetches one.
    setSourceModel(fixtureErrors);
}

const ConfiguredFixtures *ConfiguredFixtureErrorModel::configured() const
{
    return m_configuredFixtures.as<ConfiguredFixtures>();
}

void ConfiguredFixtureErrorModel::fetch()
{
    m_configuredFixtures = committed(configuredFixturesRef);
}

bool ConfiguredFixtureErrorModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const ConfiguredFixtures *fixtures = configured();
    if (!fixtures)
        return false;
    const quint32 fixtureId = objectIdOf(sourceModel()->index(sourceRow, 0, sourceParent));
    // A fixture counts as configured through either set, primary or secondary.
    return fixtures->fixtures().count(fixtureId) != 0 || fixtures->secondaryFixtures().count(fixtureId) != 0;
}

QVariant ConfiguredFixtureErrorModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != AbstractErrorModel::ObjectIdRole)
        return QSortFilterProxyModel::data(index, role);
    const ConfiguredFixtures *fixtures = configured();
    // The id is read from the source index because asking this proxy's own index for ObjectIdRole
    // would call data() again without end.
    const quint32 fixtureId = objectIdOf(mapToSource(index));
    return QVariant::fromValue<quint32>(fixtures ? fixtures->panelOfFixture(fixtureId) : NoId);
}

quint32 ConfiguredFixtureErrorModel::fixtureOfPanel(quint32 panelId) const
{
    const ConfiguredFixtures *fixtures = configured();
    return fixtures ? fixtures->fixtureOfPanel(panelId) : ConfiguredFixtures::NoFixture;
}

void ConfiguredFixtureErrorModel::reload()
{
    // The fetch must come first: the filter reads the held object, and re-filtering before it
    // would judge the rows by the old one.
    fetch();
    invalidateFilter();
}

void ConfiguredFixtureErrorModel::clear()
{
    m_configuredFixtures.reset();
    invalidateFilter();
}

// The derived changes name the fixtures configured and unconfigured and the panels gained and
// lost; a commit that names none leaves every row's panel where it was.
void ConfiguredFixtureErrorModel::onConfiguredFixturesChanged(const ConfiguredFixtureChanges &changes)
{
    // Fetched even when no re-filtering follows, since data() and fixtureOfPanel() answer from the
    // held object.
    fetch();
    if (!changes.fixturesAdded.empty() || !changes.fixturesRemoved.empty() || !changes.panelsAdded.empty() ||
        !changes.panelsRemoved.empty())
        invalidateFilter();
}

CombinedPanelErrorModel::CombinedPanelErrorModel(QAbstractItemModel *panelErrors, QAbstractItemModel *fixtureErrors,
                                                 QObject *parent)
    : QConcatenateTablesProxyModel(parent),
      m_configuredErrors(new ConfiguredFixtureErrorModel(fixtureErrors, this)),
      m_pendingPanelIds(PanelErrorModel::MaxPanels)
{
    // The handlers are connected before the sources are added, so that rows already in a source
    // pass through onRowsInserted when addSourceModel announces them.
    connect(this, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { onRowsInserted(first, last); });
    connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { onRowsAboutToBeRemoved(first, last); });
    connect(this, &QAbstractItemModel::rowsRemoved, this, [this] { onRowsRemoved(); });
    connect(this, &QAbstractItemModel::modelReset, this, [this] { onModelReset(); });
    // The order of adding is the row order: panel errors first, then fixture errors.
    addSourceModel(panelErrors);
    addSourceModel(m_configuredErrors);
}

void CombinedPanelErrorModel::reload()
{
    m_configuredErrors->reload();
}

void CombinedPanelErrorModel::clear()
{
    m_configuredErrors->clear();
}

void CombinedPanelErrorModel::onConfiguredFixturesChanged(const ConfiguredFixtureChanges &changes)
{
    m_configuredErrors->onConfiguredFixturesChanged(changes);
}

// Answers from the cache that the row and reset handlers maintain, without reading the archive.
SeverityLevel CombinedPanelErrorModel::errorSeverity(Archive::ObjectId panelId) const
{
    const auto found = m_severities.find(panelId);
    return found == m_severities.end() ? SeverityLevel::None : found->second;
}

SeverityLevel CombinedPanelErrorModel::panelSeverity(const Panel &panel) const
{
    const SeverityLevel own = panel.maxErrorSeverity();
    // Error is treated as the highest level, so the fixture lookup is spared when nothing could
    // raise the result.
    if (own == SeverityLevel::Error)
        return own;
    const quint32 fixtureId = m_configuredErrors->fixtureOfPanel(panel.id());
    if (fixtureId == ConfiguredFixtures::NoFixture)
        return own;
    const Archive::ConstObjectPtr object = committed(fixtureErrorsRef);
    const FixtureErrors *errors = object.as<FixtureErrors>();
    // std::max relies on SeverityLevel's values rising with severity. With None from the panel and
    // Error from its fixture, the result is Error.
    return errors ? std::max(own, errors->maxSeverity(fixtureId)) : own;
}

SeverityLevel CombinedPanelErrorModel::panelSeverityOfId(Archive::ObjectId panelId) const
{
    const Archive::ConstObjectPtr object =
        committed(Archive::ObjectRef(Archive::CURRENT_DATABASE, PANEL_ARRAY_ID, panelId));
    const Panel *panel = object.as<Panel>();
    return panel ? panelSeverity(*panel) : SeverityLevel::None;
}

Bitvector CombinedPanelErrorModel::panelIdsOfRows(int first, int last) const
{
    // A set, so a panel with several rows is evaluated once: rows 3 to 5 with ids 7, 7 and 9 give
    // bits 7 and 9. Both ends of the range are included, as in Qt's row signals.
    Bitvector ids(PanelErrorModel::MaxPanels);
    for (int row = first; row <= last; ++row) {
        const quint32 id = objectIdOf(index(row, 0));
        if (id != NoId)
            ids.set(id);
    }
    return ids;
}

void CombinedPanelErrorModel::onRowsInserted(int first, int last)
{
    Severities changes;
    const Bitvector ids = panelIdsOfRows(first, last);
    for (size_t id = ids.find_first(); id != Bitvector::npos; id = ids.find_next(id)) {
        const SeverityLevel severity = panelSeverityOfId(Archive::ObjectId(id));
        // A panel new to the map is announced whatever its severity, even None; a known one only
        // when the severity differs.
        const auto [entry, added] = m_severities.try_emplace(Archive::ObjectId(id), severity);
        if (added || entry->second != severity) {
            entry->second = severity;
            changes.emplace(Archive::ObjectId(id), severity);
        }
    }
    // Emitted after the loop, so a listener that calls errorSeverity() already sees the new
    // values.
    if (!changes.empty())
        emit errorSeverityChanged(changes);
}

void CombinedPanelErrorModel::onRowsAboutToBeRemoved(int first, int last)
{
    // The ids must be taken while the rows still exist; the severities wait for onRowsRemoved(),
    // which finds the panels through this set.
    m_pendingPanelIds = panelIdsOfRows(first, last);
}

void CombinedPanelErrorModel::onRowsRemoved()
{
    Severities changes;
    for (size_t id = m_pendingPanelIds.find_first(); id != Bitvector::npos; id = m_pendingPanelIds.find_next(id)) {
        const Archive::ConstObjectPtr object =
            committed(Archive::ObjectRef(Archive::CURRENT_DATABASE, PANEL_ARRAY_ID, Archive::ObjectId(id)));
        const auto entry = m_severities.find(Archive::ObjectId(id));
        const Panel *panel = object.as<Panel>();
        // A panel that is gone loses its entry without an announcement.
        if (!panel) {
            if (entry != m_severities.end())
                m_severities.erase(entry);
            continue;
        }
        const SeverityLevel severity = panelSeverity(*panel);
        // Losing rows does not remove an existing panel's entry. If its last error went,
        // panelSeverity gives None, and the entry stays with None and is announced. A panel
        // without an entry gets none here.
        if (entry != m_severities.end() && entry->second != severity) {
            entry->second = severity;
            changes.emplace(Archive::ObjectId(id), severity);
        }
    }
    m_pendingPanelIds = Bitvector(PanelErrorModel::MaxPanels);
    if (!changes.empty())
        emit errorSeverityChanged(changes);
}

// Walks the panels in id order together with the map: new panels are recorded, vanished ones
// dropped silently, kept ones recomputed.
void CombinedPanelErrorModel::onModelReset()
{
    Severities changes;
    Severities next;
    try {
        Archive::ObjectIterator<Panel> panels(Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID));
        while (panels.next()) {
            const Panel &panel = *panels.object();
            const SeverityLevel severity = panelSeverity(panel);
            const auto known = m_severities.find(panel.id());
            // With a cache of 3: None and 5: Error, and panels 3 (Error) and 8 (None) now present,
            // 3 and 8 are announced and 5 is dropped unannounced.
            if (known == m_severities.end() || known->second != severity)
                changes.emplace(panel.id(), severity);
            next.emplace(panel.id(), severity);
        }
    } catch (const Archive::archive_exception &) {
        // No project or no panel array: no panels.
    }
    // Swapped only after the walk, which compares against the old map. If an exception ended the
    // walk, the new map holds just the panels reached by then, none if it failed at the start.
    m_severities.swap(next);
    if (!changes.empty())
        emit errorSeverityChanged(changes);
}

CombinedPanelErrorFilterModel::CombinedPanelErrorFilterModel(QAbstractItemModel *source, QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // Ascending order keeps lessThan's sense, which already puts the worst first; descending would
    // turn it round.
    sort(0, Qt::AscendingOrder);
    setDynamicSortFilter(true);
    setSourceModel(source);
}

void CombinedPanelErrorFilterModel::setPanelId(qint32 panelId)
{
    if (panelId == m_panelId)
        return;
    m_panelId = panelId;
    invalidateFilter();
}

bool CombinedPanelErrorFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // The test for -1 is needed because quint32(-1) equals NoId, so rows without a panel would
    // otherwise match when no panel is chosen.
    return m_panelId != -1 && objectIdOf(sourceModel()->index(sourceRow, 0, sourceParent)) == quint32(m_panelId);
}

// Worst first; at equal severity the fixture errors come before the panel's own codes (a fixed
// order, not the order in which the two value types happened to be registered), each kind in
// code order.
bool CombinedPanelErrorFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int leftSeverity = severityOf(left);
    const int rightSeverity = severityOf(right);
    // The greater severity counts as "less", which moves it to the top.
    if (leftSeverity != rightSeverity)
        return leftSeverity > rightSeverity;
    const QVariant leftCode = left.data(AbstractErrorModel::ErrorCodeRole);
    const QVariant rightCode = right.data(AbstractErrorModel::ErrorCodeRole);
    const int fixtureType = qMetaTypeId<FixtureErrorType>();
    const bool leftFixture = leftCode.userType() == fixtureType;
    const bool rightFixture = rightCode.userType() == fixtureType;
    // Exactly one of the two is a fixture error here, so the left row goes first just when it is
    // that one.
    if (leftFixture != rightFixture)
        return leftFixture;
    if (leftFixture)
        return leftCode.value<FixtureErrorType>() < rightCode.value<FixtureErrorType>();
    const PID leftError = leftCode.value<PID>();
    const PID rightError = rightCode.value<PID>();
    // Ids decide first, then instances: id 4 instance 2 comes before id 5 instance 0, and after id
    // 4 instance 0.
    return leftError.id != rightError.id ? leftError.id < rightError.id : leftError.instance < rightError.instance;
}

} // namespace ErrorModels
