/*
 * Turns project events into calls on the controller it holds. Opening or closing a project, and
 * changes to its profile or stacking settings, start, stop or reconfigure servers; the watchers
 * for other data publish an endpoint, pass the change on with sendStackingChanges, or do both. The
 * online and error counts are computed on demand behind validity flags. The same count methods
 * serve the controller's device counter and the watchers, which compare the old number with the
 * new one to decide whether to publish.
 */
#include "remote_api/controller/LocalRemoteIoController.h"

#include "remote_api/controller/EndPointRegistry.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ConstArrayIterator.h"
#include "fixture_library/FixtureLibrary.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/IpControlProfile.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/StackingProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

using namespace RemoteApi;

namespace {

constexpr EndPointId AssociatedCountId = 2;
constexpr EndPointId FadeTimeId = 4;
constexpr EndPointId ErrorCountId = 111;
constexpr EndPointId OnlineCountId = 230;

// Counts the committed panels that have a template in the library and pass the test.
template<typename Counts> quint32 countPanels(const Counts &counts)
{
    // Without a library no panel can have a template, so the answer is 0.
    const FixtureLibrary *library = FixtureLibrary::instance();
    if (!library)
        return 0;
    quint32 count = 0;
    try {
        Archive::ConstArrayIterator panels = Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID);
        while (panels.next()) {
            // An array entry of another type gives null here and is passed over.
            const auto *panel = dynamic_cast<const Panel *>(panels.object().get());
            if (!panel)
                continue;
            const FixtureTemplate *fixtureTemplate = library->findFixtureTemplate(panel->key);
            if (fixtureTemplate && counts(*panel, *fixtureTemplate))
                ++count;
        }
    } catch (const Archive::archive_exception &error) {
        // The exception stops here: the walk ends and the number reached so far is returned, so
        // callers need no handling of their own.
        logMessage(LogPriorities::Warning, "Remote control: cannot count the panels: %s", error.what());
    }
    return count;
}

} // namespace

// The controller member is declared before ipControlServerKinds and is therefore built first,
// which is why it gets the parameter and not the member.
LocalRemoteIoController::LocalRemoteIoController(const std::set<int> &kinds,
                                                 const RemoteIoController::Services &services)
    : controller(kinds, services), ipControlServerKinds(kinds)
{
    initialiseRegistry();
    // The callback keeps this. That holds because the class cannot be copied and the controller,
    // as a member, does not outlive it.
    controller.setDeviceCounter([this] {
        return RemoteIoController::DeviceCounts{associatedDeviceCount(), onlineDeviceCount(), errorDeviceCount()};
    });
}

void LocalRemoteIoController::createServers()
{
    for (const int kind : ipControlServerKinds) {
        // The range check must come before the narrowing cast: 256 would otherwise turn into 0,
        // the local console. The largest kind let through is 254.
        if (kind >= 0 && kind < ServerKind::None)
            controller.createServer(quint8(kind));
    }
}

void LocalRemoteIoController::removeAllServers()
{
    // None stands for all servers here, not for a server of that kind.
    controller.removeServer(ServerKind::None);
}

void LocalRemoteIoController::setProcessorName(const QString &name)
{
    controller.setProcessorName(name);
}

// Clears only the flags and leaves the old numbers in place. The associated count has no flag
// because it is read afresh at every call.
void LocalRemoteIoController::invalidateCounts()
{
    onlineCountValid = false;
    errorCountValid = false;
}

void LocalRemoteIoController::onProjectOpened()
{
    // The counts of the project before are not this one's.
    invalidateCounts();
    if (const auto profile = Archive::getObject(ipControlProfileRef).shareAs<IpControlProfile>())
        applyIpControlProfile(*profile);
    if (const auto stacking = Archive::getObject(stackingPropertiesRef).shareAs<StackingProperties>())
        applyStackingProperties(*stacking);
    // With the flags just cleared, this publishes both counts even if the new project has the same
    // numbers. The associated count below is published only when it differs from the last one
    // read.
    onPanelsChanged();
    onConfiguredFixturesChanged();
}

// The servers are stopped but not removed, so the next project's profile can start them again. The
// counts are only marked stale; nothing is published until something asks for them or the panels
// change.
void LocalRemoteIoController::onProjectClosed()
{
    for (const int kind : ipControlServerKinds) {
        if (kind >= 0 && kind < ServerKind::None)
            controller.stopServer(quint8(kind));
    }
    controller.removeStacking();
    invalidateCounts();
}

void LocalRemoteIoController::applyIpControlProfile(const IpControlProfile &profile)
{
    const bool enabled = profile.enabled;
    for (const int kind : ipControlServerKinds) {
        if (kind < 0 || kind >= ServerKind::None)
            continue;
        // A server that failed to start is not running and is tried again on the next change.
        if (enabled)
            controller.startServer(quint8(kind));
        else
            controller.stopServer(quint8(kind));
    }
}

void LocalRemoteIoController::onIpControlProfileChanged(const Archive::ObjectChangeSignal &change)
{
    // If the new object is missing or is not a profile, the servers stay as they are; the stacking
    // side is told in either case.
    if (const auto profile = change.newObject.shareAs<IpControlProfile>())
        applyIpControlProfile(*profile);
    controller.sendStackingChanges();
}

void LocalRemoteIoController::applyStackingProperties(const StackingProperties &properties)
{
    // Every mode other than Disabled takes the second branch, so a mode added later would be
    // applied as active.
    if (properties.mode == StackingMode::Disabled)
        controller.removeStacking();
    else
        controller.applyStacking(properties);
}

void LocalRemoteIoController::onStackingPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    // Without new settings nothing is changed, and stacking goes on as last applied.
    const auto newProperties = change.newObject.shareAs<StackingProperties>();
    if (!newProperties)
        return;
    const auto oldProperties = change.oldObject.shareAs<StackingProperties>();
    // Only a different mode or stacking id applies the settings again. When just the enabled
    // groups differ, this step is skipped and setStackGroups alone runs; with no old object both
    // run.
    if (!oldProperties || oldProperties->mode != newProperties->mode ||
        oldProperties->stackingId != newProperties->stackingId)
        applyStackingProperties(*newProperties);
    if (!oldProperties || oldProperties->enabledGroups != newProperties->enabledGroups)
        controller.setStackGroups(newProperties->enabledGroups);
}

quint32 LocalRemoteIoController::onlineDeviceCount()
{
    if (!onlineCountValid) {
        onlineCount = countPanels([](const Panel &, const FixtureTemplate &fixtureTemplate) {
            return fixtureTemplate.fixtureClass != FixtureClass::RootNode &&
                fixtureTemplate.fixtureClass != FixtureClass::DistributionUnit;
        });
        // Set after counting, so the walk over the panels is not repeated until invalidateCounts
        // clears the flag.
        onlineCountValid = true;
    }
    return onlineCount;
}

quint32 LocalRemoteIoController::errorDeviceCount()
{
    if (!errorCountValid) {
        // The class is not tested here, so root nodes and distribution units count too. Ten
        // fixtures and one distribution unit, all reporting errors, give 11 errors beside 10
        // online.
        errorCount = countPanels(
            [](const Panel &panel, const FixtureTemplate &) { return panel.hasErrorOfSeverity(SeverityLevel::Error); });
        errorCountValid = true;
    }
    return errorCount;
}

quint32 LocalRemoteIoController::associatedDeviceCount()
{
    const auto fixtures = Archive::getObject(configuredFixturesRef).shareAs<ConfiguredFixtures>();
    // Besides being returned, the number is kept as the one onConfiguredFixturesChanged compares
    // with next time.
    associatedCount = fixtures ? fixtures->displayFixtureCount() : 0;
    return associatedCount;
}

void LocalRemoteIoController::onPanelsChanged()
{
    // The old numbers and flags are saved before the counts are recomputed, as both are
    // overwritten. With 12 online before and 11 now the change is published; with 12 again it is
    // not. A count that was not valid has nothing reliable to compare with, so it is published in
    // any case.
    const bool onlineWasValid = onlineCountValid;
    const quint32 onlineBefore = onlineCount;
    const bool errorWasValid = errorCountValid;
    const quint32 errorBefore = errorCount;
    invalidateCounts();
    const quint32 online = onlineDeviceCount();
    if (!onlineWasValid || online != onlineBefore)
        controller.publishChange(OnlineCountId);
    const quint32 errors = errorDeviceCount();
    if (!errorWasValid || errors != errorBefore)
        controller.publishChange(ErrorCountId);
}

void LocalRemoteIoController::onConfiguredFixturesChanged()
{
    // Copied first because associatedDeviceCount overwrites the member. The member starts at 0, so
    // a first project without fixtures publishes nothing.
    const quint32 previous = associatedCount;
    if (associatedDeviceCount() != previous)
        controller.publishChange(AssociatedCountId);
}

void LocalRemoteIoController::onProjectPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    const auto oldProperties = change.oldObject.shareAs<ProjectProperties>();
    const auto newProperties = change.newObject.shareAs<ProjectProperties>();
    // Removing the properties publishes no fade time; a first set of properties does.
    if (newProperties && (!oldProperties || oldProperties->blackoutFadeTime != newProperties->blackoutFadeTime))
        controller.publishChange(FadeTimeId);
    // Sent for a change of any project property, not only of the fade time.
    controller.sendStackingChanges();
}

// This watcher and the five after it do not say what changed; they only prompt the controller to
// send.
void LocalRemoteIoController::onFixtureTemplatesChanged()
{
    controller.sendStackingChanges();
}

void LocalRemoteIoController::onSpectrelStateChanged()
{
    controller.sendStackingChanges();
}

void LocalRemoteIoController::onEditPresetChanged()
{
    controller.sendStackingChanges();
}

void LocalRemoteIoController::onMirelModeDataChanged()
{
    controller.sendStackingChanges();
}

void LocalRemoteIoController::onVideoModeStateChanged()
{
    controller.sendStackingChanges();
}

void LocalRemoteIoController::onVideoPropertiesChanged()
{
    controller.sendStackingChanges();
}
