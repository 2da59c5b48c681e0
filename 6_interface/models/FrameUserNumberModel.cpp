/*
 * Keeps a table from row to the frame holding that row's user number, and answers the view from
 * it. Opening a project and changing the directory both end in the same full rebuild, which
 * resolves each number through the directory and the committed metadata. Only frame ids are kept;
 * names are looked up on demand.
 */
#include "models/FrameUserNumberModel.h"

#include "models/CommittedObjects.h"

#include "command_helpers/FrameStoreDirectory.h"
#include "zentavo_objects/FrameImageMetadata.h"

namespace ItemModels {

FrameUserNumberModel::FrameUserNumberModel(QObject *parent) : QAbstractListModel(parent) { }

int FrameUserNumberModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FrameUserNumberModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid indexes, child indexes and those of another model before the row is used.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const auto found = m_rows.find(index.row());
    if (found == m_rows.end())
        return QVariant();
    const Entry &entry = found->second;
    switch (role) {
    case Qt::DisplayRole:
        return QString::number(rowToFrameUserNumber(index.row()));
    case Qt::ToolTipRole:
    case Qt::StatusTipRole: {
        if (!entry.inUse)
            return QString();
        // The name as it is now: a rename changes no number, so no signal told the view of it.
        const Archive::ConstObjectPtr object = committedObject(FRAME_STORE_METADATA_ARRAY_ID, entry.frameId);
        const auto *metadata = object.as<FrameImageMetadata>();
        // The metadata can be gone since the last rebuild; the tip is then empty, although the row
        // still counts as in use.
        return metadata ? tr("Number in use by frame \"%1\"").arg(frameDisplayName(metadata->name)) : QString();
    }
    case InUseRole:
        return entry.inUse;
    default:
        return QVariant();
    }
}

void FrameUserNumberModel::projectOpened()
{
    const Archive::ConstObjectPtr directory = committedObject(frameStoreDirectoryRef);
    rebuild(directory.as<FrameStoreDirectory>());
}

void FrameUserNumberModel::frameImagesChanged(const Archive::ObjectChangeSignal &change)
{
    // If the new object is no directory, this passes null and every number becomes free.
    rebuild(change.newObject.as<FrameStoreDirectory>());
}

void FrameUserNumberModel::rebuild(const FrameStoreDirectory *directory)
{
    beginResetModel();
    m_rows.clear();
    for (int number = int(FirstFrameUserNumber); number <= int(LastFrameUserNumber); ++number) {
        Entry entry;
        const Archive::ObjectId frameId = directory ? directory->objectIdOf(number) : Archive::INVALID_OBJECT;
        // The id is tested first, so a free number costs no metadata lookup.
        if (frameId != Archive::INVALID_OBJECT &&
            committedObject(FRAME_STORE_METADATA_ARRAY_ID, frameId).as<FrameImageMetadata>()) {
            entry.frameId = frameId;
            entry.inUse = true;
        }
        // Free numbers are stored too, which keeps the row count constant. Number 7 goes to row 6.
        m_rows[frameUserNumberToRow(number)] = entry;
    }
    endResetModel();
}

} // namespace ItemModels
