#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/NameSet.h"
#include "zentavo_objects/StandInValue.h"

#include <QString>
#include <QtGlobal>

// One operating mode of a panel type.
struct OperatingModeEntry : StandInValue<OperatingModeEntry, 267>
{
    static constexpr const char *className = "OperatingModeEntry";

    static NameSet defaultNames()
    {
        NameSet names;
        names.names.fill(QStringLiteral("New Operating Mode"));
        return names;
    }

    quint8 id = 0xFF;
    NameSet names = defaultNames();
    QString description;
};
