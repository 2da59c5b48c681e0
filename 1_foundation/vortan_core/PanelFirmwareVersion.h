#pragma once
// The firmware version of a receiver card: a version and a 16-bit revision, shown as the version's
// short text, " r" and the revision ("1.4.2 r12"). Kept here so that the panel profile bundles
// and the item models of panels share one text form. A plain value; any thread.

#include "vortan_core/SoftwareVersion.h"

#include <QString>
#include <QtGlobal>

struct PanelFirmwareVersion
{
    SoftwareVersion version;
    quint16 revision = 0xFFFF;

    bool operator==(const PanelFirmwareVersion &other) const
    {
        return version == other.version && revision == other.revision;
    }
    bool operator!=(const PanelFirmwareVersion &other) const { return !(*this == other); }
};

inline QString firmwareVersionToString(const PanelFirmwareVersion &firmware)
{
    return firmware.version.toString(false) + QStringLiteral(" r") + QString::number(firmware.revision);
}
