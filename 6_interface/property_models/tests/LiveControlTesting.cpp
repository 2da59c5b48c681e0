/*
 * Builds the fixtures the live-control model tests share. The objects go into a project database
 * under the well-known ids their references name, with settings and states in separate arrays. The
 * library helpers share one temporary folder, created on first use, and load the library there
 * before handing out a reference to it.
 */
#include "property_models/tests/LiveControlTesting.h"

#include "live_control_templates/LiveControlLibrary.h"
#include "zentavo_objects/IpControlProfile.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlState.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/StackingCommunicationState.h"
#include "zentavo_objects/StackingMemberState.h"
#include "zentavo_objects/StackingProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QTemporaryDir>

namespace live_control_test {

void addLiveControlObjects(object_test::ProjectTestDatabase &project)
{
    project.add(MISC_ARRAY_ID, std::make_unique<LiveControlProfile>(), liveControlProfileRef.objectId);
    project.add(MISC_ARRAY_ID, std::make_unique<IpControlProfile>(), ipControlProfileRef.objectId);
    project.add(MISC_ARRAY_ID, std::make_unique<StackingProperties>(), stackingPropertiesRef.objectId);
    project.add(MISC_ARRAY_ID, std::make_unique<ProjectProperties>(), projectPropertiesRef.objectId);
    project.add(MISC_STATE_ARRAY_ID, std::make_unique<LiveControlState>(), liveControlStateRef.objectId);
    project.add(MISC_STATE_ARRAY_ID, std::make_unique<StackingMemberState>(), stackingMemberStateRef.objectId);
    project.add(MISC_STATE_ARRAY_ID, std::make_unique<StackingCommunicationState>(),
                stackingCommunicationStateRef.objectId);
}

// Each 8-bit parameter takes one channel and each 16-bit one two, so 3 x 1 + 2 x 2 gives the
// seven.
LiveControlProfileTemplate sevenChannelTemplate()
{
    LiveControlProfileTemplate profileTemplate;
    profileTemplate.name = QStringLiteral("Seven");
    for (quint8 width : {8, 8, 8, 16, 16}) {
        LiveControlDef parameter;
        // Taken before the parameter is added, so the codes run from 0 to 4 in order.
        parameter.code = quint8(profileTemplate.parameterCount());
        parameter.width = width;
        profileTemplate.addParameter(parameter);
    }
    profileTemplate.channelCount();
    return profileTemplate;
}

namespace {

QTemporaryDir &root()
{
    // A function-local static keeps the folder until the process exits, when QTemporaryDir removes
    // it.
    static QTemporaryDir folder;
    return folder;
}

} // namespace

QString libraryFolder()
{
    return root().path() + QStringLiteral("/live_controls");
}

LiveControlLibrary &library()
{
    // Must come before instance(), whose result is dereferenced unchecked.
    LiveControlLibrary::load(QString(), libraryFolder());
    return *LiveControlLibrary::instance();
}

LiveControlLibrary &libraryWith(const LiveControlProfileTemplate &profileTemplate)
{
    LiveControlLibrary &loaded = library();
    loaded.addTemplateName(profileTemplate);
    return loaded;
}

} // namespace live_control_test
