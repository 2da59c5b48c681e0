#include "panel_comms/PanelNetworkFrames.h"

#include "zentavo_objects/PanelMessage.h"

namespace PanelNetwork {

bool isAcceptableFrame(const quint8 *frame, size_t size)
{
    if (size < PanelFrame::HeaderSize)
        return false;
    return size >= size_t(frameLength(frame)) && frame[0] == 1 && frame[1] <= 0x4F;
}

size_t blockStatusByte(int version)
{
    return version <= 2 ? 8 : 11;
}

NodeAddress replyNodeAddress(const MacAddress &source, quint8 subSlot)
{
    return NodeAddress::fromMacAddress(source, subSlot);
}

quint8 takeTransactionNumber(std::atomic<quint32> &counter)
{
    quint32 current = counter.load();
    quint32 next = 0;
    do {
        next = current >= 255 ? 1 : current + 1;
    } while (!counter.compare_exchange_weak(current, next));
    return quint8(next);
}

quint64 linkAddress(NodeAddress node, quint64 reported, int linkIndex)
{
    if (node.isRootNode())
        return reported;
    const quint64 base = (node.value >> 8) | 0xFF00000000000000ull;
    return base + (node.subSlot() & 0xFF) + quint64(linkIndex);
}

size_t readItemSize(int version)
{
    return version >= 2 ? 3 : 2;
}

size_t writeItemSize(int version, const QByteArray &value)
{
    return readItemSize(version) + 1 + size_t(value.size());
}

namespace {

QByteArray requestHeader(int version, quint8 transaction, quint8 subSlot, ParameterOperation operation)
{
    QByteArray frame(int(RequestBufferSize), '\0');
    auto *bytes = reinterpret_cast<quint8 *>(frame.data());
    bytes[0] = 1;
    bytes[1] = quint8(version << 4 | ParameterFrame);
    setPanelFrameLength(bytes, RequestBufferSize, int(ParameterHeaderSize));
    bytes[4] = transaction;
    bytes[5] = subSlot;
    bytes[6] = operation;
    bytes[7] = 0;
    return frame;
}

QByteArray finished(QByteArray frame)
{
    frame.truncate(frameLength(reinterpret_cast<const quint8 *>(frame.constData())));
    return frame;
}

} // namespace

QByteArray buildReadRequest(int version, quint8 transaction, quint8 subSlot, const std::set<PID> &pids)
{
    if (pids.size() > size_t(MaximumRequestItems))
        return {};
    QByteArray frame = requestHeader(version, transaction, subSlot, ReadOperation);
    auto *bytes = reinterpret_cast<quint8 *>(frame.data());
    for (const PID &pid : pids) {
        if (!panelMessageAppendId(bytes, RequestBufferSize, pid.id, quint8(pid.instance)))
            return {};
    }
    return finished(frame);
}

QByteArray buildWriteRequest(int version, quint8 transaction, quint8 subSlot, const ParameterWrites &writes)
{
    if (writes.size() > size_t(MaximumRequestItems))
        return {};
    QByteArray frame = requestHeader(version, transaction, subSlot, WriteOperation);
    auto *bytes = reinterpret_cast<quint8 *>(frame.data());
    for (const ParameterWrite &write : writes) {
        if (write.second.size() > MaximumValueSize ||
            !panelMessageAppendData(bytes, RequestBufferSize, write.first.id, quint8(write.first.instance),
                                    reinterpret_cast<const quint8 *>(write.second.constData()),
                                    size_t(write.second.size())))
            return {};
    }
    return finished(frame);
}

PID requestItemPid(const QByteArray &request, int i)
{
    const auto *bytes = reinterpret_cast<const quint8 *>(request.constData());
    const size_t size = size_t(request.size());
    if (panelMessageItemOffset(bytes, size, i) < 0)
        return PID();
    return PID(panelMessageItemId(bytes, size, i), panelMessageItemSubIndex(bytes, size, i));
}

int requestItemCount(const QByteArray &request)
{
    return request.size() > int(PanelFrame::ItemCountByte) ? quint8(request[int(PanelFrame::ItemCountByte)]) : 0;
}

quint64 readBigEndian64(const quint8 *bytes)
{
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | bytes[i];
    return value;
}

} // namespace PanelNetwork
