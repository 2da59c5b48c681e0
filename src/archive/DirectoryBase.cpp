/*
 * Streams two maps as counted blocks, m_byNumber before m_byId; both carry the same type code, so
 * write and read must keep that order.
 */
#include "archive/DirectoryBase.h"
#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"

namespace {

// A number (a double) and an object id.
constexpr uint64_t MinimumPairBytes = Archive::minimumBytes<double, quint32>();

template<class Key, class Value> void writeMap(OutStream &out, const std::map<Key, Value> &map)
{
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, map,
                               [&](const auto &entry) { out << entry.first << entry.second; });
}

// The old entries go first, so a read that throws leaves the map partly filled. A repeated key
// keeps its last value.
template<class Key, class Value> void readMap(InStream &in, std::map<Key, Value> &map)
{
    map.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, MinimumPairBytes, [&] {
        Key key{};
        Value value{};
        in >> key >> value;
        map[key] = value;
    });
}

} // namespace

DirectoryBase::~DirectoryBase() = default;

void DirectoryBase::write(OutStream &out) const
{
    writeMap(out, m_byNumber);
    writeMap(out, m_byId);
}

void DirectoryBase::read(InStream &in)
{
    readMap(in, m_byNumber);
    readMap(in, m_byId);
}

Archive::ObjectId DirectoryBase::objectIdOf(decimal number) const
{
    // Uses find because operator[] would insert unknown numbers; they give INVALID_OBJECT instead.
    const auto found = m_byNumber.find(number);
    return found == m_byNumber.end() ? Archive::INVALID_OBJECT : found->second;
}
