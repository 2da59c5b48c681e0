/*
 * Copies what the library needs from a pack into a header that no longer depends on the pack
 * object.
 */
#include "fixture_library/internals/FixturePackHeader.h"

FixturePackHeader::FixturePackHeader(const FixturePack &pack, FixturePack::BundleFormat format)
    : id(pack.id),
      name(pack.name),
      releaseType(pack.type),
      bundleFormat(quint8(format)),
      bundleFileName(pack.bundleFileName(false, format == FixturePack::CompressedBundle)),
      builtIn(pack.builtIn),
      firmwareVersion(pack.id.softwareVersion()),
      creationOrganisation(pack.organisation),
      author(pack.author),
      creationDate(pack.creationDate.toString(Qt::ISODate)),
      creationNote(pack.creationNote)
{
    // Only the keys are kept; the fixture entries themselves stay with the pack.
    for (const auto &entry : pack.fixtures)
        fixtures.insert(entry.first);
}
