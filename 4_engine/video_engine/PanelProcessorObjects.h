#pragma once
// Helpers of the panel processor's sources: reading committed project objects without letting a
// missing database or array end the engine tick, references, key packing and one-byte values
// (Parameter.h has the big-endian ones).

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/Parameter.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"

#include <QByteArray>

#include <memory>

namespace panel_processor {

// The project's panel array (one Panel per discovered node).
constexpr Archive::ArrayId PANEL_ARRAY = 6;
// The frame store's image data (one FrameImageData per frame, at its metadata's id).
constexpr Archive::ArrayId FRAME_STORE_DATA_ARRAY = 19;

// The committed object as a T; null when it is absent, of another class, or the project has no
// such array.
template<class T> std::shared_ptr<const T> committedObject(const Archive::ObjectRef &ref)
{
    try {
        return Archive::getObject(ref).shareAs<T>();
    } catch (const Archive::archive_exception &) {
        return nullptr;
    }
}

template<class T> std::shared_ptr<const T> committedObject(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    return committedObject<T>(Archive::ObjectRef(Archive::CURRENT_DATABASE, arrayId, objectId));
}

inline Archive::ObjectRef fixtureRef(quint32 fixtureId)
{
    return Archive::ObjectRef(Archive::CURRENT_DATABASE, FIXTURE_ARRAY_ID, fixtureId);
}

inline Archive::ObjectRef groupRef(quint32 groupId)
{
    return Archive::ObjectRef(Archive::CURRENT_DATABASE, GROUP_ARRAY_ID, groupId);
}

// Manufacturer x 65536 + family x 256 + product.
inline quint32 packedKey(const FixTemplateKey &key)
{
    return quint32(key.manufacturerId) << 16 | quint32(key.familyId) << 8 | key.productId;
}

inline FixTemplateKey unpackedKey(quint32 key)
{
    return FixTemplateKey(quint8(key), quint8(key >> 8), quint16(key >> 16));
}

inline QByteArray singleByte(quint8 value)
{
    return QByteArray(1, char(value));
}

} // namespace panel_processor
