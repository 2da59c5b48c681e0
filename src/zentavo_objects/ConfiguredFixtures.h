#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/Panel.h"
#include "zentavo_objects/StandInObject.h"
#include "zentavo_objects/StandInValue.h"

#include <QtGlobal>

#include <map>

// Which fixture is configured on which discovered panel (misc_state array 9, object 1).
class ConfiguredFixtures : public StandInObject<ConfiguredFixtures, 122>
{
public:
    // Which panel one fixture is configured on, and how fast that panel may run.
    struct Entry : StandInValue<Entry, 179>
    {
        static constexpr const char *className = "ConfiguredFixtures::Entry";

        qint32 fixtureClass = -1;
        quint32 panelId = 0xFFFFFFFF;
        Panel::Interface interface;
        double maxFrameRate = 0.0;
    };

    static constexpr const char *className = "ConfiguredFixtures";

    std::map<quint32, Entry> fixtures;
    std::map<quint32, Entry> secondaryFixtures;
};
