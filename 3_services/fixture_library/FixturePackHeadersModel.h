#pragma once
// The loaded packs, one row each in pack order, seven columns of their headers; rows are dragged
// (MIME type "application/pack_header.list": a big-endian count and the rows, ascending) and
// dropped between rows. A drop never changes the order itself: it computes the whole new order
// and emits reorderPacksRequest, which the pack list panel delivers queued to the library's
// setPackOrder. Reads the store in place; the library's thread.

#include "fixture_library/FixturePack.h"
#include "fixture_library/FixturePackOrderStreamer.h"

#include <QAbstractItemModel>

class FixtureLibraryData;

class FixturePackHeadersModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column {
        NameColumn,
        FirmwareVersionColumn,
        IssueColumn,
        StatusColumn,
        SourceColumn,
        CreationDateColumn,
        CommentColumn,
        ColumnCount
    };
    static constexpr const char *MimeType = "application/pack_header.list";

    explicit FixturePackHeadersModel(const FixtureLibraryData &data);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void resetModel();

    // The order after moving the packs at the rows to the place of the pack at targetRow (row -1:
    // the top); a target that is itself moved, or none, sends them to the end. Rows outside the
    // order are skipped. The moved ids come out in `moved`.
    static FixturePackIdVec reorderedPacks(const FixturePackIdVec &order, const std::vector<qint32> &rows,
                                           int targetRow, FixturePackIdVec &moved);

signals:
    void reorderPacksRequest(FixturePackIdVec newOrder, FixturePack::Id droppedPack);

private:
    const FixtureLibraryData &m_data;
};
