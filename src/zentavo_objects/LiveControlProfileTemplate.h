#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/LiveControlDef.h"
#include "zentavo_objects/StandInValue.h"

#include <QString>
#include <QtGlobal>

#include <vector>

// A live-control profile template: its name and parameter definitions in channel order.
struct LiveControlProfileTemplate : StandInValue<LiveControlProfileTemplate, 120>
{
    static constexpr const char *className = "LiveControlProfileTemplate";

    QString name;
    std::vector<LiveControlDef> parameters;
    qint32 channelCountCache = -1;
};
