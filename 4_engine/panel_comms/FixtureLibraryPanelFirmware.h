#pragma once
// The panel firmware of the unit's fixture library, as the panel controller asks for it: the
// version of the image the library's packs give a panel type, and the image built for a receiver
// card type. The library is not owned and must outlive this object; a null library holds no
// firmware. Main thread only, like the library.

#include "panel_comms/PanelFirmwareLibrary.h"

class DiskFixtureLibrary;

class FixtureLibraryPanelFirmware : public PanelFirmwareLibrary
{
public:
    explicit FixtureLibraryPanelFirmware(DiskFixtureLibrary *library) : m_library(library) { }

    // The pack's firmware version, the panel type's tool version as the configuration version
    // and its revision; zero versions with revision 0xFFFF when the library holds no image.
    PanelVersionInfo firmwareVersion(const FixTemplateKey &key) const override;
    // The image's bytes; the library's error text otherwise. The library keeps an image's bytes
    // only while a handle on them lives, so each call builds the image again; the caller's copy
    // keeps the bytes alive while it delivers them.
    std::optional<QByteArray> firmwareImage(const FixTemplateKey &key, quint8 cardType, QString *error) const override;

private:
    DiskFixtureLibrary *m_library;
};
