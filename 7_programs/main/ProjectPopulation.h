#pragma once
// Makes the freshly read (or empty) project database a complete project, inside the load's edit
// transaction: every missing singleton with its defaults, a first layer, the colour look-up table,
// the simulated spectral preview, the conversion of the objects that only old project files hold
// (the old properties record, the custom test pattern image, frame images held inline), the seam
// and module items of every panel fixture and, for a live project, the run-time state that is
// never saved. A new project then takes the new-project form's choices.
//
// All of it runs on the thread that holds the open edit transaction on the current database and
// throws only Archive::archive_exception (the caller rolls back); nothing is seen by other
// threads before the caller commits. Present objects are never replaced; only the converted old
// objects are removed.

#include "main/ProjectDatabase.h"

#include "archive/Archive.h"
#include "archive/ObjectRef.h"

#include <memory>
#include <utility>

class PlatformDefinition;
struct NewProjectData;

// Adds a default object of class T (constructed from args) at the fixed place when the committed
// database holds no T there. An object of another class at the place makes the database throw
// (the id is in use).
template<class T, class... Args> void ensureSingleton(const Archive::ObjectRef &place, Args &&...args)
{
    if (Archive::getObject(place).as<T>())
        return;
    Archive::ObjectId id = place.objectId;
    Archive::addObject(place.arrayId, id, Archive::ObjectPtr(std::make_unique<T>(std::forward<Args>(args)...)));
}

// The record is not consulted; liveProject builds the run-time state and the live-control values.
void populateProject(const DatabaseOpenParameters &record, bool liveProject, const PlatformDefinition &definition);

// The new-project form's choices, after the migration, for a new project only.
void applyNewProjectData(const NewProjectData &data, const PlatformDefinition &definition);
