#pragma once
// Packets of Calvio panel profiles.
//
//   206 CALVIO_PROFILE_REMOVE        uint32 profile object id
//   207 CALVIO_PROFILE_UPLOAD        uint32 profile object id; bit set element (24) of the panels
//   208 CALVIO_PROFILE_ADD_RESPONSE  bool
//
// The object id names a Calvio::CachedProfile (archive type 268) of the project database's
// Calvio profile directory. 208 answers a Calvio profile file (file type 12) sent by a client.

#include "processor_comms/PacketElements.h"
#include "processor_comms/ProcessorCommsPacket.h"

#include "os/util/Bitvector.h"

class CalvioProfileRemovePacket : public TypedPacket<206>
{
public:
    bool read(InStream &in) override
    {
        in >> profileId;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << profileId;
        return true;
    }

    quint32 profileId = 0;
};

// Uploads the profile to the panels of the bit set (bit n: panel id n).
class CalvioProfileUploadPacket : public TypedPacket<207>
{
public:
    bool read(InStream &in) override
    {
        in >> profileId;
        panels = PacketElements::readBitSet(in);
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << profileId;
        PacketElements::writeBitSet(out, panels);
        return true;
    }

    quint32 profileId = 0;
    Bitvector panels;
};

// The meaning of the flag is the Calvio delegate's.
class CalvioProfileAddResponsePacket : public TypedPacket<208>
{
public:
    bool read(InStream &in) override
    {
        in >> added;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << added;
        return true;
    }

    bool added = false;
};
