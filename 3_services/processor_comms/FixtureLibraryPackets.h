#pragma once
// Packets of the unit's fixture library.
//
//   170 FIXTURE_LIB_DELETE_PACKS    uint32 mode; pack id list element (6)
//   172 FIXTURE_LIB_REORDER_PACKS   uint32 old index; uint32 new index; uint32 count
//   173 FIXTURE_LIB_RESTORE_DEFS    none
//   174 FIXTURE_LIB_SET_PACK_PREF   pack id element (151); panel type key set element (9)
//   176 FIXTURE_LIB_PACK_ORDER      pack id list element (6)
//   224 FIXTURE_LIB_EXPORT_PACK     pack id element (151)
//   175 FIXTURE_LIB_OP_PROGRESS     uint8 operation; uint8 phase; uint32 progress; uint32 second
//                                   progress value
//   222 FIXTURE_LIB_OP_INFO         QString operation text; QString information text
//   198 FIXTURE_LIB_ADD_PACK_REPLY  QString pack file name; uint8 valid; pack id element (151)
//   177 FIXTURE_LIB_PACK_PREFS      key to pack map element (8); not exchanged by the unit
//
// The client sends the first six to the engine's fixture library service; the service reports
// with 175, 222 and 198. The operation numbers and the delete modes are the service's.

#include "processor_comms/PacketElements.h"
#include "processor_comms/ProcessorCommsPacket.h"

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/FixturePackId.h"

#include <QString>

#include <map>
#include <set>
#include <vector>

class FixtureLibDeletePacksPacket : public TypedPacket<170>
{
public:
    bool read(InStream &in) override
    {
        in >> mode;
        deleteIds = PacketElements::readPackIdList(in);
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << mode;
        PacketElements::writePackIdList(out, deleteIds);
        return true;
    }

    quint32 mode = 0;
    std::vector<FixturePackId> deleteIds;
};

// Moves count packs from oldIdx to newIdx of the library's order.
class FixtureLibReorderPacksPacket : public TypedPacket<172>
{
public:
    bool read(InStream &in) override
    {
        in >> oldIdx >> newIdx >> count;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << oldIdx << newIdx << count;
        return true;
    }

    quint32 oldIdx = 0;
    quint32 newIdx = 0;
    quint32 count = 0;
};

class FixtureLibRestoreDefsPacket : public TypedPacket<173>
{ };

// Prefers the pack version for the panel types of keys; a repeated key counts once.
class FixtureLibSetPrefPacket : public TypedPacket<174>
{
public:
    bool read(InStream &in) override
    {
        version = PacketElements::readPackId(in);
        keys = PacketElements::readKeySet(in);
        return true;
    }
    bool write(OutStream &out) const override
    {
        PacketElements::writePackId(out, version);
        PacketElements::writeKeySet(out, keys);
        return true;
    }

    FixturePackId version;
    std::set<FixTemplateKey> keys;
};

// The whole order of the library's packs.
class FixtureLibPackOrderPacket : public TypedPacket<176>
{
public:
    bool read(InStream &in) override
    {
        order = PacketElements::readPackIdList(in);
        return true;
    }
    bool write(OutStream &out) const override
    {
        PacketElements::writePackIdList(out, order);
        return true;
    }

    std::vector<FixturePackId> order;
};

class FixtureLibExportPackPacket : public TypedPacket<224>
{
public:
    bool read(InStream &in) override
    {
        packId = PacketElements::readPackId(in);
        return true;
    }
    bool write(OutStream &out) const override
    {
        PacketElements::writePackId(out, packId);
        return true;
    }

    FixturePackId packId;
};

class FixtureLibOpProgressPacket : public TypedPacket<175>
{
public:
    // Running carries the two progress values; an ended operation carries zeros.
    enum Phase : quint8 { Running = 0, Failed = 1, Succeeded = 2 };

    bool read(InStream &in) override
    {
        in >> operation >> phase >> progress >> secondProgress;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << operation << phase << progress << secondProgress;
        return true;
    }

    quint8 operation = 0;
    quint8 phase = Failed;
    quint32 progress = 0;
    quint32 secondProgress = 0;
};

class FixtureLibOpInfoPacket : public TypedPacket<222>
{
public:
    bool read(InStream &in) override
    {
        in >> operation >> information;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << operation << information;
        return true;
    }

    QString operation;
    QString information;
};

// Answers a pack file sent by a client: the file name without directory, valid 1 and the pack's
// identity when the file held one; else an empty name, valid 0 and the default identity.
class FixtureLibAddPackReplyPacket : public TypedPacket<198>
{
public:
    bool read(InStream &in) override
    {
        in >> fileName >> valid;
        packId = PacketElements::readPackId(in);
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << fileName << valid;
        PacketElements::writePackId(out, packId);
        return true;
    }

    QString fileName;
    quint8 valid = 1;
    FixturePackId packId;
};

// The preferred pack of each panel type.
class FixtureLibPackPrefsPacket : public TypedPacket<177>
{
public:
    bool read(InStream &in) override
    {
        preferences = PacketElements::readKeyToPackMap(in);
        return true;
    }
    bool write(OutStream &out) const override
    {
        PacketElements::writeKeyToPackMap(out, preferences);
        return true;
    }

    std::map<FixTemplateKey, FixturePackId> preferences;
};
