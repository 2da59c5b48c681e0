#pragma once
// Packets of status and information.
//
//   215 DATE_TIME_REQUEST              none
//   151 DATE_TIME                      QDateTime date and time
//   152 PROCESSOR_STATUS_REQUEST       none
//   153 PROCESSOR_STATUS_RESPONSE      one ProcessorStatus in its stream form
//   211 PROCESSOR_ATTRIBUTES_REQUEST   none
//   212 PROCESSOR_ATTRIBUTES_RESPONSE  QString attribute list "(name=value),..."
//   221 SESSION_DATA_REQUEST           none
//   220 SESSION_DATA_INFO              QUuid session data id
//   204 (no name)                      bool success of a remote-control operation
//   168 FAN_STATUS                     bool; bool; uint16; uint16 (not exchanged)

#include "processor_comms/ProcessorCommsPacket.h"
#include "processor_status/ProcessorStatus.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "os/threads/Clock.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

class DateTimeRequestPacket : public TypedPacket<215>
{ };

class DateTimePacket : public TypedPacket<151>
{
public:
    bool read(InStream &in) override
    {
        in >> dateTime;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << dateTime;
        return true;
    }

    QDateTime dateTime;
};

class ProcessorStatusRequestPacket : public TypedPacket<152>
{ };

class ProcessorStatusResponsePacket : public TypedPacket<153>
{
public:
    bool read(InStream &in) override
    {
        status.read(in);
        return true;
    }
    bool write(OutStream &out) const override
    {
        status.write(out, clock());
        return true;
    }

    ProcessorStatus status;
    // The sender's clock stamped into every record sent (the monotonic clock; tests fix it).
    static inline uint64_t (*clock)() = monotonicMs;
};

class ProcessorAtrributesRequestPacket : public TypedPacket<211>
{ };

class ProcessorAtrributesResponsePacket : public TypedPacket<212>
{
public:
    bool read(InStream &in) override
    {
        in >> attributes;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << attributes;
        return true;
    }

    QString attributes;
};

class SessionDataRequestPacket : public TypedPacket<221>
{ };

class SessionDataInfoPacket : public TypedPacket<220>
{
public:
    bool read(InStream &in) override
    {
        in >> sessionDataId;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << sessionDataId;
        return true;
    }

    QUuid sessionDataId;
};

class RemoteIoPacket : public TypedPacket<204>
{
public:
    bool read(InStream &in) override
    {
        in >> success;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << success;
        return true;
    }

    bool success = false;
};

// Registered and streamable; no part of the unit sends or reads it, and what its values stand
// for is not known.
class FanStatusPacket : public TypedPacket<168>
{
public:
    bool read(InStream &in) override
    {
        in >> flag1 >> flag2 >> value1 >> value2;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << flag1 << flag2 << value1 << value2;
        return true;
    }

    bool flag1 = false;
    bool flag2 = false;
    quint16 value1 = 0;
    quint16 value2 = 0;
};
