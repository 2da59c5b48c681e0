/*
 * Streams a layer's name, visibility, index and member ids; the reader stops early where an older
 * layout ends, while the writer knows only the full one.
 */
#include "zentavo_objects/Layer.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

void Layer::read(InStream &in)
{
    readBaseBlock(in);
    if (in.version() < FirstVersionWithFields) {
        // The first projects had one layer and stored nothing of it.
        name = QStringLiteral("Layer One");
        visible = true;
        index = 0;
        return;
    }
    in >> name >> visible >> index;
    // A stream at version 110 holds the three fields only; fixtures then stays as it was.
    if (in.version() < FirstVersionWithMembers)
        return;
    // Without this, insert would merge the stored ids with earlier members.
    fixtures.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Set, Archive::minimumBytes<quint32>(), [&] {
        quint32 fixtureId = 0;
        in >> fixtureId;
        fixtures.insert(fixtureId);
    });
}

void Layer::write(OutStream &out) const
{
    out << name << visible << index;
    Archive::writeCountedBlock(out, Archive::TypeCode::Set, fixtures, [&](quint32 fixtureId) { out << fixtureId; });
}

std::unique_ptr<Archive::ObjectBase> Layer::clone() const
{
    return copyWithoutId(*this);
}
