#pragma once
// The small project with every project-wide settings object these tests edit: the live-control
// profile (a template of eight parameters: codes 0 to 7, parameters 0 to 3 on a group, 4 and 5 on
// a video input, 6 and 7 on the whole output; DMX, universe 0, start address 10, enabled) with its
// eight control values, the seam-adjustment switches, the distribution units, failover and its
// network state, IP control, stacking, the project properties and the video timing state (50 Hz).
// Main thread only.

#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/DorskConfiguration.h"
#include "zentavo_objects/FailoverNetworkState.h"
#include "zentavo_objects/FailoverProperties.h"
#include "zentavo_objects/IpControlProfile.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/MirelModeData.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/StackingProperties.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace settings_test {

// A template of count parameters with codes firstCode, firstCode + 1, ...; targets by index as in
// the project's profile (0 to 3 group, 4 and 5 video input, the rest the whole output).
inline LiveControlProfileTemplate profileTemplate(const QString &name, int count, int width = 8, quint8 firstCode = 0)
{
    LiveControlProfileTemplate result;
    result.name = name;
    for (int i = 0; i < count; ++i) {
        LiveControlDef parameter;
        parameter.code = quint8((firstCode + i) % 31);
        parameter.width = quint8(width);
        parameter.target = i < 4 ? 2 : i < 6 ? 1 : 0;
        result.addParameter(parameter);
    }
    return result;
}

inline std::unique_ptr<object_test::ProjectTestDatabase> makeSettingsProject()
{
    auto project = std::make_unique<command_test::SmallProject>();
    auto profile = std::make_unique<LiveControlProfile>(profileTemplate(QStringLiteral("eight"), 8));
    profile->protocol = 1;
    profile->setStartAddress(10);
    profile->enabled = true;
    for (int i = 0; i < 8; ++i) {
        auto value = std::make_unique<LiveControlValue>();
        value->assignFromProfile(*profile, i);
        project->add(LIVE_CONTROL_ARRAY_ID, std::move(value), Archive::ObjectId(i));
    }
    project->add(MISC_ARRAY_ID, std::move(profile), liveControlProfileRef.objectId);
    project->add(MISC_ARRAY_ID, std::make_unique<MirelModeData>(), mirelModeDataRef.objectId);
    project->add(MISC_ARRAY_ID, std::make_unique<DorskConfiguration>(), dorskConfigurationRef.objectId);
    project->add(MISC_ARRAY_ID, std::make_unique<FailoverProperties>(), failoverPropertiesRef.objectId);
    project->add(MISC_ARRAY_ID, std::make_unique<IpControlProfile>(), ipControlProfileRef.objectId);
    project->add(MISC_ARRAY_ID, std::make_unique<StackingProperties>(), stackingPropertiesRef.objectId);
    project->add(MISC_ARRAY_ID, std::make_unique<ProjectProperties>(), projectPropertiesRef.objectId);
    project->add(MISC_STATE_ARRAY_ID, std::make_unique<FailoverNetworkState>(), failoverNetworkStateRef.objectId);
    auto timing = std::make_unique<VideoTimingState>();
    timing->outputFrameRate = 50.0;
    project->add(MISC_STATE_ARRAY_ID, std::move(timing), videoTimingStateRef.objectId);
    return project;
}

// A copy of the committed object at ref (which the test knows is there).
template<class Object> Object committed(const Archive::ObjectRef &ref)
{
    const Archive::ConstObjectPtr holder = Archive::getObject(ref);
    return *holder.as<Object>();
}

// A committed edit of the object at ref, for a row's setup.
template<class Object> std::function<void()> edit(const Archive::ObjectRef &ref, std::function<void(Object &)> change)
{
    return [ref, change] { command_test::commitEdit([&] { change(*Archive::editObject(ref).as<Object>()); }); };
}

// Takes the object at ref out of the project, for the rows of a project without it.
inline std::function<void()> removed(const Archive::ObjectRef &ref)
{
    return [ref] { command_test::commitEdit([&] { Archive::removeObject(ref.arrayId, Archive::getObject(ref)); }); };
}

// The ids of the committed control values, ascending.
inline std::vector<quint32> controlValueIds()
{
    std::vector<quint32> ids;
    for (auto values = Archive::ConstArrayIterator::committed(LIVE_CONTROL_ARRAY_ID); values.next();)
        ids.push_back(values.id());
    return ids;
}

} // namespace settings_test
