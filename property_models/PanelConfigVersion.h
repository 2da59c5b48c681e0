#pragma once
// The panel configuration version a receiver card reports: its four version bytes and the 16-bit
// configuration number (0xFFFF when none), as the panel property model shows it. Registered as
// the meta type "PanelConfigVersion". Any thread.

#include "vortan_core/SoftwareVersion.h"

#include <QMetaType>
#include <QtGlobal>

struct PanelConfigVersion
{
    SoftwareVersion version;
    quint16 number = 0xFFFF;

    bool operator==(const PanelConfigVersion &other) const
    {
        return version == other.version && number == other.number;
    }
    bool operator!=(const PanelConfigVersion &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(PanelConfigVersion)
