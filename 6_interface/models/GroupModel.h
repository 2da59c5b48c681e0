#pragma once
// The project's groups for the group choosers: a leading "None" row (object id 0xFFFFFFFF), then
// one row per group of the group array in array order, named by groupDisplayName; later groups
// are appended, rows never move. One process-wide instance, made on first use without a parent
// and kept until the process ends. The application object drives it: reload when a project has
// opened, onGroupArrayChange for every committed change of the group array, clear when the
// project closes (the "None" row goes too). GroupProxyModel sorts it for display.
//
// Main thread only.

#include "appengine/object_models/ArchiveObjectModel.h"

#include "archive/ArrayChangeSignal.h"

class GroupModel : public ArchiveObjectModel
{
public:
    static GroupModel *instance();

    // In one model reset: "None" and a row per committed group; ids that have a row are kept.
    void reload();
    void onGroupArrayChange(const Archive::ArrayChangeSignal &signal);
    // In one model reset: no rows at all.
    void clear();

private:
    GroupModel();
};
