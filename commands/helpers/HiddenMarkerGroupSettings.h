#pragma once
// The per-group entries of the hidden-marker settings, taken out when groups are removed and put
// back when they return. The video properties do not hold per-group entries yet; until they do,
// the entries live in a process-wide table (groupSettings), changed only after the calling
// command step committed (StepCommitActions), like other state outside the project. Main thread.

#include "zentavo_objects/HiddenMarkerParameters.h"

#include "os/util/Bitvector.h"

#include <QtGlobal>

#include <map>

namespace HiddenMarker {

// What takeGroupSettings took: the groups asked for and the entries that existed.
struct GroupSettingsRecord
{
    Bitvector groups;
    std::map<quint32, HiddenMarkerParameters> entries;
};

// The per-group entries by group id.
std::map<quint32, HiddenMarkerParameters> &groupSettings();

// Inside a command step: records the groups' entries; they leave the table once the step commits.
GroupSettingsRecord takeGroupSettings(const Bitvector &groupIds);
// Inside a command step: the record's entries return once the step commits. The record is emptied.
void restoreGroupSettings(GroupSettingsRecord &record);

} // namespace HiddenMarker
