#pragma once
// Helpers of the object-model tests: streams built byte by byte at a given version, objects read
// from them as a project load would, and write-read round trips at the current version.

#include "archive/tests/StreamTestSupport.h"

#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"

#include "archive/ClassRegistry.h"
#include "archive/ObjectBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace object_test {

using archive_test::BytesInStream;
using archive_test::failure;
using archive_test::writtenBytes;

// The bytes a writer puts on a binary stream of the given version.
inline QByteArray streamOf(const std::function<void(OutStream &)> &writer, uint16_t version = ProjectStreamVersion)
{
    return writtenBytes(writer, version);
}

// The empty base-class block of streams before version 404.
inline void baseBlock(OutStream &out)
{
    out.beginType(Archive::TypeCode::ObjectBase, true);
    out.endType(Archive::TypeCode::ObjectBase);
}

// A factory-fresh object of class T read from the bytes at the version; fails the test when the
// read leaves bytes unread.
template<class T> std::unique_ptr<T> readObject(const QByteArray &bytes, uint16_t version)
{
    ZentavoObjects::registerTypes();
    std::unique_ptr<Archive::ObjectBase> created = Archive::ClassRegistry::instance().create(T::staticTypeId());
    std::unique_ptr<T> object(dynamic_cast<T *>(created.release()));
    if (!object) {
        ADD_FAILURE() << "the factory of " << T::staticTypeId() << " made another class";
        return nullptr;
    }
    BytesInStream in(bytes, version);
    object->read(in.stream());
    EXPECT_EQ(in.stream().bytesLeft(), 0u) << "bytes left after reading version " << version;
    return object;
}

// A default value record of type T read from the bytes at the version with its stream operator;
// fails the test when the read leaves bytes unread.
template<class T> T readValue(const QByteArray &bytes, uint16_t version)
{
    T value;
    BytesInStream in(bytes, version);
    in.stream() >> value;
    EXPECT_EQ(in.stream().bytesLeft(), 0u) << "bytes left after reading version " << version;
    return value;
}

// Writes the object at the current version and reads it back into a factory-fresh object.
template<class T> std::unique_ptr<T> roundTrip(const T &object)
{
    return readObject<T>(streamOf([&](OutStream &out) { object.write(out); }), ProjectStreamVersion);
}

// A clone as the class's own type, checked to have no id of its own yet.
template<class T> std::unique_ptr<T> cloneOf(const T &object)
{
    std::unique_ptr<Archive::ObjectBase> copy = object.clone();
    EXPECT_TRUE(copy);
    if (!copy)
        return nullptr;
    EXPECT_EQ(copy->id(), Archive::INVALID_OBJECT);
    EXPECT_EQ(copy->typeId(), object.typeId());
    std::unique_ptr<T> typed(dynamic_cast<T *>(copy.release()));
    EXPECT_TRUE(typed);
    return typed;
}

} // namespace object_test
