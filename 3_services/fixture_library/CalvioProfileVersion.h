#pragma once
// The "Version" text of a panel profile's metadata: the software version, a blank, the firmware
// version and its revision ("2.1 1.4.2 r12"). Read: with one blank or none the whole text is the
// firmware text and the software version equals the firmware version; otherwise the text before
// the first blank is the software version and the rest the firmware text. A firmware text is
// split at " r": two parts give the version and the revision (16 bits, 0 when not a number), any
// other count all zero and 65535.
//
// The software version is written without blanks ("2.1.RC3" for 2.1 RC 3), so that a version
// with a suffix reads back as it was written.

#include "vortan_core/PanelFirmwareVersion.h"
#include "vortan_core/SoftwareVersion.h"

#include <QString>

namespace Calvio {

struct ProfileVersion
{
    SoftwareVersion softwareVersion;
    SoftwareVersion firmwareVersion;
    quint16 firmwareRevision = 0xFFFF;
};

ProfileVersion parseProfileVersion(const QString &text);
PanelFirmwareVersion parseFirmwareVersion(const QString &text);
QString profileVersionText(const SoftwareVersion &softwareVersion, const PanelFirmwareVersion &firmware);

} // namespace Calvio
