/*
 * Streams a layer's name, visibility, index and set of fixture ids, filling in or leaving out what
 * older versions did not store.
 */
#include "zentavo_objects/Layer.h"

#include "zentavo_objects/CopyWithoutId.h"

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
    if (in.version() < FirstVersionWithMembers)
        return;
    // Ids are inserted one by one, so without this the old members would survive a reload. Streams
    // from before FirstVersionWithMembers return earlier and leave the set as it was.
    fixtures.clear();
    in.beginType(Archive::TypeCode::Set);
    quint32 count = 0;
    in >> count;
    // Each id takes 4 bytes.
    in.checkCount(count, 4);
    for (quint32 i = 0; i < count; ++i) {
        quint32 fixtureId = 0;
        in >> fixtureId;
        fixtures.insert(fixtureId);
    }
    in.endType(Archive::TypeCode::Set);
}

void Layer::write(OutStream &out) const
{
    out << name << visible << index;
    out.beginType(Archive::TypeCode::Set, true);
    out << quint32(fixtures.size());
    for (quint32 fixtureId : fixtures)
        out << fixtureId;
    out.endType(Archive::TypeCode::Set);
}

std::unique_ptr<Archive::ObjectBase> Layer::clone() const
{
    return copyWithoutId(*this);
}
