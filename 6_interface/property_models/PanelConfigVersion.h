#pragma once
// The panel configuration version a receiver card reports: the same record as its firmware
// version (four version bytes and a 16-bit number, 0xFFFF when none), which the panel property
// model shows under the meta type name "PanelConfigVersion". Any thread.

#include "vortan_core/PanelFirmwareVersion.h"

#include <QMetaType>

using PanelConfigVersion = PanelFirmwareVersion;

Q_DECLARE_METATYPE(PanelFirmwareVersion)
