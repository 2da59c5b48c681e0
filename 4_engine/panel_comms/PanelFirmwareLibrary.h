#pragma once
// What the panel controller asks of the engine's fixture library about panel firmware: the
// versions of the firmware image it holds for a panel type, and the image itself. The engine's
// fixture library service implements it; tests give a table.

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/Panel.h"

#include <QByteArray>
#include <QString>

#include <optional>

class PanelFirmwareLibrary
{
public:
    virtual ~PanelFirmwareLibrary() = default;
    // The firmware and configuration versions of the image held for the key; all zero with
    // revision 0xFFFF when the library holds none.
    virtual PanelVersionInfo firmwareVersion(const FixTemplateKey &key) const = 0;
    // The firmware image for the key and receiver card type; nothing, with the reason in *error,
    // when the library has none.
    virtual std::optional<QByteArray> firmwareImage(const FixTemplateKey &key, quint8 cardType, QString *error) const
    {
        Q_UNUSED(cardType);
        if (error)
            *error = QStringLiteral("Could not find fixture key '%1' in the fixture library.").arg(key.toString());
        return std::nullopt;
    }
};
