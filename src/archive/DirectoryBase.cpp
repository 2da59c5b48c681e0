#include "archive/DirectoryBase.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

namespace {

// A pair is a double and a uint32 in the binary encoding.
constexpr uint64_t MinimumPairBytes = 12;

template<class Key, class Value> void writeMap(OutStream &out, const std::map<Key, Value> &map)
{
    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(map.size());
    for (const auto &entry : map)
        out << entry.first << entry.second;
    out.endType(Archive::TypeCode::Map);
}

template<class Key, class Value> void readMap(InStream &in, std::map<Key, Value> &map)
{
    map.clear();
    in.beginType(Archive::TypeCode::Map);
    quint32 count = 0;
    in >> count;
    in.checkCount(count, MinimumPairBytes);
    for (quint32 i = 0; i < count; ++i) {
        Key key{};
        Value value{};
        in >> key >> value;
        map[key] = value;
    }
    in.endType(Archive::TypeCode::Map);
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
    const auto found = m_byNumber.find(number);
    return found == m_byNumber.end() ? Archive::INVALID_OBJECT : found->second;
}
