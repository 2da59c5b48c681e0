#pragma once
// Which panel a connectivity or device-error notification concerns: its fixture template, its
// serial number and its MAC address (six two-digit lower-case hexadecimal bytes separated by
// colons). A plain value; any thread.

#include "zentavo_objects/FixTemplateKey.h"

#include <QString>

class InStream;
class OutStream;

struct PanelIdentity
{
    FixTemplateKey templateKey;
    QString serialNumber;
    QString macAddress;

    // "%1 (%2), %3" (translated) with the key's text form, the serial number and the MAC address,
    // each empty one shown as "???".
    QString text() const;

    bool operator==(const PanelIdentity &other) const
    {
        return templateKey == other.templateKey && serialNumber == other.serialNumber && macAddress == other.macAddress;
    }
    bool operator!=(const PanelIdentity &other) const { return !(*this == other); }
};

// The key in a block of its code (149), then the serial number and the MAC address.
OutStream &operator<<(OutStream &out, const PanelIdentity &panel);
InStream &operator>>(InStream &in, PanelIdentity &panel);
