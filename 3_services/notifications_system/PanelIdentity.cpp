/*
 * Turns a panel's identity into one display line and into its archive form, where only the
 * template key sits in a typed block.
 */
#include "notifications_system/PanelIdentity.h"

#include "notifications_system/AbstractNotificationEventPayload.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <QObject>

QString PanelIdentity::text() const
{
    // One arg call with three texts fills the markers in a single pass, so a serial number
    // containing "%3" is not itself replaced.
    return QObject::tr("%1 (%2), %3")
        .arg(notificationValueOrUnknown(templateKey.toString()), notificationValueOrUnknown(serialNumber),
             notificationValueOrUnknown(macAddress));
}

OutStream &operator<<(OutStream &out, const PanelIdentity &panel)
{
    out.beginType(FixTemplateKey::staticTypeId(), true);
    out << panel.templateKey;
    out.endType(FixTemplateKey::staticTypeId());
    return out << panel.serialNumber << panel.macAddress;
}

InStream &operator>>(InStream &in, PanelIdentity &panel)
{
    // Opens and closes the same block type as the writer.
    in.beginType(FixTemplateKey::staticTypeId());
    in >> panel.templateKey;
    in.endType(FixTemplateKey::staticTypeId());
    return in >> panel.serialNumber >> panel.macAddress;
}
