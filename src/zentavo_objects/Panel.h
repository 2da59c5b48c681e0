#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/StandInObject.h"
#include "zentavo_objects/StandInValue.h"

#include <QtGlobal>

// One node discovered on the panel network (panel array, array 6).
class Panel : public StandInObject<Panel, 112>
{
public:
    // Where the processor reaches a node: an output (-1 none) and a distribution-unit index on it (0 direct).
    struct Interface : StandInValue<Interface, 173>
    {
        static constexpr const char *className = "Panel::Interface";

        qint32 output = -1;
        quint8 dorskIndex = 0;
    };

    static constexpr const char *className = "Panel";

    quint64 nodeAddress = 0;
    Interface interface;
    FixTemplateKey key;
    quint16 configurationRevision = 0xFFFF;
};
