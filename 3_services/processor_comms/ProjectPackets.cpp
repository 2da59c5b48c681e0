#include "processor_comms/ProjectPackets.h"

namespace {

constexpr uint64_t MinRowBytes = 4; // a row's column count
constexpr uint64_t MinCellBytes = 2 + 4; // an item cell's tag and entry count

} // namespace

bool SharedItemModelEditPacket::read(InStream &in)
{
    in >> modelId >> kind;
    rows.clear();
    if (kind != RowsInserted && kind != RowsRemoved && kind != ModelReset)
        return true;
    if (kind != ModelReset)
        in >> firstRow;
    if (kind == RowsRemoved) {
        in >> removedCount;
        return true;
    }
    quint32 rowCount = 0;
    in >> rowCount;
    in.checkCount(rowCount, MinRowBytes);
    rows.resize(rowCount);
    for (Row &row : rows) {
        quint32 columnCount = 0;
        in >> columnCount;
        in.checkCount(columnCount, MinCellBytes);
        row.resize(columnCount);
        for (Cell &cell : row)
            cell = PacketElements::readItemCell(in);
    }
    return true;
}

bool SharedItemModelEditPacket::write(OutStream &out) const
{
    out << modelId << kind;
    if (kind != RowsInserted && kind != RowsRemoved && kind != ModelReset)
        return true;
    if (kind != ModelReset)
        out << firstRow;
    if (kind == RowsRemoved) {
        out << removedCount;
        return true;
    }
    out << quint32(rows.size());
    for (const Row &row : rows) {
        out << quint32(row.size());
        for (const Cell &cell : row)
            PacketElements::writeItemCell(out, cell);
    }
    return true;
}
