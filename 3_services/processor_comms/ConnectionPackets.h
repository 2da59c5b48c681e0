#pragma once
// Packets of connecting, pairing, authentication and control.
//
//   1   CONNECT_REQUEST               bool systemOnly; QByteArray password digest
//   2   CONNECT_RESPONSE              uint8 result; result 4: uint32 hardware error code,
//                                     any other result: QString text
//   3   DISCONNECT                    none
//   15  HEARTBEAT_REQUEST             none
//   16  HEARTBEAT_RESPONSE            none
//   205 REMOTE_ID                     QUuid pairing id
//   213 HEARTBEAT_COMMS_ID            none (first packet of a heartbeat connection)
//   139 SET_PROCESSOR_AUTH            QByteArray password digest
//   149 CHECK_AUTH_REQUEST            QByteArray password digest
//   150 CHECK_AUTH_RESPONSE           bool matches
//   156 REMOTE_TAKE_CONTROL_REQUEST   uint8 reason (0 connect, 1 shutdown, 2 reboot)
//   157 REMOTE_TAKE_CONTROL_RESPONSE  bool declined
//   158 CANCEL_REMOTE_TAKE_CONTROL    none

#include "processor_comms/ProcessorCommsPacket.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

class ConnectRequestPacket : public TypedPacket<1>
{
public:
    bool read(InStream &in) override
    {
        in >> systemOnly >> passwordDigest;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << systemOnly << passwordDigest;
        return true;
    }

    // The peer then only receives packets of types 1 to 19, and its replication messages are
    // not applied.
    bool systemOnly = false;
    QByteArray passwordDigest; // empty: no password given
};

class ConnectResponsePacket : public TypedPacket<2>
{
public:
    // Result 4 (connected, no project open) carries the hardware error code instead of a text.
    static constexpr quint8 NoProjectResult = 4;

    bool read(InStream &in) override
    {
        in >> result;
        if (result == NoProjectResult)
            in >> hardwareErrorCode;
        else
            in >> text;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << result;
        if (result == NoProjectResult)
            out << hardwareErrorCode;
        else
            out << text;
        return true;
    }

    quint8 result = 0;
    quint32 hardwareErrorCode = 0;
    QString text; // the open project's file name for result 3, else empty
};

class DisconnectPacket : public TypedPacket<3>
{ };

class HeartbeatRequestPacket : public TypedPacket<15>
{ };

class HeartbeatResponsePacket : public TypedPacket<16>
{ };

class RemoteIdPacket : public TypedPacket<205>
{
public:
    bool read(InStream &in) override
    {
        in >> pairingId;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << pairingId;
        return true;
    }

    QUuid pairingId;
};

class HeartbeatCommsIdPacket : public TypedPacket<213>
{ };

// The three packets that carry only a password digest.
template<int Type> class PasswordDigestPacket : public TypedPacket<Type>
{
public:
    bool read(InStream &in) override
    {
        in >> passwordDigest;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << passwordDigest;
        return true;
    }

    QByteArray passwordDigest;
};

class SetProcessorAuthPacket : public PasswordDigestPacket<139>
{ };

class CheckAuthRequestPacket : public PasswordDigestPacket<149>
{ };

class CheckAuthResponsePacket : public TypedPacket<150>
{
public:
    bool read(InStream &in) override
    {
        in >> matches;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << matches;
        return true;
    }

    bool matches = false;
};

class RemoteTakeControlRequestPacket : public TypedPacket<156>
{
public:
    bool read(InStream &in) override
    {
        in >> reason;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << reason;
        return true;
    }

    quint8 reason = 0;
};

class RemoteTakeControlResponsePacket : public TypedPacket<157>
{
public:
    bool read(InStream &in) override
    {
        in >> declined;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << declined;
        return true;
    }

    bool declined = false;
};

class CancelRemoteTakeControlPacket : public TypedPacket<158>
{ };
