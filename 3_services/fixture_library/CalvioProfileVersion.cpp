/*
 * Takes the version text of a profile apart by its blanks and the " r" before the revision, and
 * puts it together again.
 */
#include "fixture_library/CalvioProfileVersion.h"

#include <QStringList>

namespace Calvio {

PanelFirmwareVersion parseFirmwareVersion(const QString &text)
{
    // "1.4.2 r12" gives "1.4.2" and "12". "1.4.2" alone gives one part and "1 r2 r3" three, and
    // both end in the unset firmware below.
    const QStringList parts = text.split(QStringLiteral(" r"), Qt::KeepEmptyParts, Qt::CaseSensitive);
    PanelFirmwareVersion firmware;
    if (parts.size() != 2) {
        firmware.version = SoftwareVersion();
        firmware.revision = 0xFFFF;
        return firmware;
    }
    firmware.version = SoftwareVersion::fromString(parts.at(0));
    firmware.revision = quint16(parts.at(1).toUInt(nullptr, 10));
    return firmware;
}

ProfileVersion parseProfileVersion(const QString &text)
{
    const int first = text.indexOf(QLatin1Char(' '));
    const int last = text.lastIndexOf(QLatin1Char(' '));
    ProfileVersion version;
    PanelFirmwareVersion firmware;
    // Also true without a blank, when both are -1. "1.4.2 r12" has its only blank at 5. "2.1 1.4.2
    // r12" has blanks at 3 and 9, so left(3) is "2.1" and mid(4) is "1.4.2 r12".
    if (first == last) {
        firmware = parseFirmwareVersion(text);
        version.softwareVersion = firmware.version;
    } else {
        version.softwareVersion = SoftwareVersion::fromString(text.left(first));
        firmware = parseFirmwareVersion(text.mid(first + 1));
    }
    version.firmwareVersion = firmware.version;
    version.firmwareRevision = firmware.revision;
    return version;
}

QString profileVersionText(const SoftwareVersion &softwareVersion, const PanelFirmwareVersion &firmware)
{
    // Written with blanks, "2.1 RC 3 1.4.2 r12" would be cut after "2.1" when read, and "RC 3"
    // would land in the firmware text.
    return formatSoftwareVersion(softwareVersion, QStringLiteral("M.m<.p><.B>")) + QLatin1Char(' ') +
        firmwareVersionToString(firmware);
}

} // namespace Calvio
