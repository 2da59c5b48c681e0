#pragma once
// When a project opens whose live-control template the template library does not know, the
// project's own copy of that template (embedded in its LiveControlProfile, misc/3) is added to the
// library, in memory only; nothing is written to the template folders.
//
// Library is the process-wide LiveControlLibrary or any type with its two operations:
// indexOf(name) -> QModelIndex (valid when the name is listed) and
// addTemplateName(LiveControlProfileTemplate) (adds an entry unless the name is listed). Main
// thread.

#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QModelIndex>

// Reads the committed profile; true when the library was asked to add its template. Nothing
// without a library, a project database, a profile or a template name.
template<class Library> bool listProjectLiveControlTemplate(Library *library)
{
    if (!library || !Archive::findArray(liveControlProfileRef.arrayId))
        return false;
    const Archive::ConstObjectPtr holder = Archive::getObject(liveControlProfileRef);
    const auto *profile = holder.as<LiveControlProfile>();
    if (!profile || profile->name.isEmpty())
        return false;
    if (library->indexOf(profile->name).isValid())
        return false;
    library->addTemplateName(static_cast<const LiveControlProfileTemplate &>(*profile));
    return true;
}
