#pragma once
// Takes the entries of removed groups out of every preset and puts them back: the colour
// parameter, gain and Veridel overrides of the groups' colour presets and their placements in the
// position presets. The group usage tracker follows: the removed groups' slot uses and the presets
// it lists as placing them are released, and exactly those come back. A preset other than the edit preset whose
// position preset is left empty loses it; a preset left with no content at all is removed from the project together
// with its number in the preset directory, and comes back under the same id and number.
//
// Both run inside the calling thread's open edit transaction of the current project; database
// failures (Archive::archive_exception) propagate to the command, whose transaction is rolled
// back. A preset that mentions none of the groups is not edited. Main thread.

#include "zentavo_objects/ColourGains.h"
#include "zentavo_objects/ColourParameters.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/VeridelParameters.h"

#include "archive/ObjectHandle.h"
#include "os/util/Bitvector.h"

#include <QtGlobal>

#include <limits>
#include <map>
#include <set>

// What one preset lost.
struct GroupPresetRecord
{
    // The directory number under which the preset was removed; +infinity when it was not.
    double userNumber = std::numeric_limits<double>::infinity();
    // The removed preset with its ids; empty when it was not removed.
    Archive::ConstObjectPtr removedPreset;
    // By group id.
    std::map<quint32, GroupPlacement> placements;
    std::map<quint32, ColourParameters> colourParameters;
    std::map<quint32, ColourGains> gains;
    std::map<quint32, VeridelParameters> veridel;
    // What the group usage tracker released for this preset, and takes back on restore: the
    // groups whose colour-override slot use it counted, and those it listed as placed by it.
    std::set<quint32> trackedOverrides;
    std::set<quint32> trackedPlacements;
};

// By preset id.
using GroupPresetEntries = std::map<quint32, GroupPresetRecord>;

// Walks the presets in id order (as the transaction sees them) and takes out the groups' entries.
GroupPresetEntries removeGroupPresetEntries(const Bitvector &groupIds);
// Puts everything back in preset id order, a removed preset first. The directory's restore fails
// with code 29 when the number was taken meanwhile.
void restoreGroupPresetEntries(const GroupPresetEntries &entries);
