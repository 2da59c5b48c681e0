#pragma once
// The committed object at a reference, or an empty handle when the project has none there (a
// model re-reading its objects must not fail on a project that lacks one).

#include "archive/Archive.h"

namespace PropertyModels {

inline Archive::ConstObjectPtr committedObject(const Archive::ObjectRef &ref)
{
    try {
        return Archive::getObject(ref);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

} // namespace PropertyModels
