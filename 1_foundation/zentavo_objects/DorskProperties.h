#pragma once
// The user settings of one distribution unit: its name, screen brightness, the show-ID and
// blackout timeouts and whether its link LEDs black out with the screen. The three numbers are
// stored as the commands give them. On a stream it is a type block of its code (174).

#include <QString>
#include <QtGlobal>

#include <cstdint>

class InStream;
class OutStream;

struct DorskProperties
{
    static constexpr uint32_t staticTypeId() { return 174; }
    uint32_t typeId() const { return staticTypeId(); }

    QString name;
    quint8 screenBrightness = 100;
    quint8 showIdTimeout = 1;
    quint8 blackoutTimeout = 0;
    bool linkLedBlackout = false;

    bool operator==(const DorskProperties &other) const
    {
        return name == other.name && screenBrightness == other.screenBrightness &&
            showIdTimeout == other.showIdTimeout && blackoutTimeout == other.blackoutTimeout &&
            linkLedBlackout == other.linkLedBlackout;
    }
    bool operator!=(const DorskProperties &other) const { return !(*this == other); }
};

// The block with its fields; the reader starts from the defaults.
void readDorskProperties(InStream &in, DorskProperties &properties);
void writeDorskProperties(OutStream &out, const DorskProperties &properties);
