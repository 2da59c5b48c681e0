#pragma once
// The profile folder of the processing unit and the Calvio::CachedProfile objects of the current
// database (array "calvio_profiles") kept in step with it: the bundle files in the folder are the
// lasting record, the objects are rebuilt from them. Every operation reports failure only through
// its result. Each opens its own edit transaction on the calling thread, so none may be called
// while that thread has one open (it then fails).
//
// Also defined here: Calvio::CachedProfile::create and loadFromFile (zentavo_objects/CachedProfile.h).

#include "zentavo_objects/CachedProfile.h"

#include "archive/ObjectHandle.h"

#include <QByteArray>
#include <QString>

namespace Calvio {

// Adds an object for every regular, visible file directly in the folder that loads as a bundle.
// A database failure adds none.
void loadCachedProfiles(const QString &folder);
// Stores the bytes as a new "profile-XXXXXX.kvp" in the folder and adds its object; on any
// failure no file stays and the result is empty.
Archive::ObjectPtr addCachedProfile(const QString &folder, const QByteArray &bundle);
// Deletes the profile's file, then its object; false (the object stays) when the id names no
// profile or the file cannot be deleted.
bool removeCachedProfile(Archive::ObjectId id);
// The curves of the profile's bundle file; empty when it does not load.
QByteArray readProfileCurves(const CachedProfile &profile);

} // namespace Calvio
