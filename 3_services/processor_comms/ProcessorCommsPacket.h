#pragma once
// One message of the processor packet protocol between the unit's engine and a management
// client. Each concrete class has one 16-bit type id, plain value fields and, when it has a
// payload, read and write in the order of its fields (the catalogue headers: ConnectionPackets.h,
// FileTransferPackets.h, SystemPackets.h, MessagePackets.h, StatusPackets.h, ProjectPackets.h,
// PropertiesPackets.h, VideoPackets.h, PanelPackets.h, FixtureLibraryPackets.h, MirelPackets.h,
// CalvioPackets.h).
//
// A payload is written by a BinaryOutStream and read by a BinaryInStream on a memory buffer,
// without stream header, with stream version 0xFFFF. read returns false, or throws
// std::runtime_error, when the payload is not acceptable. An older peer sends fewer fields: a
// read past the end of the payload gives zero numbers, empty strings and arrays and does not by
// itself refuse the packet, a tag check that then fails does; bytes that read leaves are ignored.
// Counts read from a payload are checked against the bytes left before they size anything.
//
// A packet is a value with one owner; any thread.

class InStream;
class OutStream;

class ProcessorCommsPacket
{
public:
    virtual ~ProcessorCommsPacket();

    virtual int type() const = 0;
    virtual bool read(InStream &in);
    // The result is not consulted by any caller; a failure to write throws.
    virtual bool write(OutStream &out) const;
};

// The common shape of a packet class: its type id as a constant.
template<int Type> class TypedPacket : public ProcessorCommsPacket
{
public:
    static constexpr int PacketType = Type;
    int type() const override { return Type; }
};
