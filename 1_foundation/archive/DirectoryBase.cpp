#include "archive/DirectoryBase.h"
#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <cmath>

namespace {

// A number (a double) and an object id.
constexpr uint64_t MinimumPairBytes = Archive::minimumBytes<double, quint32>();

template<class Key, class Value> void writeMap(OutStream &out, const std::map<Key, Value> &map)
{
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, map,
                               [&](const auto &entry) { out << entry.first << entry.second; });
}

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

std::map<decimal, Archive::ObjectId>::const_iterator DirectoryBase::findNumber(decimal number) const
{
    // A map lookup of NaN would land on the first entry (NaN compares false with every key).
    if (!std::isfinite(number))
        return m_byNumber.end();
    return m_byNumber.find(number);
}

Archive::ObjectId DirectoryBase::objectIdOf(decimal number) const
{
    const auto found = findNumber(number);
    return found == m_byNumber.end() ? Archive::INVALID_OBJECT : found->second;
}

std::optional<decimal> DirectoryBase::numberOf(Archive::ObjectId id) const
{
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? std::nullopt : std::optional<decimal>(found->second);
}

bool DirectoryBase::enter(decimal number, Archive::ObjectId id)
{
    // A NaN key would break the map's order; no user number is infinite.
    if (!std::isfinite(number) || m_byNumber.count(number) || m_byId.count(id))
        return false;
    m_byNumber.emplace(number, id);
    m_byId.emplace(id, number);
    return true;
}

Archive::ObjectId DirectoryBase::eraseNumber(decimal number)
{
    if (!std::isfinite(number))
        return Archive::INVALID_OBJECT;
    const auto found = m_byNumber.find(number);
    if (found == m_byNumber.end())
        return Archive::INVALID_OBJECT;
    const Archive::ObjectId id = found->second;
    m_byNumber.erase(found);
    // The reverse entry goes only when it points back at this number.
    if (const auto back = m_byId.find(id); back != m_byId.end() && back->second == number)
        m_byId.erase(back);
    return id;
}
