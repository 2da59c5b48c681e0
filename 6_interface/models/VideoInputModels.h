#pragma once
// The unit's video inputs for views. VideoInputModel lists the inputs of the open project behind a
// leading "None" row (object id -1): display name, object id (ObjectIdRole), the input's key
// (KeyRole) and whether it is the current preset's input (CurrentRole). Rows are built when a
// project opens and dropped when it closes; in between the model follows only the current
// preset's input and, on a language change, the names. VideoInputProxyModel shows or hides the
// "None" row and finds the row of a key through the project's usage tracker;
// VideoInputSelectionModel keeps a view's selection and the application's video input selection
// (kind 8) in step. Main thread.
//
// In the item models' namespace because the configuration's roles of the same names
// (ItemModelRoles.h) are the interfaces they implement.

#include "models/ItemModelRoles.h"

#include "appengine/object_models/ArchiveObjectModel.h"
#include "appengine/selection/SelectionModelBridge.h"
#include "os/util/Bitvector.h"
#include "zentavo_objects/VideoInputKey.h"

#include <QSortFilterProxyModel>

namespace ItemModels {

class VideoInputModel : public ArchiveObjectModel, public virtual ::VideoInputModel
{
    Q_OBJECT

public:
    static constexpr int KeyRole = Qt::UserRole + 2;
    static constexpr int CurrentRole = Qt::UserRole + 3;
    static constexpr Archive::ObjectId NoneId = Archive::ObjectId(-1);
    // The capacity of the video input array.
    static constexpr size_t InputCapacity = 20;

    explicit VideoInputModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void refresh(const PlatformDefinition &definition);
    void clear();
    void currentPresetChanged(const Archive::ObjectChangeSignal &change);
    // Names every row again and announces the name column.
    void refreshNames();
    // The row of the input the usage tracker gives the key's slot; the "None" row for a key
    // without a slot, -1 when that row is not there either.
    int rowForKey(const VideoInputKey &key) const;

    void projectOpened(const PlatformDefinition &definition) override { refresh(definition); }
    void projectClosed() override { clear(); }
    void retranslate() override { refreshNames(); }
    void activePresetChanged(const Archive::ObjectChangeSignal &change) override { currentPresetChanged(change); }

private:
    VideoInputKey rowKey(int row) const;
    QString nameOf(const Row &row) const;

    qint32 m_namingMode = 7;
    Archive::ConstObjectPtr m_usageTracker;
    VideoInputKey m_currentInput;
};

class VideoInputProxyModel : public QSortFilterProxyModel, public virtual ::VideoInputProxyModel
{
    Q_OBJECT

public:
    explicit VideoInputProxyModel(VideoInputModel *source, QObject *parent = nullptr);

    void setShowNone(bool show);
    bool showsNone() const { return m_showNone; }
    // Invalid when the key's row is not there or is filtered out.
    QModelIndex indexForKey(const VideoInputKey &key) const;
    VideoInputModel *videoInputModel() const { return m_source; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool m_showNone = false;
    VideoInputModel *m_source;
};

class VideoInputSelectionModel : public SelectionModelBridge, public virtual ::VideoInputSelectionModel
{
    Q_OBJECT

public:
    explicit VideoInputSelectionModel(QAbstractItemModel *proxy, QObject *parent = nullptr);

    void selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected) override
    {
        handleSelectionChange(deselected, selected);
    }

protected:
    bool acceptsType(IdChangeSet::TypeId typeId) const override;
    QModelIndex indexForId(IdChangeSet::TypeId typeId, Archive::ObjectId objectId) const override;
    void selectIndex(const QModelIndex &index, SelectionManager::SelectionFlags flags) override;
    void beginCollect() override;
    bool collectIndex(const QModelIndex &index) override;
    void commitCollected(SelectionManager::SelectionFlags &flags) override;
    void clearManagerSelection() override;
    IdChangeSet managerSelection() const override;

private:
    Bitvector m_pending;
};

} // namespace ItemModels
