#include "models/PanelErrorModel.h"

#include "models/DerivedChanges.h"

#include "appengine/notifications/NotificationController.h"
#include "command_helpers/CapacityChecks.h"
#include "command_helpers/ProjectTemplates.h"
#include "notifications_system/AbstractDeviceErrorEventPayload.h"
#include "notifications_system/NotificationEvent.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/Parameter.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ObjectIterator.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>

namespace ErrorModels {

namespace {

// The error parameters the software can name and decode, all with instance 0.
const std::map<quint16, Parameter> &knownErrors()
{
    static const std::map<quint16, Parameter> table = [] {
        struct Known
        {
            quint16 id;
            quint8 size;
            Parameter::Type type;
        };
        constexpr Parameter::Type UInt = Parameter::Type::UnsignedInt;
        constexpr Parameter::Type Bytes = Parameter::Type::ByteArray;
        const Known known[] = {
            {2064, 0, UInt}, {2080, 0, UInt}, {2081, 12, Bytes}, {2082, 12, Bytes}, {2083, 12, Bytes}, {2084, 0, UInt},
            {2112, 0, UInt}, {2113, 0, UInt}, {2303, 4, UInt},   {2305, 0, UInt},   {2306, 0, UInt},   {2307, 0, UInt},
            {2308, 0, UInt}, {2309, 0, UInt}, {2310, 0, UInt},   {2311, 0, UInt},   {2312, 0, UInt},   {2313, 0, UInt},
            {2314, 0, UInt}, {2336, 4, UInt}, {2337, 0, UInt},   {2338, 0, UInt},   {2368, 0, UInt},   {2369, 0, UInt},
            {2370, 0, UInt}, {2371, 0, UInt},
        };
        std::map<quint16, Parameter> built;
        for (const Known &k : known)
            built.emplace(k.id,
                          Parameter::define(PID(k.id, 0), k.size, Parameter::Access::ReadOnly, k.type,
                                            Parameter::Unit::Dimensionless, 0, Parameter::Scope::All));
        return built;
    }();
    return table;
}

bool namesInstance(quint16 id)
{
    return (id >= 2080 && id <= 2084) || (id >= 2305 && id <= 2314) || (id >= 2336 && id <= 2338);
}

// The address of the receiver card, without the sub slot.
QString macAddressText(const NodeAddress &address)
{
    return NodeAddress(address.value & ~quint64(0xFFFF)).toString();
}

PanelIdentity identityOf(const Panel &panel)
{
    return PanelIdentity{panel.key, panel.serialNumber(), macAddressText(panel.nodeAddress)};
}

void logPanelLine(LogPriority priority, const char *format, const Panel &panel, const PID &error)
{
    logMessage(priority, format, panel.serialNumber().toLocal8Bit().constData(),
               panel.nodeAddress.toString().toLocal8Bit().constData(),
               PanelErrorModel::errorText(error).toLocal8Bit().constData());
}

// The panel's reported errors, first collection first, each in PID order; a PID met twice keeps
// its first report.
std::vector<std::pair<PID, QByteArray>> reportedErrors(const Panel &panel)
{
    std::vector<std::pair<PID, QByteArray>> errors;
    for (const auto &collection : panel.errorStatus)
        for (const auto &[pid, raw] : collection)
            if (std::none_of(errors.begin(), errors.end(), [id = pid](const auto &e) { return e.first == id; }))
                errors.emplace_back(pid, raw);
    return errors;
}

Archive::ConstObjectPtr committedPanel(quint32 panelId)
{
    try {
        return Archive::getObject(PANEL_ARRAY_ID, panelId);
    } catch (const Archive::archive_exception &) {
        return Archive::ConstObjectPtr();
    }
}

QVariant decodeValue(const PID &error, const QByteArray &raw, const QVariant &current)
{
    const auto known = knownErrors().find(error.id);
    if (known == knownErrors().end())
        return current;
    return raw.isEmpty() ? QVariant() : known->second.decodeValue(raw);
}

// The bits of a that b does not have.
Bitvector difference(const Bitvector &a, const Bitvector &b)
{
    Bitvector result = a;
    result -= b;
    return result;
}

} // namespace

PanelErrorModel::PanelErrorModel(QObject *parent)
    : AbstractErrorModel(parent), m_warningPanels(MaxPanels), m_errorPanels(MaxPanels)
{ }

int PanelErrorModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PanelErrorModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.column() < 0 ||
        index.row() >= int(m_rows.size()))
        return QVariant();
    const PanelErrorEntry &entry = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (index.column() == 0)
            return errorText(entry.error);
        if (index.column() == 1)
            return entry.value;
        break;
    case ObjectIdRole:
        return QVariant::fromValue<quint32>(entry.panelId);
    case ErrorCodeRole:
        return QVariant::fromValue(entry.error);
    case ErrorValueRole:
        return entry.value;
    case SeverityRole:
        return QVariant::fromValue(panelErrorSeverity(entry.error.id));
    default:
        break;
    }
    return severityDecoration(index, role);
}

QString PanelErrorModel::errorText(const PID &error)
{
    const auto known = knownErrors().find(error.id);
    if (known == knownErrors().end())
        return QCoreApplication::translate("PanelErrorModel", "Unknown error");
    const QString text = known->second.displayName();
    return namesInstance(error.id) ? text.arg(unsigned(error.instance) + 1) : text;
}

bool PanelErrorModel::containsError(quint16 errorId) const
{
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [&](const PanelErrorEntry &entry) { return entry.error == PID(errorId, 0); });
}

std::pair<int, int> PanelErrorModel::panelRows(quint32 panelId) const
{
    const auto less = [](const PanelErrorEntry &entry, quint32 id) { return entry.panelId < id; };
    const auto greater = [](quint32 id, const PanelErrorEntry &entry) { return id < entry.panelId; };
    const auto first = std::lower_bound(m_rows.begin(), m_rows.end(), panelId, less);
    const auto last = std::upper_bound(first, m_rows.end(), panelId, greater);
    return {int(first - m_rows.begin()), int(last - m_rows.begin())};
}

void PanelErrorModel::reload()
{
    const EventTimeScope eventTimeScope(m_eventTime);
    beginResetModel();
    m_rows.clear();
    try {
        Archive::ObjectIterator<Panel> panels(Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID));
        // Inside the reset: the rows arrive unannounced (an insertion inside a reset corrupts the
        // views).
        while (panels.next())
            addPanelErrors(*panels.object(), false);
    } catch (const Archive::archive_exception &) {
        // No project or no panel array: no rows.
    }
    endResetModel();
}

void PanelErrorModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_warningPanels = Bitvector(MaxPanels);
    m_errorPanels = Bitvector(MaxPanels);
    endResetModel();
}

// The panel's rows go in as one block at its place in panel-id order, so every panel's rows stay
// together and a removed panel is one range. Duplicate PIDs are dropped before the rows are
// announced, so the view is told exactly the rows that arrive.
void PanelErrorModel::addPanelErrors(const Panel &panel, bool announce)
{
    const auto errors = reportedErrors(panel);
    if (errors.empty())
        return;
    const auto [first, last] = panelRows(panel.id());
    std::vector<PanelErrorEntry> entries;
    entries.reserve(errors.size());
    for (const auto &[pid, raw] : errors) {
        const bool shown = std::any_of(m_rows.begin() + first, m_rows.begin() + last,
                                       [id = pid](const PanelErrorEntry &entry) { return entry.error == id; });
        if (!shown)
            entries.push_back(makeEntry(panel, pid, raw));
    }
    if (entries.empty())
        return;
    const int row = last;
    if (announce)
        beginInsertRows(QModelIndex(), row, row + int(entries.size()) - 1);
    m_rows.insert(m_rows.begin() + row, std::make_move_iterator(entries.begin()),
                  std::make_move_iterator(entries.end()));
    if (announce)
        endInsertRows();
    // Once for the panel's new rows: each post would look up the panel's template again.
    updateNotification(panel);
}

// Marks the panel's rows for removeMarkedRows. A panel removed in the same change can no longer
// be read, so its rows post no cleared events.
void PanelErrorModel::removePanelErrors(quint32 panelId, Bitvector &goneRows)
{
    const auto [first, last] = panelRows(panelId);
    for (int row = first; row < last; ++row) {
        postErrorCleared(panelId, m_rows[size_t(row)].error);
        goneRows.set(size_t(row));
    }
    removeNotification(panelId);
}

// Marks the shown rows of errors the panel no longer reports, posting their cleared events; the
// rows go in removeMarkedRows.
void PanelErrorModel::markClearedErrors(const Panel &panel, Bitvector &goneRows)
{
    const auto errors = reportedErrors(panel);
    const auto [first, last] = panelRows(panel.id());
    for (int row = first; row < last; ++row) {
        const PID &error = m_rows[size_t(row)].error;
        if (std::none_of(errors.begin(), errors.end(), [&](const auto &e) { return e.first == error; })) {
            postErrorCleared(panel.id(), error);
            goneRows.set(size_t(row));
        }
    }
}

// The marked rows leave in runs of neighbouring rows, one removal each, the last run first: a
// burst that clears many panels shifts the rows behind each run once, not once per panel.
void PanelErrorModel::removeMarkedRows(const Bitvector &goneRows)
{
    std::vector<std::pair<int, int>> runs;
    goneRows.forEachRange([&](uint32_t first, uint32_t last) { runs.emplace_back(int(first), int(last)); });
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        beginRemoveRows(QModelIndex(), run->first, run->second);
        m_rows.erase(m_rows.begin() + run->first, m_rows.begin() + run->second + 1);
        endRemoveRows();
    }
}

// The shown rows against what the panel reports now, after its cleared errors were removed:
// repeated errors updated, new ones inserted, its notice brought up to date.
void PanelErrorModel::updatePanelErrors(const Panel &panel)
{
    const auto errors = reportedErrors(panel);
    if (panelRows(panel.id()).first == panelRows(panel.id()).second)
        removeNotification(panel.id());
    for (const auto &[pid, raw] : errors) {
        const auto [first, last] = panelRows(panel.id());
        const auto shown = std::find_if(m_rows.begin() + first, m_rows.begin() + last,
                                        [id = pid](const PanelErrorEntry &entry) { return entry.error == id; });
        if (shown == m_rows.begin() + last)
            insertError(panel, pid, raw);
        else
            updateErrorValue(int(shown - m_rows.begin()), raw);
    }
    updateNotification(panel);
}

// After the panel's existing rows, which keeps the panel's block together.
void PanelErrorModel::insertError(const Panel &panel, const PID &error, const QByteArray &raw)
{
    const int row = panelRows(panel.id()).second;
    PanelErrorEntry entry = makeEntry(panel, error, raw);
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(m_rows.begin() + row, std::move(entry));
    endInsertRows();
}

void PanelErrorModel::updateErrorValue(int row, const QByteArray &raw)
{
    PanelErrorEntry &entry = m_rows[size_t(row)];
    if (entry.raw == raw)
        return;
    entry.raw = raw;
    entry.value = decodeValue(entry.error, raw, entry.value);
    const QModelIndex cell = index(row, 1);
    emit dataChanged(cell, cell, {ErrorValueRole, Qt::DisplayRole});
}

PanelErrorEntry PanelErrorModel::makeEntry(const Panel &panel, const PID &error, const QByteArray &raw)
{
    PanelErrorEntry entry{panel.id(), error, decodeValue(error, raw, QVariant()), raw};
    logPanelLine(LogPriorities::Warning, "%s (%s) reported an error: %s", panel, error);
    postNotificationEvent(DeviceErrorEventPayload(identityOf(panel), error), eventTime());
    return entry;
}

// Only while the panel can still be read: a panel removed in the same change says nothing.
void PanelErrorModel::postErrorCleared(quint32 panelId, const PID &error)
{
    const Archive::ConstObjectPtr object = committedPanel(panelId);
    const Panel *panel = object.as<Panel>();
    if (!panel)
        return;
    logPanelLine(LogPriorities::Info, "%s (%s) cleared an error: %s", *panel, error);
    postNotificationEvent(DeviceErrorEventClearedPayload(identityOf(*panel), error), eventTime());
}

std::optional<Notification> PanelErrorModel::createNotification(const Panel &panel) const
{
    const SeverityLevel severity = panel.maxErrorSeverity();
    if (severity <= SeverityLevel::Information)
        return std::nullopt;
    std::shared_ptr<const FixtureTemplate> fixtureTemplate;
    try {
        fixtureTemplate = findFixtureTemplate(panel.key, nullptr);
    } catch (const Archive::archive_exception &) {
        // A project without its usage tracker: the template is unknown.
    }
    const int fixtureClass = fixtureTemplate ? int(fixtureTemplate->fixtureClass) : -1;
    const QString serialNumber = panel.serialNumber();
    Notification notification;
    notification.level = int(severity);
    notification.flags = 0;
    notification.text = [severity, fixtureClass, serialNumber] {
        const QString kind = fixtureKindName(uint32_t(fixtureClass), 1);
        return (severity == SeverityLevel::Warning
                    ? QCoreApplication::translate("PanelErrorModel", "%1 %2 is reporting warnings.")
                    : QCoreApplication::translate("PanelErrorModel", "%1 %2 is reporting errors."))
            .arg(kind, serialNumber);
    };
    return notification;
}

// A panel whose worst error fell to Information or None loses its notification: it would
// otherwise keep saying that the panel reports errors.
void PanelErrorModel::updateNotification(const Panel &panel)
{
    const std::optional<Notification> notification = createNotification(panel);
    if (!notification) {
        removeNotification(panel.id());
        return;
    }
    const auto recorded = m_notificationIds.find(panel.id());
    const NotificationId id = NotificationController::post(
        *notification, recorded == m_notificationIds.end() ? NotificationId() : recorded->second);
    m_notificationIds[panel.id()] = id;
}

void PanelErrorModel::removeNotification(quint32 panelId)
{
    const auto recorded = m_notificationIds.find(panelId);
    if (recorded == m_notificationIds.end())
        return;
    NotificationController::remove(recorded->second);
    m_notificationIds.erase(recorded);
}

void PanelErrorModel::setPanelBits(const Panel &panel)
{
    const size_t id = panel.id();
    if (id >= MaxPanels)
        return;
    m_warningPanels[id] = panel.hasErrorOfSeverity(SeverityLevel::Warning);
    m_errorPanels[id] = panel.hasErrorOfSeverity(SeverityLevel::Error);
}

const QDateTime &PanelErrorModel::eventTime()
{
    // Reading the local time consults the time zone file each time; one change reads it once.
    if (!m_eventTime)
        m_eventTime = QDateTime::currentDateTime();
    return *m_eventTime;
}

void PanelErrorModel::onPanelArrayChange(const Archive::ArrayChange<Panel> &change)
{
    const EventTimeScope eventTimeScope(m_eventTime);
    const Bitvector oldWarnings = m_warningPanels;
    const Bitvector oldErrors = m_errorPanels;
    Bitvector goneRows(m_rows.size());
    for (const auto &removed : change.removed) {
        removePanelErrors(removed->id(), goneRows);
        m_warningPanels.reset(removed->id());
        m_errorPanels.reset(removed->id());
    }
    removeMarkedRows(goneRows);
    for (const auto &added : change.added) {
        addPanelErrors(*added, true);
        setPanelBits(*added);
    }
    // The cleared errors of all modified panels leave together, then each panel's new and
    // repeated errors are merged in.
    goneRows = Bitvector(m_rows.size());
    for (const auto &modified : change.changed)
        markClearedErrors(*modified.newObject, goneRows);
    removeMarkedRows(goneRows);
    for (const auto &modified : change.changed) {
        updatePanelErrors(*modified.newObject);
        setPanelBits(*modified.newObject);
    }
    const Bitvector clearedWarnings = difference(oldWarnings, m_warningPanels);
    const Bitvector setWarnings = difference(m_warningPanels, oldWarnings);
    const Bitvector clearedErrors = difference(oldErrors, m_errorPanels);
    const Bitvector setErrors = difference(m_errorPanels, oldErrors);
    if (clearedWarnings.any() || setWarnings.any() || clearedErrors.any() || setErrors.any())
        emit errorsChanged(clearedWarnings, setWarnings, clearedErrors, setErrors);
}

void PanelErrorModel::panelsChanged(const PanelChanges &changes)
{
    Archive::ArrayChange<Panel> change;
    for (Archive::ObjectId id : changes.removed) {
        auto gone = std::make_shared<Panel>();
        gone->setId(id);
        change.removed.push_back(std::move(gone));
    }
    const auto read = [](Archive::ObjectId id) { return committedPanel(id).shareAs<Panel>(); };
    for (Archive::ObjectId id : changes.added)
        if (auto panel = read(id))
            change.added.push_back(std::move(panel));
    for (Archive::ObjectId id : changes.changed)
        if (auto panel = read(id))
            change.changed.push_back({id, panel, panel});
    onPanelArrayChange(change);
}

PanelErrorFilterModel::PanelErrorFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    sort(0, Qt::AscendingOrder);
    setDynamicSortFilter(true);
}

void PanelErrorFilterModel::setPanelId(qint32 panelId)
{
    if (panelId == m_panelId)
        return;
    m_panelId = panelId;
    invalidateFilter();
}

bool PanelErrorFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_panelId < 0)
        return false;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return index.data(AbstractErrorModel::ObjectIdRole).toUInt() == quint32(m_panelId);
}

bool PanelErrorFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto severity = [](const QModelIndex &index) {
        const QVariant value = index.data(AbstractErrorModel::SeverityRole);
        return value.canConvert<SeverityLevel>() ? int(value.value<SeverityLevel>()) : 0;
    };
    const int leftSeverity = severity(left);
    const int rightSeverity = severity(right);
    if (leftSeverity != rightSeverity)
        return leftSeverity > rightSeverity;
    const PID leftError = left.data(AbstractErrorModel::ErrorCodeRole).value<PID>();
    const PID rightError = right.data(AbstractErrorModel::ErrorCodeRole).value<PID>();
    return leftError.id != rightError.id ? leftError.id < rightError.id : leftError.instance < rightError.instance;
}

} // namespace ErrorModels
