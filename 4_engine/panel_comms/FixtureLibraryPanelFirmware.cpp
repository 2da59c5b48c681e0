#include "panel_comms/FixtureLibraryPanelFirmware.h"

#include "fixture_library/DiskFixtureLibrary.h"

#include <QObject>

PanelVersionInfo FixtureLibraryPanelFirmware::firmwareVersion(const FixTemplateKey &key) const
{
    if (!m_library)
        return PanelVersionInfo();
    const PanelImageVersion version = m_library->panelImageVersion(key);
    PanelVersionInfo info;
    info.firmware = version.packVersion;
    info.configuration = version.toolVersion;
    info.configurationRevision = version.revision;
    return info;
}

std::optional<QByteArray> FixtureLibraryPanelFirmware::firmwareImage(const FixTemplateKey &key, quint8 cardType,
                                                                     QString *error) const
{
    if (!m_library)
        return PanelFirmwareLibrary::firmwareImage(key, cardType, error);
    PanelImageHandle handle;
    if (const std::optional<QString> failed = m_library->buildPanelImage(handle, key, cardType)) {
        if (error)
            *error = *failed;
        return std::nullopt;
    }
    if (!handle.isAttached() || !handle.blob()) {
        if (error)
            *error = QObject::tr("The assembled panel image is not valid.");
        return std::nullopt;
    }
    // A shared copy: releasing the handle clears the library's bytes, not these.
    return handle.blob()->data;
}
