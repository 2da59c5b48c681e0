#pragma once
// The wall of the canvas benchmarks: 2,200 fixtures of one template in rows of 40, each turned a
// quarter turn more than the one before, in 200 groups (fixture f in group f % 200) that the edit
// preset places and turns. A caller's edit gives each fixture more properties.

#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace grouped_wall {

constexpr quint32 Fixtures = 2200;
constexpr quint32 Groups = 200;

inline void addGroupedFixtures(object_test::ProjectTestDatabase &database, quint32 templateId,
                               const std::function<void(quint32 index, Fixture &fixture)> &edit = {})
{
    auto preset = std::make_unique<EditPreset>();
    preset->positionPreset = std::make_unique<PositionPreset>();
    for (quint32 g = 0; g < Groups; ++g)
        preset->positionPreset->addGroupPlacement(g, QPointF(g * 3, g * 2), QPointF(g * 64, 0), g % 7 * 5.0);
    database.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
    std::vector<std::set<quint32>> members(Groups);
    for (quint32 f = 0; f < Fixtures; ++f) {
        auto fixture = std::make_unique<Fixture>(templateId);
        fixture->position = QPointF(f % 40 * 64, f / 40 * 32);
        fixture->rotation = f % 4 * 90.0;
        fixture->groupId = f % Groups;
        if (edit)
            edit(f, *fixture);
        members[f % Groups].insert(database.add(FIXTURE_ARRAY_ID, std::move(fixture), f));
    }
    for (quint32 g = 0; g < Groups; ++g) {
        auto group = std::make_unique<Group>();
        group->fixtures = members[g];
        database.add(GROUP_ARRAY_ID, std::move(group), g);
    }
}

} // namespace grouped_wall
