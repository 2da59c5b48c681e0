/*
 * Streams one unit's settings as a type block whose five fields carry no names, so the reader and
 * the writer must keep the same order.
 */
#include "zentavo_objects/DorskProperties.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

void readDorskProperties(InStream &in, DorskProperties &properties)
{
    properties = DorskProperties();
    in.beginType(DorskProperties::staticTypeId());
    in >> properties.name >> properties.screenBrightness >> properties.showIdTimeout >> properties.blackoutTimeout >>
        properties.linkLedBlackout;
    in.endType(DorskProperties::staticTypeId());
}

void writeDorskProperties(OutStream &out, const DorskProperties &properties)
{
    out.beginType(DorskProperties::staticTypeId(), true);
    // MinimumPropertiesBytes in DorskConfiguration.cpp counts these same fields, so a changed
    // layout must be matched there.
    out << properties.name << properties.screenBrightness << properties.showIdTimeout << properties.blackoutTimeout
        << properties.linkLedBlackout;
    out.endType(DorskProperties::staticTypeId());
}
