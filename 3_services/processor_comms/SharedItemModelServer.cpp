/*
 * Turns row signals of an item model into edit packets for the connected peer. Resets and
 * insertions share sendRows, which reads the cells, measures each row by writing it to memory and
 * starts a new packet when the next row would pass the payload limit. Removals take one packet
 * without cells. Rows are read at the time of the call, so the slots must run before the model
 * changes again.
 */
#include "processor_comms/SharedItemModelServer.h"

#include "processor_comms/ProcessorComms.h"
#include "processor_comms/ProjectPackets.h"

#include "archive/BinaryOutStream.h"
#include "comm/PacketFrame.h"

#include <QAbstractItemModel>
#include <QBuffer>

#include <stdexcept>

namespace {

constexpr int SendTimeoutMs = 50;

// The payload size of the packet as the transport will frame it.
qint64 payloadBytes(const ProcessorCommsPacket &packet)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out(InStream::NewestVersion);
    out.setDevice(&buffer);
    // A std::runtime_error from the write or the status check gives -1 in place of a size.
    try {
        packet.write(out);
        out.checkStatus();
    } catch (const std::runtime_error &) {
        return -1;
    }
    return bytes.size();
}

} // namespace

SharedItemModelServer::SharedItemModelServer(QAbstractItemModel *model, std::vector<int32_t> roles, int32_t modelId,
                                             QObject *parent)
    : QObject(parent), m_model{model}, m_roles{std::move(roles)}, m_modelId{modelId}
{
    // These signals come after the model has changed, so inserted rows can already be read and
    // removed ones are gone. Cells edited in place send nothing here.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &SharedItemModelServer::sendInsertedRows);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &SharedItemModelServer::sendRemovedRows);
    connect(m_model, &QAbstractItemModel::modelReset, this, &SharedItemModelServer::sendModelReset);
}

SharedItemModelServer::SharedItemModelServer(QAbstractItemModel *model, int32_t modelId, QObject *parent)
    : SharedItemModelServer(model, std::vector<int32_t>{Qt::DisplayRole}, modelId, parent)
{ }

void SharedItemModelServer::sendModelReset()
{
    // An empty model gives a last row of -1: the loop in sendRows does not run, but its closing
    // send still delivers a reset without rows, which tells the client to empty its list.
    sendRows(SharedItemModelEditPacket::ModelReset, 0, m_model->rowCount() - 1);
}

void SharedItemModelServer::sendInsertedRows(const QModelIndex &, int first, int last)
{
    sendRows(SharedItemModelEditPacket::RowsInserted, first, last);
}

void SharedItemModelServer::sendRemovedRows(const QModelIndex &, int first, int last)
{
    ProcessorComms *comms = ProcessorComms::instance();
    if (!comms || !comms->isPeerConnected())
        return;
    SharedItemModelEditPacket packet;
    packet.modelId = quint8(m_modelId);
    packet.kind = SharedItemModelEditPacket::RowsRemoved;
    packet.firstRow = first;
    // Both ends are inclusive: first 2 and last 4 make 3 rows.
    packet.removedCount = quint32(last - first + 1);
    send(packet);
}

void SharedItemModelServer::sendRows(uint8_t kind, int first, int last)
{
    ProcessorComms *comms = ProcessorComms::instance();
    if (!comms || !comms->isPeerConnected())
        return;
    const int columns = m_model->columnCount();
    SharedItemModelEditPacket packet;
    packet.modelId = quint8(m_modelId);
    packet.kind = kind;
    packet.firstRow = first;
    qint64 used = payloadBytes(packet);
    // A row adds the same bytes to a payload of either kind: measured as a reset writes it.
    SharedItemModelEditPacket single;
    single.kind = SharedItemModelEditPacket::ModelReset;
    // Subtracting this size leaves the bytes of the row alone. If the packet takes 10 bytes empty
    // and 130 with one row, the row adds 120.
    const qint64 emptyBytes = payloadBytes(single);
    for (int row = first; row <= last; ++row) {
        SharedItemModelEditPacket::Row cells(std::size_t(std::max(columns, 0)));
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = m_model->index(row, column);
            for (const int32_t role : m_roles)
                cells[std::size_t(column)].insert(quint32(role), m_model->data(index, role));
        }
        single.rows.assign(1, cells);
        const qint64 rowBytes = payloadBytes(single) - emptyBytes;
        // The first row of a packet goes in whatever its size, so an oversized row does not cause
        // an empty packet to be sent before it. With 65,000 bytes used, a row of 600 would pass
        // 65,535 and starts the next packet.
        if (!packet.rows.empty() && used + rowBytes > Comm::PacketFrame::MaxPayloadBytes) {
            send(packet);
            // The rest follows as insertions at the end of what the client holds by now.
            packet.kind = SharedItemModelEditPacket::RowsInserted;
            packet.firstRow = row;
            packet.rows.clear();
            // Measured again because the kind and first row have changed and the rows are gone.
            used = payloadBytes(packet);
        }
        packet.rows.push_back(std::move(cells));
        used += rowBytes;
    }
    send(packet);
}

bool SharedItemModelServer::send(const SharedItemModelEditPacket &packet)
{
    ProcessorComms *comms = ProcessorComms::instance();
    return comms && comms->sendPacket(SocketIds::Peer, packet, SendTimeoutMs);
}
