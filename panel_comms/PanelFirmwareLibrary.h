#pragma once
// What the panel controller asks of the engine's fixture library about panel firmware: the
// versions of the firmware image it holds for a panel type. The engine's fixture library service
// implements it; tests give a table.

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/Panel.h"

class PanelFirmwareLibrary
{
public:
    virtual ~PanelFirmwareLibrary() = default;
    // The firmware and configuration versions of the image held for the key; all zero with
    // revision 0xFFFF when the library holds none.
    virtual PanelVersionInfo firmwareVersion(const FixTemplateKey &key) const = 0;
};
