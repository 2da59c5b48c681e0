#include "fixture_library/FixturePackHeadersModel.h"

#include "fixture_library/FixtureLibraryRoles.h"
#include "fixture_library/internals/FixtureLibraryData.h"

#include <QDataStream>
#include <QMimeData>

#include <algorithm>

FixturePackHeadersModel::FixturePackHeadersModel(const FixtureLibraryData &data) : m_data(data)
{
    registerFixtureLibraryMetaTypes();
}

QModelIndex FixturePackHeadersModel::index(int row, int column, const QModelIndex &parent) const
{
    // Columns outside the table are refused, as Qt's model contract asks.
    if (parent.isValid() || row < 0 || std::size_t(row) >= m_data.packOrder().size() || column < 0 ||
        column >= ColumnCount)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex FixturePackHeadersModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int FixturePackHeadersModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_data.packOrder().size());
}

int FixturePackHeadersModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant FixturePackHeadersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const std::optional<FixturePack::Id> id = m_data.packIdAt(quint32(index.row()));
    const FixturePackHeader *header = id ? m_data.findPack(*id) : nullptr;
    if (!header)
        return QVariant();
    if (role == PackHeaderIdRole)
        return QVariant::fromValue(*id);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case NameColumn:
        return header->name;
    case FirmwareVersionColumn:
        return header->firmwareVersion.toString(false);
    case IssueColumn:
        return QString(id->issueLetter());
    case StatusColumn:
        return FixturePack::buildTypeName(header->releaseType);
    case SourceColumn:
        return header->releaseType == FixturePack::Golden ? header->creationOrganisation : header->author;
    case CreationDateColumn:
        return header->creationDate;
    case CommentColumn:
        return header->creationNote;
    default:
        return QVariant();
    }
}

QVariant FixturePackHeadersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case NameColumn:
        return tr("Pack Name");
    case FirmwareVersionColumn:
        return tr("Firmware Version");
    case IssueColumn:
        return tr("Issue");
    case StatusColumn:
        return tr("Status");
    case SourceColumn:
        return tr("Source");
    case CreationDateColumn:
        return tr("Creation Date");
    case CommentColumn:
        return tr("Pack Comment");
    default:
        return QVariant();
    }
}

QStringList FixturePackHeadersModel::mimeTypes() const
{
    return {QString::fromLatin1(MimeType)};
}

QMimeData *FixturePackHeadersModel::mimeData(const QModelIndexList &indexes) const
{
    std::vector<qint32> rows;
    for (const QModelIndex &index : indexes) {
        if (index.column() == 0)
            rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    QByteArray payload;
    if (!rows.empty()) {
        QDataStream stream(&payload, QIODevice::WriteOnly);
        stream << qint32(rows.size());
        for (qint32 row : rows)
            stream << row;
    }
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(MimeType), payload);
    return mime;
}

bool FixturePackHeadersModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                              const QModelIndex &) const
{
    return action == Qt::IgnoreAction || (data && data->hasFormat(QString::fromLatin1(MimeType)));
}

FixturePackIdVec FixturePackHeadersModel::reorderedPacks(const FixturePackIdVec &current,
                                                         const std::vector<qint32> &rows, int targetRow,
                                                         FixturePackIdVec &moved)
{
    FixturePackIdVec order = current;
    const std::size_t count = order.size();
    FixturePack::Id target;
    if (targetRow >= 0) {
        if (std::size_t(targetRow) < count)
            target = order[std::size_t(targetRow)];
    } else if (count > 0) {
        target = order.front();
    }
    moved.clear();
    for (qint32 row : rows) {
        if (row >= 0 && std::size_t(row) < count)
            moved.push_back(order[std::size_t(row)]);
    }
    order.erase(std::remove_if(order.begin(), order.end(),
                               [&moved](const FixturePack::Id &id) {
                                   return std::find(moved.begin(), moved.end(), id) != moved.end();
                               }),
                order.end());
    const auto position = std::find(order.begin(), order.end(), target);
    order.insert(position, moved.begin(), moved.end());
    return order;
}

bool FixturePackHeadersModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                           const QModelIndex &)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (!data || !data->hasFormat(QString::fromLatin1(MimeType)))
        return false;

    // A count that is negative, larger than the rows the payload can hold, or not followed by
    // that many rows gives no rows.
    const QByteArray payload = data->data(QString::fromLatin1(MimeType));
    std::vector<qint32> rows;
    QDataStream stream(payload);
    qint32 count = 0;
    stream >> count;
    if (stream.status() == QDataStream::Ok && count >= 0 && qint64(count) <= (payload.size() - 4) / 4) {
        rows.reserve(std::size_t(count));
        for (qint32 i = 0; i < count; ++i) {
            qint32 value = 0;
            stream >> value;
            rows.push_back(value);
        }
        if (stream.status() != QDataStream::Ok)
            rows.clear();
    }

    FixturePackIdVec moved;
    const FixturePackIdVec order = reorderedPacks(m_data.packOrder(), rows, row, moved);
    if (!moved.empty())
        emit reorderPacksRequest(order, moved.front());
    return true;
}

Qt::DropActions FixturePackHeadersModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions FixturePackHeadersModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

Qt::ItemFlags FixturePackHeadersModel::flags(const QModelIndex &index) const
{
    if (index.isValid() && std::size_t(index.row()) < m_data.packOrder().size())
        return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
    return Qt::ItemIsDropEnabled;
}

void FixturePackHeadersModel::resetModel()
{
    beginResetModel();
    resetInternalData();
    endResetModel();
}
