#pragma once
// Binary streams over byte arrays at the project's stream version, for the targets and their
// seeds: the archive tests' own.

#include "archive/tests/StreamBytes.h"
#include "zentavo_objects/ProjectStreamVersion.h"

namespace fuzz {

using archive_test::BytesInStream;

inline QByteArray writtenBytes(const std::function<void(OutStream &)> &writer)
{
    return archive_test::writtenBytes(writer, ProjectStreamVersion);
}

} // namespace fuzz
