/*
 * Lists the open project's video inputs as rows, filters and looks them up through a proxy, and
 * carries selections between a view and the selection manager. A refresh reads the committed
 * objects once, and the lookup of a key later goes through the usage tracker taken then. An
 * input's object id links the three classes: the model finds rows by it, the proxy recognises the
 * "None" row by it, and the selection model passes it to the manager. The selection manager may be
 * absent, and the calls made on it here are then skipped.
 */
#include "models/VideoInputModels.h"

#include "models/CommittedObjects.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/ConstArrayIterator.h"

#include <QCoreApplication>

namespace ItemModels {

namespace {

void registerVideoInputKeyType()
{
    // The function-local static makes the registration run once, however many models are
    // constructed.
    static const int id = qRegisterMetaType<VideoInputKey>("VideoInputKey");
    Q_UNUSED(id)
}

} // namespace

VideoInputModel::VideoInputModel(QObject *parent) : ArchiveObjectModel(parent)
{
    registerVideoInputKeyType();
}

VideoInputKey VideoInputModel::rowKey(int row) const
{
    // The "None" row has no object, so it yields a default key, as does a row whose object is not
    // a VideoInputState.
    if (const auto *input = this->row(row).object.as<VideoInputState>())
        return input->key;
    return VideoInputKey();
}

QString VideoInputModel::nameOf(const Row &row) const
{
    if (row.objectId == NoneId)
        return QCoreApplication::translate("VideoInputModel", "None");
    const auto *input = row.object.as<VideoInputState>();
    // The mode acts as a flag here: zero gives one style of name, any other value the other,
    // including the 7 held before the first refresh.
    return videoInputKeyDisplayName(input ? input->key : VideoInputKey(), m_namingMode != 0);
}

QVariant VideoInputModel::data(const QModelIndex &index, int role) const
{
    // The range check has to come first, because the code below fetches the row by number.
    if (!index.isValid() || index.column() != 0 || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    const bool none = row(index.row()).objectId == NoneId;
    switch (role) {
    case KeyRole:
        return QVariant::fromValue(none ? VideoInputKey() : rowKey(index.row()));
    case CurrentRole:
        // The "None" row is excluded explicitly: its key is the default one, and m_currentInput
        // holds a default key too while no preset has been read, so the comparison alone could
        // mark it as current.
        return !none && rowKey(index.row()) == m_currentInput;
    default:
        return ArchiveObjectModel::data(index, role);
    }
}

void VideoInputModel::refresh(const PlatformDefinition &definition)
{
    // A refresh rebuilds every row, also over rows of an earlier project.
    if (rowCount() > 0)
        clearRows();
    // Set before the rows are named below, since nameOf reads it.
    m_namingMode = qint32(definition.platformType());
    m_usageTracker = committedObject(videoInputUsageTrackerRef);
    // Reset first, so that without a preset the input of an earlier project does not stay current.
    m_currentInput = VideoInputKey();
    const Archive::ConstObjectPtr preset = committedObject(editPresetRef);
    if (const auto *current = preset.as<Preset>())
        m_currentInput = current->videoInput;

    std::vector<Row> rows;
    rows.push_back(Row{NoneId, QString(), Archive::ConstObjectPtr()});
    try {
        Archive::ConstArrayIterator inputs = Archive::ConstArrayIterator::committed(VIDEO_INPUT_ARRAY_ID);
        // The count includes the "None" row pushed above, hence <= and not <. With a capacity of
        // 20 the loop still runs at 20 rows, which is "None" and 19 inputs, and stops at 21.
        // Objects of another type are skipped and do not use up a place.
        while (inputs.next() && rows.size() <= InputCapacity) {
            if (inputs.object().as<VideoInputState>())
                rows.push_back(Row{inputs.id(), QString(), inputs.object()});
        }
    } catch (const Archive::archive_exception &) {
        // No project or no input array: only the "None" row.
    }
    for (Row &row : rows)
        row.name = nameOf(row);
    reloadRows(std::move(rows));
}

// Returns the members to their initial values. Without the tracker rowForKey uses slot -1, and
// with the rows gone it finds nothing.
void VideoInputModel::clear()
{
    m_namingMode = 7;
    m_usageTracker = Archive::ConstObjectPtr();
    m_currentInput = VideoInputKey();
    clearRows();
}

void VideoInputModel::currentPresetChanged(const Archive::ObjectChangeSignal &change)
{
    // A missing preset keeps the last known input, and edits that leave the input alone announce
    // nothing.
    const auto *preset = change.newObject.as<Preset>();
    if (!preset || preset->videoInput == m_currentInput)
        return;
    m_currentInput = preset->videoInput;
    // Both the row that was current and the one that becomes current change, so the whole column
    // is announced, limited to CurrentRole. An empty model is skipped because it has no valid
    // index to announce.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {CurrentRole});
}

void VideoInputModel::refreshNames()
{
    // Names are stored in the rows and not translated on reading, so each has to be built again
    // after a language change.
    for (int r = 0; r < rowCount(); ++r)
        setRowName(r, nameOf(row(r)));
    // Views show the new language at once.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DisplayRole});
}

int VideoInputModel::rowForKey(const VideoInputKey &key) const
{
    // The slot serves directly as the object id: slot 3 finds the row of object 3. The starting
    // value -1 converts to the same value as NoneId, so a missing tracker leads to the "None" row
    // without a case of its own.
    qint32 slot = -1;
    if (const auto *tracker = m_usageTracker.as<VideoInputUsageTracker>())
        slot = tracker->inputSlot(key);
    return rowOfObject(Archive::ObjectId(slot));
}

VideoInputProxyModel::VideoInputProxyModel(VideoInputModel *source, QObject *parent)
    : QSortFilterProxyModel(parent), m_source(source)
{
    setSourceModel(source);
    setDynamicSortFilter(true);
}

void VideoInputProxyModel::setShowNone(bool show)
{
    if (show == m_showNone)
        return;
    m_showNone = show;
    // Makes the base class ask filterAcceptsRow again for the source rows, hence the early return
    // when the setting does not change.
    invalidateFilter();
}

QModelIndex VideoInputProxyModel::indexForKey(const VideoInputKey &key) const
{
    if (!m_source)
        return QModelIndex();
    const int row = m_source->rowForKey(key);
    if (row < 0)
        return QModelIndex();
    // The mapping gives an invalid index for a filtered row. A key without a slot therefore yields
    // the "None" row while that is shown and an invalid index while it is hidden.
    return mapFromSource(m_source->index(row, 0));
}

bool VideoInputProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return false;
    const QModelIndex index = source->index(sourceRow, 0, sourceParent);
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return false;
    bool converted = false;
    const uint id = index.data(ArchiveObjectModel::ObjectIdRole).toUInt(&converted);
    // A row whose id cannot be read as a number is kept; only a row positively known as "None" can
    // be hidden.
    if (!converted)
        return true;
    return id != VideoInputModel::NoneId || m_showNone;
}

// The pending set has one bit per possible input, so ids 0 to 19 fit. With a null proxy the object
// is still built, only without the connection.
VideoInputSelectionModel::VideoInputSelectionModel(QAbstractItemModel *proxy, QObject *parent)
    : SelectionModelBridge(proxy, parent), m_pending(VideoInputModel::InputCapacity)
{
    if (!proxy)
        return;
    // Deselects while the rows still exist. After the removal the same row numbers would belong to
    // other inputs or to none. The signal also comes when the proxy filters a row out, not only
    // when the source drops it.
    connect(proxy, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, proxy](const QModelIndex &parentIndex, int first, int last) {
                for (int row = first; row <= last; ++row)
                    select(proxy->index(row, 0, parentIndex), QItemSelectionModel::Deselect);
            });
}

bool VideoInputSelectionModel::acceptsType(IdChangeSet::TypeId typeId) const
{
    return typeId == ZentavoSelectionManager::VideoInputs;
}

QModelIndex VideoInputSelectionModel::indexForId(IdChangeSet::TypeId, Archive::ObjectId objectId) const
{
    // Searches the model this selection works on, which is the proxy, so the index found belongs
    // to it and not to the source model.
    return ArchiveObjectModel::findRow(model(), objectId);
}

void VideoInputSelectionModel::selectIndex(const QModelIndex &index, SelectionManager::SelectionFlags flags)
{
    ZentavoSelectionManager *manager = ZentavoSelectionManager::instance();
    if (index.row() < 0 || index.column() < 0 || !index.model() || !manager)
        return;
    const uint id = index.data(ArchiveObjectModel::ObjectIdRole).toUInt();
    // The "None" row stands for no input: nothing to select.
    if (id == VideoInputModel::NoneId || id >= VideoInputModel::InputCapacity)
        return;
    manager->selectVideoInput(id, flags);
}

// Starts a collection: this empties the set, collectIndex adds one bit per index, and
// commitCollected hands over the result. Without this step inputs of the previous collection would
// be selected again.
void VideoInputSelectionModel::beginCollect()
{
    m_pending.Base::reset();
}

bool VideoInputSelectionModel::collectIndex(const QModelIndex &index)
{
    if (!index.isValid() || !index.model())
        return false;
    const uint id = index.data(ArchiveObjectModel::ObjectIdRole).toUInt();
    // Keeps the bit within the set's 20 places. False tells the caller that the index added
    // nothing.
    if (id == VideoInputModel::NoneId || id >= VideoInputModel::InputCapacity)
        return false;
    // Several indexes of one input set the same bit, so duplicates do no harm.
    m_pending.set(id);
    return true;
}

void VideoInputSelectionModel::commitCollected(SelectionManager::SelectionFlags &flags)
{
    // The whole set goes to the manager in one call instead of one per input. The bits stay set
    // afterwards until the next beginCollect.
    if (ZentavoSelectionManager *manager = ZentavoSelectionManager::instance())
        manager->selectVideoInputs(m_pending, flags);
}

IdChangeSet VideoInputSelectionModel::managerSelection() const
{
    return selectionOf(ZentavoSelectionManager::instance(), ZentavoSelectionManager::VideoInputs);
}

void VideoInputSelectionModel::clearManagerSelection()
{
    // Clears only the video input kind; selections of other kinds are not named in the call.
    if (ZentavoSelectionManager *manager = ZentavoSelectionManager::instance())
        manager->clearSelection(ZentavoSelectionManager::VideoInputs);
}

} // namespace ItemModels
