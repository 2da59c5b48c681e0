#pragma once
// The flat list model behind the interface's lists of archived objects: one row per object of one
// array, with its id, a display name and the committed object. Its owner feeds it the array's
// change sets (first its current objects, then every commit); rows are appended, updated in place
// or removed, never re-sorted (proxies sort and filter). Role 257, "objectId", leads from a row back
// to the object id.
//
// Main thread only.

#include "archive/ArrayObjectChange.h"
#include "archive/ObjectHandle.h"

#include "os/util/Bitvector.h"

#include <QAbstractListModel>

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index_container.hpp>

#include <functional>
#include <vector>

class ArchiveObjectModel : public QAbstractListModel
{
    Q_OBJECT

public:
    struct Row
    {
        Archive::ObjectId objectId = Archive::INVALID_OBJECT;
        QString name;
        Archive::ConstObjectPtr object;
    };

    static constexpr int ObjectIdRole = Qt::UserRole + 1;

    // The display name of an object id.
    using NameFunction = std::function<QString(Archive::ObjectId objectId)>;
    // (old object, new object) of a modification: false keeps the row's change unsignalled.
    using ChangeFilter =
        std::function<bool(const Archive::ConstObjectPtr &oldObject, const Archive::ConstObjectPtr &newObject)>;

    explicit ArchiveObjectModel(QObject *parent = nullptr);

    // A flat list: no rows below a valid parent.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // The name for Qt::DisplayRole in column 0, the object id (uint) for ObjectIdRole in any column.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The object's row, or -1.
    int rowOfObject(Archive::ObjectId objectId) const;
    const Row &row(int row) const { return m_rows[size_t(row)]; }

    // The object's index in column 0 of the model: an ArchiveObjectModel, or proxies over one
    // (chained as deep as they go); invalid when the id is absent or the model is of another kind.
    static QModelIndex findRow(const QAbstractItemModel *model, Archive::ObjectId objectId);

    // Applies one commit's changes of the array: removed objects' rows go, added objects are
    // appended in ascending id order, modified ones are renamed and updated in place.
    void handleArrayChange(const Archive::ArrayChangeSet &changes, const NameFunction &name,
                           const ChangeFilter &filter = ChangeFilter());

    using QAbstractListModel::removeRows;
    // Removes the rows whose bits are set, one run of consecutive rows at a time.
    void removeRows(const Bitvector &rows);
    // Appends the rows in list order, skipping ids that already have a row.
    void appendRows(std::vector<Row> rows);
    // In one model reset: the rows kept, then those of the list whose ids have no row yet, in
    // list order.
    void reloadRows(std::vector<Row> rows);
    // In one model reset: no rows.
    void clearRows();

protected:
    // Renames a row without announcing it; the caller emits dataChanged.
    void setRowName(int row, const QString &name);

private:
    struct ById
    { };
    using Rows = boost::multi_index_container<
        Row,
        boost::multi_index::indexed_by<
            boost::multi_index::random_access<>,
            boost::multi_index::hashed_unique<boost::multi_index::tag<ById>,
                                              boost::multi_index::member<Row, Archive::ObjectId, &Row::objectId>>>>;

    Rows m_rows;
};
