#pragma once
// The project's DMX live-control profile as a two-level table of four columns (channel, property,
// minimum, maximum): one row per parameter, and above the parameters of one template instance a
// row that shows the group or video input the instance controls. Minimum, maximum and the
// instance's assignment are edited through one command each; the rows follow the committed
// profile as the platform configuration forwards its changes: in place while the template stays
// the same, a reset when it changes. Only the first 256 parameters can have their limits edited
// (the commands carry the index in 8 bits); the others show theirs read-only.
//
// Model ids: a top-level parameter row r is 0xFFFF0000 + r, an instance row r is r * 65536 +
// 0xFFFF, child c of instance row r is r * 65536 + c. Main thread.
//
// In its own namespace because the configuration's role of the same name (ItemModelRoles.h) is
// the interface it implements.

#include "models/ItemModelRoles.h"

#include "os/util/ModelHelper.h"
#include "zentavo_objects/VideoInputKey.h"

#include "archive/ObjectHandle.h"

#include <QAbstractItemModel>

#include <vector>

class LiveControlProfile;

namespace LiveControlModels {

class LiveControlProfileModel : public QAbstractItemModel, public ModelHelper, public virtual ::LiveControlProfileModel
{
    Q_OBJECT

public:
    enum Column { ChannelColumn = 0, PropertyColumn = 1, MinimumColumn = 2, MaximumColumn = 3, ColumnCount = 4 };
    // The instance's target kinds.
    enum TargetKind : quint8 { VideoInputTarget = 1, GroupTarget = 2 };

    explicit LiveControlProfileModel(QObject *parent = nullptr);
    ~LiveControlProfileModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Reads the committed profile and rebuilds.
    void reload();
    // Drops the rows and the profile, in one reset.
    void clear();
    void onProfileChanged(const Archive::ObjectChangeSignal &change);
    void onGroupsChanged(const Archive::ArrayChangeSignal &change);

    // The template parameter of a parameter row; -1 for an instance row or an invalid index.
    int parameterIndex(const QModelIndex &index) const;
    // The index of the row that shows the parameter, in the column; invalid when none does.
    QModelIndex indexOfParameter(int parameter, int column) const;

    void projectOpened(const PlatformDefinition &) override { reload(); }
    void projectClosed() override { clear(); }
    void groupsChanged(const Archive::ArrayChangeSignal &change) override { onGroupsChanged(change); }
    void liveControlProfileChanged(const Archive::ObjectChangeSignal &change) override { onProfileChanged(change); }

protected:
    void emitDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight) override;

private:
    struct Entry
    {
        qint8 instance = -1;
        quint8 targetKind = 0;
        qint64 group = -1;
        VideoInputKey videoInput;
        std::vector<quint32> parameters;
        std::vector<quint32> channelOffsets;
    };

    // What a cell of an index shows: the entry and, for a parameter row, the position in it.
    struct Cell
    {
        const Entry *entry = nullptr;
        int row = -1;
        // The position of the parameter in the entry; -1 for an instance row.
        int position = -1;
    };

    void rebuild(Archive::ConstObjectPtr profile);
    const LiveControlProfile *profile() const;
    Cell cellOf(const QModelIndex &index) const;
    void readTarget(Entry &entry, const LiveControlProfile &profile) const;

    Archive::ConstObjectPtr m_profile;
    std::vector<Entry> m_entries;
};

} // namespace LiveControlModels
