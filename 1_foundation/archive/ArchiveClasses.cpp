/*
 * Enters the archive's own classes in a registry, ObjectBase as an object class and the other two
 * as value classes; ObjectRef goes under the name "ObjectTag".
 */
#include "archive/ArchiveClasses.h"

#include "archive/ClassRegistry.h"
#include "archive/DirectoryBase.h"
#include "archive/ObjectBase.h"
#include "archive/ObjectRef.h"

namespace Archive {

void registerArchiveClasses(ClassRegistry &registry)
{
    registry.registerObjectClass<ObjectBase>(TypeCode::ObjectBase, QStringLiteral("ObjectBase"));
    registry.registerValueClass<DirectoryBase>(TypeCode::DirectoryBase, QStringLiteral("DirectoryBase"));
    registry.registerValueClass<ObjectRef>(TypeCode::ObjectTag, QStringLiteral("ObjectTag"));
}

} // namespace Archive
