#pragma once
// Packets of system commands.
//
//   9   RESTORE_FACTORY_SETTINGS           none
//   13  RESTORE_FACTORY_SETTINGS_RESPONSE  uint8 result
//   10  FORMAT_INTERNAL_STORAGE            none
//   14  FORMAT_INTERNAL_STORAGE_RESPONSE   uint8 result
//   12  SHUTDOWN                           none
//   17  REBOOT                             none
//   200 REBOOT_PASSWORD                    QByteArray password digest
//   201 SHUTDOWN_PASSWORD                  QByteArray password digest
//   199 REBOOT_SHUTDOWN_RESPONSE           uint8 result; uint8 action (0 reboot, 1 shutdown)
//   18  CANCEL_REBOOT                      none
//   19  CANCEL_SHUTDOWN                    none
//   202 FAILOVER_REQUEST                   none

#include "processor_comms/ConnectionPackets.h"

// The two packets that carry only the uint8 result of an operation.
template<int Type> class ResultPacket : public TypedPacket<Type>
{
public:
    bool read(InStream &in) override
    {
        in >> result;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << result;
        return true;
    }

    quint8 result = 0;
};

class RestoreFactorySettingsPacket : public TypedPacket<9>
{ };

class RestoreFactorySettingsResponsePacket : public ResultPacket<13>
{ };

class FormatInternalStoragePacket : public TypedPacket<10>
{ };

class FormatInternalStorageResponsePacket : public ResultPacket<14>
{ };

class ShutdownPacket : public TypedPacket<12>
{ };

class RebootPacket : public TypedPacket<17>
{ };

class RebootPasswordPacket : public PasswordDigestPacket<200>
{ };

class ShutdownPasswordPacket : public PasswordDigestPacket<201>
{ };

class RebootShutdownResponsePacket : public TypedPacket<199>
{
public:
    bool read(InStream &in) override
    {
        in >> result >> action;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << result << action;
        return true;
    }

    // 0 protected and no digest given, 1 digest does not match, 2 accepted, 3 another request
    // is being handled.
    quint8 result = 0;
    quint8 action = 0;
};

class CancelRebootPacket : public TypedPacket<18>
{ };

class CancelShutdownPacket : public TypedPacket<19>
{ };

class FailoverRequestPacket : public TypedPacket<202>
{ };
