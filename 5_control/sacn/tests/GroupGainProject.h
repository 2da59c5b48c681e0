#pragma once
// A project for the live-control engine on a DMX transport: a profile of group red gains (0 to
// 100), parameter i on channel i driving group i of one universe, the state objects the engine
// writes and one LiveControlValue per parameter. For the transports' tests and benchmarks.

#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlState.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <memory>
#include <vector>

namespace group_gain {

// The array of the LiveControlValue objects, for the database.
inline std::vector<Archive::ArrayDefinition> arrays()
{
    return {{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512}};
}

inline void addProject(object_test::ProjectTestDatabase &db, uint32_t protocol, uint16_t universe, int count)
{
    auto profile = std::make_unique<LiveControlProfile>();
    LiveControlProfileTemplate layout;
    for (int i = 0; i < count; ++i) {
        LiveControlDef parameter;
        parameter.code = 17;
        parameter.target = 2;
        parameter.minimum = 0;
        parameter.maximum = 100;
        layout.addParameter(parameter);
    }
    profile->setTemplate(layout);
    for (int i = 0; i < count; ++i)
        profile->setChannelGroups({i}, quint32(i));
    profile->protocol = protocol;
    profile->universe = universe;
    profile->enabled = true;
    db.add(MISC_ARRAY_ID, std::move(profile), liveControlProfileRef.objectId);
    db.add(MISC_STATE_ARRAY_ID, std::make_unique<LiveControlState>(), liveControlStateRef.objectId);
    db.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), videoModeStateRef.objectId);
    db.add(PRESET_ARRAY_ID, std::make_unique<EditPreset>(), editPresetRef.objectId);
    for (int i = 0; i < count; ++i)
        db.add(LIVE_CONTROL_ARRAY_ID, std::make_unique<LiveControlValue>(), Archive::ObjectId(i));
}

} // namespace group_gain
