#pragma once
// The rules of the panel property model that do not depend on its state: the root-node
// configuration block and name value it sends, the reading of a reported root-node name, and the
// classification of one panel record into the sets behind the device notifications. Free
// functions, so that tests and the fuzz target reach them directly. Any thread.
//
// Classification, from the flags the panel controller keeps in the record:
// - legacy controller card: the card announced a protocol version below 4 (Panel::OldProtocolFlag);
//   this processor no longer drives such cards;
// - unsupported device: the fixture library has no template for its key (Panel::NoTemplateFlag);
// - incorrect firmware: older or newer than the library's firmware for its type
//   (Panel::FirmwareComparisonMask);
// - firmware to reload: the faulty firmware 1.2.0 up to 1.2.5 (Panel::FaultyFirmwareFlag), which
//   the incorrect-firmware notification counts and reloads together with the previous set.

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/PID.h"

#include <QByteArray>
#include <QString>

#include <array>

class FixtureTemplate;
class Panel;

using RootNodeConfiguration = std::array<FixTemplateKey, 255>;

constexpr int RootNodeConfigurationBytes = 1024;
constexpr int RootNodeNameBytes = 252;
// "Root Node Name": the name of a root node, RootNodeNameBytes long.
constexpr PID RootNodeNamePid{1050, 0};

// An entry names a device when none of its ids is all ones.
bool isUsedRootNodeEntry(const FixTemplateKey &key);
// Count of used entries (32-bit little-endian), then per sub-slot 1 to 255 product id, family id
// and manufacturer id (16-bit little-endian); an unused entry is written as it is stored.
QByteArray rootNodeConfigurationBlock(const RootNodeConfiguration &configuration);
// The name as UTF-8, cut at RootNodeNameBytes on a character boundary, padded with zero bytes to
// RootNodeNameBytes.
QByteArray rootNodeNameValue(const QString &name);

// What the card reported for parameter 3 (its pending value, else its reported value), bounded by
// the length of the reported value and read up to the first zero byte as UTF-8.
QString panelSerialNumber(const Panel &panel);
// Parameter 1050 as the type's definition decodes it (raw bytes up to the first zero byte without
// one), at most RootNodeNameBytes characters.
QString reportedRootNodeName(const Panel &panel, const FixtureTemplate *type);

struct PanelClasses
{
    bool legacyCard = false;
    bool unsupported = false;
    bool incorrectFirmware = false;
    bool firmwareReload = false;

    bool operator==(const PanelClasses &other) const
    {
        return legacyCard == other.legacyCard && unsupported == other.unsupported &&
            incorrectFirmware == other.incorrectFirmware && firmwareReload == other.firmwareReload;
    }
};
PanelClasses classifyPanel(const Panel &panel);
