#pragma once
// The undoable removal of a set of fixtures with everything that hangs on them: their places in
// their groups and layers, the links that feed them from fixtures that stay, their seam items,
// their own gains in every preset, their reported errors, and the groups they leave empty (with
// those groups' live-control assignments, preset entries and hidden-marker settings) and the
// templates they leave unused. A command keeps one snapshot: remove fills it, restore puts
// everything back under the same ids and empties it, so the two can alternate any number of
// times.
//
// Both run inside the calling command's edit transaction; database failures propagate to it and
// its transaction is rolled back. What they record is adopted, and the live-control tracker is
// changed, only once the command step has committed (StepCommitActions): a step that fails leaves
// the snapshot and the tracker as they were. Main thread.

#include "command_helpers/GroupPresetEntries.h"
#include "command_helpers/HiddenMarkerGroupSettings.h"
#include "command_helpers/ProjectTemplates.h"

#include "zentavo_objects/ColourGains.h"

#include "archive/ObjectHandle.h"
#include "os/util/Bitvector.h"

#include <QtGlobal>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class LiveControlProfile;

// The fixture and link index that feed a fixture; {0xFFFFFFFF, 0xFF} when none.
using UpstreamLink = std::pair<quint32, quint8>;
using UpstreamLinkLookup = std::function<UpstreamLink(quint32 fixtureId)>;
// The application installs its fixture topology's upstreamLink (the committed wiring); without
// one the links of the committed fixtures are searched. An empty function returns to that.
void setUpstreamLinkLookup(UpstreamLinkLookup lookup);

// A removed group with the live-control parameters (profile indexes, ascending) it had.
struct RemovedGroup
{
    Archive::ConstObjectPtr group;
    std::vector<quint32> parameterIndexes;
};
using RemovedGroups = std::vector<RemovedGroup>;

// Preset id -> fixture id -> the fixture's own gains in that preset.
using FixtureGainsMap = std::map<quint32, std::map<quint32, ColourGains>>;

class FixtureSetSnapshot
{
public:
    struct CutLink
    {
        quint32 upstreamId = 0xFFFFFFFF;
        quint8 linkIndex = 0xFF;
    };

    // Removes the fixtures of the set (an empty set changes nothing) into an empty snapshot.
    static void remove(const Bitvector &fixtureIds, FixtureSetSnapshot &snapshot);
    // Undoes the last remove into the snapshot, then empties it.
    static void restore(FixtureSetSnapshot &snapshot);

    bool isEmpty() const;

    // In removal order, with their ids.
    std::vector<Archive::ConstObjectPtr> removedFixtures;
    std::vector<Archive::ConstObjectPtr> removedSeamItems;
    // Removed fixture id -> the link of a fixture that stays which fed it.
    std::map<quint32, CutLink> cutLinks;
    FixtureGainsMap fixtureGains;
    RemovedGroups removedGroups;
    GroupPresetEntries groupPresetEntries;
    HiddenMarkerOverrideChange hiddenMarkerSettings;
    RemovedTemplates removedTemplates;
};

// Removes the committed groups (ascending), detaching them from live control; the tracker loses
// their entries once the step commits.
RemovedGroups removeGroups(const Bitvector &groupIds);
// Puts them back with their live-control assignments (the tracker gets their operations back once
// the step commits) and empties the list.
void restoreGroups(RemovedGroups &removed);
// The profile parameters assigned to the group (ascending), which are then assigned to none.
std::vector<quint32> detachGroupFromLiveControl(quint32 groupId);
// Assigns the parameters to the group in the profile and in their LiveControlValue objects.
void setLiveControlGroup(LiveControlProfile &profile, const std::vector<quint32> &indexes, quint32 groupId);

// Takes the fixtures' own gains out of every colour preset.
FixtureGainsMap snapshotFixtureGains(const Bitvector &fixtureIds);
void restoreFixtureGains(const FixtureGainsMap &gains);
