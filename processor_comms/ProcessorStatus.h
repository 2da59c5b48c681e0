#pragma once
// Stand-in for the unit's processor status record until the processor-side application builds
// it: the 776-byte block of the crash client information (SharedClientInfo, from byte 1136) that
// the crash monitor and reporter read, so it is a plain byte-copyable record. It holds the product
// type, the serial number (NUL-terminated Latin-1) and which fill last ran; the rest of the block
// is reserved for the identity, versions, addresses, ports, temperatures and fans of the real
// record. The status packet streams the record with its own read and write, so the real record
// replaces this one without a change to the packet. A plain value; any thread.

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <QString>

#include <cstddef>
#include <type_traits>

class QIODevice;

struct ProcessorStatus
{
    static constexpr size_t Size = 776;
    static constexpr size_t SerialNumberSize = 32;
    // Values of `filled`.
    static constexpr quint8 NotFilled = 0xFF;
    static constexpr quint8 FilledCommon = 0xFE;

    void read(InStream &in);
    void write(OutStream &out) const;

    // The serial number as text; setSerialNumber keeps at most SerialNumberSize - 1 Latin-1
    // characters.
    QString serialNumberText() const;
    void setSerialNumber(const QString &text);

    // The common part, and with it that of hardware family 0, 1 or 2; fillCommon the common part
    // only. The stand-in records which one ran.
    void fillFamily0() { filled = 0; }
    void fillFamily1() { filled = 1; }
    void fillFamily2() { filled = 2; }
    void fillCommon() { filled = FilledCommon; }

    // The whole record as one auto-formatted XML document into the open device; false when the
    // device takes it not.
    bool toXml(QIODevice *device) const;

    bool operator==(const ProcessorStatus &other) const
    {
        return productType == other.productType && serialNumberText() == other.serialNumberText();
    }

    quint8 productType = 0;
    quint8 filled = NotFilled;
    char serialNumber[SerialNumberSize] = {};
    char reserved[Size - 2 - SerialNumberSize] = {};
};

static_assert(sizeof(ProcessorStatus) == ProcessorStatus::Size, "the crash programs read the block at its size");
static_assert(std::is_trivially_copyable_v<ProcessorStatus> && std::is_standard_layout_v<ProcessorStatus>,
              "the block lives in shared memory");
