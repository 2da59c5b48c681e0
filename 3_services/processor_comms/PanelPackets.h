#pragma once
// Packets of panels and of panel firmware.
//
//   143 RELOAD_PANEL_FIRMWARE        bit set element (24) of the panels
//   144 SET_PANEL_PARAMETER          uint32 panel count; panel count uint64 panel ids; uint32
//                                    write count; per write a parameter id element (132) and a
//                                    QByteArray value
//   167 SET_PANEL_PARAMETER2         uint32 panel count; per panel uint64 panel id, uint32 write
//                                    count and its writes as in 144
//   160 RESET_PANELS                 uint32 panel count; panel count uint64 panel ids
//   162 CONFIGURE_ROOT_NODE          bool by bit set; true: bit set element (24); false: uint32
//                                    panel count, the uint64 panel ids, QByteArray configuration
//   164 SET_PANEL_FIRMWARE_REQUEST   uint32 key count; packed keys; firmware version
//   165 SET_PANEL_FIRMWARE_RESPONSE  uint32 entry count; per entry packed key, firmware version
//   166 PANEL_FIRMWARE_VERSIONS      uint32 entry count; per entry packed key, uint32 version
//                                    count, the versions, one further version
//
// A set of panels as a bit set has bit n for panel id n. The three firmware packets are defined
// but the unit exchanges none of them. In them a panel type key travels packed into a uint32
// (manufacturer id in bits 31 to 16, family id in bits 15 to 8, product id in bits 7 to 0) and a
// firmware version travels least significant byte first, unlike every other integer of the
// protocol.

#include "processor_comms/ProcessorCommsPacket.h"

#include "os/util/Bitvector.h"
#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/PID.h"

#include <QByteArray>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace PanelPacketForms {

// One write of a panel parameter: the parameter and the bytes the panel controller writes to
// the receiver cards.
using ParameterWrite = std::pair<PID, QByteArray>;
using ParameterWrites = std::vector<ParameterWrite>;

quint32 packKey(const FixTemplateKey &key);
FixTemplateKey unpackKey(quint32 packed);

} // namespace PanelPacketForms

class ReloadPanelFirmwarePacket : public TypedPacket<143>
{
public:
    bool read(InStream &in) override;
    bool write(OutStream &out) const override;

    Bitvector panels;
};

// The same writes, in order, for every listed panel; a repeated panel id counts once.
class SetPanelParametersPacket : public TypedPacket<144>
{
public:
    bool read(InStream &in) override;
    bool write(OutStream &out) const override;

    std::set<quint64> panelIds;
    PanelPacketForms::ParameterWrites writes;
};

// Every panel with its own writes; when a panel id repeats, the list read last replaces the
// earlier one.
class SetPanelParametersPacket2 : public TypedPacket<167>
{
public:
    bool read(InStream &in) override;
    bool write(OutStream &out) const override;

    std::map<quint64, PanelPacketForms::ParameterWrites> panelWrites;
};

class ResetPanelsPacket : public TypedPacket<160>
{
public:
    bool read(InStream &in) override;
    bool write(OutStream &out) const override;

    std::set<quint64> panelIds;
};

// Either the panels of a bit set (byBitSet) or the listed panels with configuration data; the
// form not selected is neither written nor read.
class ConfigureRootNodePacket : public TypedPacket<162>
{
public:
    bool read(InStream &in) override;
    bool write(OutStream &out) const override;

    bool byBitSet = false;
    Bitvector panels;
    std::set<quint64> panelIds;
    QByteArray configurationData;
};

class SetPanelFirmwareRequestPacket : public TypedPacket<164>
{
public:
    bool read(InStream &in) override;
    bool write(OutStream &out) const override;

    std::set<FixTemplateKey> keys;
    quint32 firmwareVersion = 0;
};

class SetPanelFirmwareResponsePacket : public TypedPacket<165>
{
public:
    bool read(InStream &in) override;
    bool write(OutStream &out) const override;

    std::map<FixTemplateKey, quint32> firmwareVersions;
};

class PanelFirmwareVersionsPacket : public TypedPacket<166>
{
public:
    struct Entry
    {
        std::set<quint32> versions; // a repeated version counts once
        quint32 furtherVersion = 0;

        bool operator==(const Entry &other) const
        {
            return versions == other.versions && furtherVersion == other.furtherVersion;
        }
    };

    bool read(InStream &in) override;
    bool write(OutStream &out) const override;

    std::map<FixTemplateKey, Entry> entries;
};
