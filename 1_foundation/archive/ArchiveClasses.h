#pragma once
// The archive's own creatable classes in the class registry: 52 "ObjectBase", 53 "DirectoryBase"
// and 55 "ObjectTag" (an object reference). The registry's constructor calls this, so the
// entries exist whatever the program links.

namespace Archive {

class ClassRegistry;

void registerArchiveClasses(ClassRegistry &registry);

} // namespace Archive
