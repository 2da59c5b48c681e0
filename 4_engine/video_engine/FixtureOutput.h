#pragma once
// The panel processor's record of one fixture (one per fixture id): its panel type, receiver card
// and output, capability flags, size, placement on the canvas and in the adjustment image, colour
// gains, and the values last queued for its panel, so that a descriptor or a parameter write
// needs nothing from the project database. Engine thread.

#include <QtGlobal>

namespace FixtureOutputFlag {
constexpr quint16 SubDevice = 0x0001; // the template's class is 2 (pixel order list)
constexpr quint16 LowEndBoost = 0x0002; // PID 211
constexpr quint16 Umbrel = 0x0004; // PID 212
constexpr quint16 Calvio = 0x0008; // PID 215
constexpr quint16 LegacyFirmware = 0x0010; // firmware 2.x or older: takes PIDs 5, 202, 203
constexpr quint16 Quent = 0x0020; // PID 217, firmware 3.2 or newer: PIDs 217, 223
constexpr quint16 HiddenMarkers = 0x0040; // PID 712
constexpr quint16 ExtendedBitDepth = 0x0080; // PID 222
constexpr quint16 BlackOutInactive = 0x0100; // PID 226
constexpr quint16 FirmwareBefore35 = 0x0200;
constexpr quint16 InactivePeriodMarkers = 0x0400; // PID 227
constexpr quint16 Veridel = 0x0800; // PID 720
} // namespace FixtureOutputFlag

struct FixtureOutput
{
    quint32 templateKey = 0; // manufacturer x 65536 + family x 256 + product; 0: no fixture
    quint64 nodeAddress = 0;
    qint16 port = -1; // the output the fixture is configured on; -1 none
    quint8 portByte = 0; // its sub-port
    quint16 flags = 0; // FixtureOutputFlag bits
    qint32 groupId = -1;
    qint16 adjustmentX = -1; // place in the adjustment image
    qint16 adjustmentY = -1;
    quint16 width = 0xFFFF; // template pixels
    quint16 height = 0xFFFF;
    double horizontalPitch = 0.0;
    double verticalPitch = 0.0;
    qint32 canvasX = 0; // clamped to -3840..7680
    qint32 canvasY = 0; // clamped to -2160..4320
    qint32 xStepX = 0; // canvas offset of one template pixel along the panel's x axis
    qint32 xStepY = 0;
    qint32 yStepX = 0; // and along its y axis
    qint32 yStepY = 0;
    qint16 rotation = 0; // degrees
    quint16 redGain = 0; // 12-bit
    quint16 greenGain = 0;
    quint16 blueGain = 0;

    // What was last queued for the panel.
    quint16 lastLuminance = 0;
    qint16 lastWhiteX = 0;
    qint16 lastWhiteY = 0;
    quint16 lastGamma = 0;
    quint16 lastLowEndBoost = 0;
    quint8 lastUmbrel = 0;
    quint8 lastExtendedBitDepth = 0;
    quint8 lastCalvio = 0;
    quint8 lastVeridelEnable = 0;
    double lastSpectralPreference = 100.0;
    double lastSpectralBoost = 1.0;
    quint8 lastBalanceEnabled = 0;
    double lastBalance[3] = {0.0, 0.0, 0.0};

    bool hasFixture() const { return templateKey != 0; }
    bool isConfigured() const { return port >= 0; }
    // Bit (port mod 32) of a port mask, 0 without a port.
    quint32 portBit() const { return port >= 0 ? 1u << (quint32(port) % 32) : 0u; }
};
