/*
 * Enters the value types in Qt's metatype system by name; each text must match the spelling used
 * in signal signatures, aliases such as FixturePack::Id included.
 */
#include "fixture_library/FixtureLibraryRoles.h"

#include "fixture_library/FixturePack.h"
#include "fixture_library/FixturePackOrderStreamer.h"

#include "zentavo_objects/FixtureTemplateNames.h"

#include <QMetaType>

void registerFixtureLibraryMetaTypes()
{
    qRegisterMetaType<FixTemplateKey>("FixTemplateKey");
    qRegisterMetaType<FixturePack::Id>("FixturePack::Id");
    qRegisterMetaType<FixturePackIdVec>("FixturePackIdVec");
    qRegisterMetaType<FixtureClass>("FixtureClass");
}
