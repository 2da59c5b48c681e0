/*
 * Shows a live-control profile as a two-level tree and turns edits into archive commands. rebuild
 * gathers neighbouring parameters of one instance under a header row and gives a parameter without
 * an instance its own top-level row. Each index packs its position into the internal id, which
 * cellOf decodes for the other methods, so m_entries may change its shape only inside a model
 * reset. setData does not touch the stored rows; new values arrive through onProfileChanged, which
 * updates in place while the layout is the same and rebuilds otherwise.
 */
#include "models/LiveControlProfileModel.h"

#include "commands/CommandExecutor.h"
#include "commands/LiveControlCommands.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/LiveControlCodes.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "os/util/Bitvector.h"

#include <set>

namespace LiveControlModels {

namespace {

// In either half of an internal id this value means that the half names no row, so real rows run
// from 0 to 0xFFFE.
constexpr quint32 NoRow = 0xFFFF;
// The high half is NoRow and the low half is free for the row: top-level parameter row 3 gets the
// id 0xFFFF0003.
constexpr quint32 TopLevelParameter = 0xFFFF0000u;
// The commands carry the parameter index in 8 bits.
constexpr quint32 LastEditableParameter = 0xFF;

quint32 highHalf(quintptr id)
{
    return quint32(id) >> 16;
}

quint32 lowHalf(quintptr id)
{
    return quint32(id) & 0xFFFFu;
}

// The codes that select or switch instead of taking a range.
bool hasRange(quint8 code)
{
    switch (LiveControlParameter(code)) {
    case LiveControlParameter::TestPattern:
    case LiveControlParameter::PresetActivate:
    case LiveControlParameter::Freeze:
    case LiveControlParameter::Blackout:
        return false;
    default:
        return true;
    }
}

// Whether both templates lay out the same rows with the same texts: the limits may differ.
bool sameLayout(const LiveControlProfile &a, const LiveControlProfile &b)
{
    if (a.name != b.name || a.parameters.size() != b.parameters.size())
        return false;
    for (size_t i = 0; i < a.parameters.size(); ++i) {
        const LiveControlDef &x = a.parameters[i];
        const LiveControlDef &y = b.parameters[i];
        // These fields decide the grouping, the channel numbers and the property names. Whatever
        // else differs must be signalled by onProfileChanged, which keeps the rows when this
        // function returns true.
        if (x.code != y.code || x.width != y.width || x.byteOrder != y.byteOrder || x.instance != y.instance ||
            x.target != y.target)
            return false;
    }
    return true;
}

void registerVideoInputKey()
{
    static const bool registered = [] {
        qRegisterMetaType<VideoInputKey>("VideoInputKey");
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

LiveControlProfileModel::LiveControlProfileModel(QObject *parent) : QAbstractItemModel(parent)
{
    registerVideoInputKey();
}

LiveControlProfileModel::~LiveControlProfileModel() = default;

const LiveControlProfile *LiveControlProfileModel::profile() const
{
    // Null while no profile is held or when the held object is of another type, so callers test it
    // before use.
    return m_profile.as<LiveControlProfile>();
}

void LiveControlProfileModel::reload()
{
    rebuild(Archive::getObject(liveControlProfileRef));
}

void LiveControlProfileModel::clear()
{
    beginResetModel();
    m_entries.clear();
    m_profile = Archive::ConstObjectPtr();
    endResetModel();
}

void LiveControlProfileModel::readTarget(Entry &entry, const LiveControlProfile &profile) const
{
    // The first parameter speaks for the whole entry, so the entry must already hold one. This
    // matches setData, which assigns a target to all parameters of an entry together.
    const int first = int(entry.parameters.front());
    entry.group = -1;
    entry.videoInput = VideoInputKey();
    if (entry.instance < 0)
        return;
    if (entry.targetKind == GroupTarget) {
        const quint32 group = profile.channelGroup(first);
        // The wider signed type leaves room for -1 beside every 32-bit group id.
        entry.group = group == LiveControlProfile::NoGroup ? -1 : qint64(group);
    } else if (entry.targetKind == VideoInputTarget) {
        entry.videoInput = profile.channelVideoInput(first);
    }
}

void LiveControlProfileModel::rebuild(Archive::ConstObjectPtr profileObject)
{
    beginResetModel();
    m_profile = std::move(profileObject);
    m_entries.clear();
    if (const LiveControlProfile *current = profile()) {
        quint32 channel = 0;
        bool open = false;
        // Stopping before NoRow keeps each parameter position within the 16 bits of an internal
        // id, clear of the marker value.
        for (quint32 index = 0; index < quint32(current->parameters.size()) && index < NoRow; ++index) {
            const LiveControlDef &parameter = current->parameters[index];
            // Read as signed 8 bits, so a stored 255 becomes -1, a parameter without an instance.
            const qint8 instance = qint8(parameter.instance);
            // Only neighbours are joined: instances 0, 0, -1, -1, 1 give four entries, with
            // parameters 0 and 1 sharing the first. An instance that returns later opens a new
            // entry. The open flag guards back() while the list is still empty.
            if (!open || m_entries.back().instance != instance || instance < 0) {
                if (m_entries.size() >= NoRow)
                    break;
                Entry entry;
                entry.instance = instance;
                entry.targetKind = parameter.target;
                m_entries.push_back(entry);
                open = true;
            }
            Entry &entry = m_entries.back();
            entry.parameters.push_back(index);
            // The offset counts the channels of all parameters before this one, from zero: channel
            // counts 1, 2, 1 give offsets 0, 1, 3.
            entry.channelOffsets.push_back(channel);
            channel += quint32(parameter.channelCount());
            // Runs after the push because readTarget looks at the entry's first parameter, and
            // only once per entry.
            if (entry.parameters.size() == 1)
                readTarget(entry, *current);
        }
    }
    endResetModel();
}

// Decodes an index into its entry and the position of a parameter within it. A null entry means
// the index names nothing here; a negative position means a header row. Every half is checked
// against the current sizes, so an outdated id that is out of range yields no entry.
LiveControlProfileModel::Cell LiveControlProfileModel::cellOf(const QModelIndex &index) const
{
    Cell cell;
    // An invalid index has id 0, which would read as child 0 of row 0.
    if (!index.isValid() || index.model() != this)
        return cell;
    const quintptr id = index.internalId();
    const quint32 high = highHalf(id);
    const quint32 low = lowHalf(id);
    if (high == NoRow) {
        if (low >= m_entries.size())
            return cell;
        cell.entry = &m_entries[low];
        cell.row = int(low);
        // A top-level parameter row holds a single parameter, so position 0 lets callers treat it
        // just like a child row.
        cell.position = 0;
        return cell;
    }
    if (high >= m_entries.size())
        return cell;
    cell.entry = &m_entries[high];
    cell.row = int(high);
    if (low == NoRow)
        return cell;
    if (low >= cell.entry->parameters.size()) {
        // Callers test only the entry, so it must be cleared again when the child position is out
        // of range.
        cell.entry = nullptr;
        return cell;
    }
    cell.position = int(low);
    return cell;
}

QModelIndex LiveControlProfileModel::index(int row, int column, const QModelIndex &parent) const
{
    if (m_entries.empty() || row < 0 || column < 0 || column >= ColumnCount)
        return QModelIndex();
    if (!parent.isValid()) {
        if (row >= int(m_entries.size()))
            return QModelIndex();
        // Row 2 gets the id 0xFFFF0002 when it is a parameter row and 0x0002FFFF when it is a
        // header, so the id alone tells the two kinds apart.
        const bool parameterRow = m_entries[size_t(row)].instance < 0;
        return createIndex(row, column,
                           quintptr(parameterRow ? TopLevelParameter + quint32(row) : (quint32(row) << 16) + NoRow));
    }
    const Cell owner = cellOf(parent);
    // Only column 0 of a header row has children; a parameter row has a position of 0 or more and
    // is turned away.
    if (!owner.entry || owner.position >= 0 || parent.column() != 0 || row >= int(owner.entry->parameters.size()))
        return QModelIndex();
    // Child 1 of row 2 gets the id 0x00020001.
    return createIndex(row, column, quintptr((quint32(owner.row) << 16) + quint32(row)));
}

QModelIndex LiveControlProfileModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    const quintptr id = child.internalId();
    const quint32 high = highHalf(id);
    // A marker in either half means a top-level row, which has no parent.
    if (high == NoRow || lowHalf(id) == NoRow || high >= m_entries.size())
        return QModelIndex();
    // The id must equal the one index() gives the header in column 0, or views would not recognise
    // the two as the same parent.
    return createIndex(int(high), 0, quintptr((high << 16) + NoRow));
}

int LiveControlProfileModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_entries.size());
    if (parent.column() > 0)
        return 0;
    const Cell cell = cellOf(parent);
    // A top-level parameter row also has an entry with one parameter, but its position of 0 makes
    // it a leaf.
    return cell.entry && cell.position < 0 ? int(cell.entry->parameters.size()) : 0;
}

int LiveControlProfileModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant LiveControlProfileModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const Cell cell = cellOf(index);
    const LiveControlProfile *current = profile();
    if (!cell.entry || !current)
        return QVariant();
    const Entry &entry = *cell.entry;
    if (cell.position < 0) {
        if (index.column() != ChannelColumn)
            return QVariant();
        if (entry.targetKind == GroupTarget) {
            // Editors receive NoGroup instead of the internal -1, so the value is an unsigned id
            // in each case.
            if (role == Qt::EditRole)
                return uint(entry.group < 0 ? LiveControlProfile::NoGroup : quint32(entry.group));
            return entry.group < 0 ? tr("No assigned group") : groupDisplayName(quint32(entry.group));
        }
        if (entry.targetKind == VideoInputTarget) {
            if (role == Qt::EditRole)
                return QVariant::fromValue(entry.videoInput);
            return entry.videoInput.kind == VideoInputKey::Internal ? tr("No assigned video input")
                                                                    : videoInputKeyDisplayName(entry.videoInput);
        }
        return QVariant();
    }
    const int parameterIndex = int(entry.parameters[size_t(cell.position)]);
    const LiveControlDef &parameter = current->parameter(parameterIndex);
    const quint32 offset = entry.channelOffsets[size_t(cell.position)];
    switch (index.column()) {
    case ChannelColumn:
        // Channels are shown from 1. With offset 4, a single channel reads "5" and a pair reads
        // "5/6" for byte order 0 and "6/5" otherwise.
        if (parameter.channelCount() == 1)
            return QString::number(offset + 1);
        // The channel of the most significant byte comes first.
        return parameter.byteOrder == 0 ? QStringLiteral("%1/%2").arg(offset + 1).arg(offset + 2)
                                        : QStringLiteral("%1/%2").arg(offset + 2).arg(offset + 1);
    case PropertyColumn:
        return liveControlParameterName(parameter.code);
    case MinimumColumn:
        // Parameters that select or switch show empty limit cells, and flags keeps those cells
        // read-only by the same test.
        return hasRange(parameter.code) ? QVariant(int(parameter.minimum)) : QVariant();
    case MaximumColumn:
        return hasRange(parameter.code) ? QVariant(int(parameter.maximum)) : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags LiveControlProfileModel::flags(const QModelIndex &index) const
{
    const Cell cell = cellOf(index);
    const LiveControlProfile *current = profile();
    if (!cell.entry || !current)
        return Qt::NoItemFlags;
    const Qt::ItemFlags plain = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (cell.position < 0) {
        const bool assignable = cell.entry->targetKind == GroupTarget || cell.entry->targetKind == VideoInputTarget;
        // A target can be assigned only while the profile is disabled, whereas the limits below
        // stay editable in both states.
        return index.column() == ChannelColumn && assignable && !current->enabled ? plain | Qt::ItemIsEditable : plain;
    }
    const quint32 parameterIndex = cell.entry->parameters[size_t(cell.position)];
    const bool limitColumn = index.column() == MinimumColumn || index.column() == MaximumColumn;
    // Without the bound, parameter 256 would become 0 in setData's 8-bit cast and change the wrong
    // parameter.
    if (limitColumn && parameterIndex <= LastEditableParameter &&
        hasRange(current->parameter(int(parameterIndex)).code))
        return plain | Qt::ItemIsEditable;
    return plain;
}

bool LiveControlProfileModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // This test also guarantees the rest of the method a non-null entry, a limit column for
    // parameters and an assignable target for headers.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const Cell cell = cellOf(index);
    std::unique_ptr<ArchiveCommand> command;
    if (cell.position >= 0) {
        const auto parameter = quint8(cell.entry->parameters[size_t(cell.position)]);
        bool ok = false;
        const int number = value.toInt(&ok);
        // Outside input: a limit beyond 16 bits would wrap.
        if (!ok || number < -32768 || number > 32767)
            return false;
        if (index.column() == MinimumColumn)
            command = std::make_unique<SetLiveControlMinimumCommand>(parameter, short(number));
        else
            command = std::make_unique<SetLiveControlMaximumCommand>(parameter, short(number));
    } else {
        // The command receives all parameters of the entry, so the whole instance moves to the new
        // target together.
        const std::vector<unsigned int> parameters(cell.entry->parameters.begin(), cell.entry->parameters.end());
        if (cell.entry->targetKind == GroupTarget) {
            bool ok = false;
            const uint group = value.toUInt(&ok);
            command = std::make_unique<SetLiveControlGroupCommand>(parameters, ok ? group : 0u);
        } else {
            // A value of any other type assigns a default-constructed key.
            const VideoInputKey key =
                value.userType() == qMetaTypeId<VideoInputKey>() ? value.value<VideoInputKey>() : VideoInputKey();
            command = std::make_unique<SetLiveControlVideoInputCommand>(parameters, key);
        }
    }
    // The result is the executor's, so an edit it turns down is reported to the view as failed.
    return executeCommand(command);
}

QVariant LiveControlProfileModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ChannelColumn:
        return tr("Channel");
    case PropertyColumn:
        return tr("Property");
    case MinimumColumn:
        return tr("Minimum");
    case MaximumColumn:
        return tr("Maximum");
    default:
        return QVariant();
    }
}

int LiveControlProfileModel::parameterIndex(const QModelIndex &index) const
{
    const Cell cell = cellOf(index);
    // Header rows and foreign or invalid indexes give -1.
    return cell.entry && cell.position >= 0 ? int(cell.entry->parameters[size_t(cell.position)]) : -1;
}

// The inverse of parameterIndex, found by searching the entries in order. A parameter that has no
// row gives an invalid index.
QModelIndex LiveControlProfileModel::indexOfParameter(int parameter, int column) const
{
    if (parameter < 0 || column < 0 || column >= ColumnCount)
        return QModelIndex();
    for (size_t row = 0; row < m_entries.size(); ++row) {
        const Entry &entry = m_entries[row];
        for (size_t position = 0; position < entry.parameters.size(); ++position) {
            if (entry.parameters[position] != quint32(parameter))
                continue;
            if (entry.instance < 0)
                return index(int(row), column);
            // The child is addressed through column 0 of its header, the only column that index()
            // accepts as a parent.
            return index(int(position), column, index(int(row), 0));
        }
    }
    return QModelIndex();
}

void LiveControlProfileModel::emitDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    emit dataChanged(topLeft, bottomRight);
}

void LiveControlProfileModel::onProfileChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *next = change.newObject.as<LiveControlProfile>();
    const LiveControlProfile *previous = profile();
    // A missing profile on either side or a changed layout invalidates the rows and ids, so the
    // whole tree is reset.
    if (!next || !previous || !sameLayout(*previous, *next)) {
        rebuild(change.newObject);
        return;
    }
    // previous still points into the old object after m_profile is replaced, and this handle keeps
    // that object alive until the comparisons are done.
    const Archive::ConstObjectPtr kept = m_profile;
    // Replaced before any signal goes out, because views call data() in response and must see the
    // new values.
    m_profile = change.newObject;
    Bitvector marked(uint32_t(m_entries.size()));
    // Qt has no signal for changed flags, so switching enabled marks each header's channel cell to
    // make views ask again.
    const bool editabilityChanged = previous->enabled != next->enabled;
    for (size_t row = 0; row < m_entries.size(); ++row) {
        Entry &entry = m_entries[row];
        if (entry.instance < 0)
            continue;
        // readTarget overwrites the entry, so the old target has to be saved for the comparison.
        const qint64 group = entry.group;
        const VideoInputKey key = entry.videoInput;
        readTarget(entry, *next);
        if (editabilityChanged || group != entry.group || key != entry.videoInput)
            marked.set(uint32_t(row));
    }
    emitBatchedDataChanged(*this, marked, ChannelColumn, ChannelColumn);
    // The same layout means the same parameter count, so each index is valid in both profiles.
    for (int parameter = 0; parameter < next->parameterCount(); ++parameter) {
        if (previous->minimum(parameter) != next->minimum(parameter)) {
            const QModelIndex cell = indexOfParameter(parameter, MinimumColumn);
            emit dataChanged(cell, cell);
        }
        if (previous->maximum(parameter) != next->maximum(parameter)) {
            const QModelIndex cell = indexOfParameter(parameter, MaximumColumn);
            emit dataChanged(cell, cell);
        }
    }
}

void LiveControlProfileModel::onGroupsChanged(const Archive::ArrayChangeSignal &change)
{
    if (m_entries.empty() || !change.changes)
        return;
    std::set<qint64> renamed;
    for (const Archive::ArrayObjectChange &changed : *change.changes) {
        const auto *before = changed.oldObject.as<Group>();
        const auto *after = changed.newObject.as<Group>();
        // Only a group present before and after with a different name counts; one that was added
        // or removed lacks one of the two objects.
        if (before && after && before->name != after->name)
            renamed.insert(qint64(changed.objectId));
    }
    if (renamed.empty())
        return;
    Bitvector marked(uint32_t(m_entries.size()));
    for (size_t row = 0; row < m_entries.size(); ++row) {
        const Entry &entry = m_entries[row];
        // An entry without a group holds -1, which matches no group id, so its text is left alone.
        if (entry.instance >= 0 && entry.targetKind == GroupTarget && renamed.count(entry.group))
            marked.set(uint32_t(row));
    }
    // The entries store only the group id, and data() looks the name up on each call, so
    // signalling the channel cell is enough to show the new name.
    emitBatchedDataChanged(*this, marked, ChannelColumn, ChannelColumn);
}

} // namespace LiveControlModels
