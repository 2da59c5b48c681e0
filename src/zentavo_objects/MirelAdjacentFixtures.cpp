/*
 * Streams a per-fixture neighbour table, two id lists, a map of id lists and four progress values,
 * and looks up the neighbours of one fixture. read and write go through the same fields in the
 * same order, so a change to one needs its counterpart in the other. The neighbour table uses bare
 * signed counts, whereas the lists and the map sit in type blocks with unsigned counts. read
 * refills the members in place, so one that stops partway leaves new and old content mixed.
 */
#include "zentavo_objects/MirelAdjacentFixtures.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

namespace {

// Three 32-bit numbers per neighbour, 3 * 4 = 12 bytes.
constexpr uint64_t NeighbourBytes = 12;

// A signed count from the stream; a negative one fails the check like an oversized one.
uint64_t countOf(InStream &in, uint64_t minimumBytesEach)
{
    qint32 count = 0;
    in >> count;
    const uint64_t checked = count < 0 ? ~uint64_t(0) : uint64_t(count);
    in.checkCount(checked, minimumBytesEach);
    return checked;
}

void readIds(InStream &in, std::vector<qint32> &ids)
{
    ids.clear();
    in.beginType(Archive::TypeCode::Vector);
    quint32 count = 0;
    in >> count;
    // The check has to come before resize, which would otherwise allocate whatever a damaged count
    // asks for.
    in.checkCount(count, 4);
    ids.resize(count);
    for (qint32 &id : ids)
        in >> id;
    in.endType(Archive::TypeCode::Vector);
}

void writeIds(OutStream &out, const std::vector<qint32> &ids)
{
    out.beginType(Archive::TypeCode::Vector, true);
    out << quint32(ids.size());
    for (qint32 id : ids)
        out << id;
    out.endType(Archive::TypeCode::Vector);
}

} // namespace

void MirelAdjacentFixtures::read(InStream &in)
{
    readBaseBlock(in);
    adjacency.clear();
    // An entry takes at least 8 bytes: 4 for the fixture id and 4 for the record count, even with
    // no records.
    const uint64_t entries = countOf(in, 8);
    for (uint64_t i = 0; i < entries; ++i) {
        quint32 fixtureId = 0;
        in >> fixtureId;
        const uint64_t records = countOf(in, NeighbourBytes);
        // Looking the list up before the loop creates an entry even for 0 records, so a fixture
        // without neighbours is still there when written again.
        std::vector<Neighbour> &neighbours = adjacency[fixtureId];
        for (uint64_t r = 0; r < records; ++r) {
            Neighbour neighbour;
            in >> neighbour.fixtureId >> neighbour.first >> neighbour.second;
            neighbours.push_back(neighbour);
        }
    }
    readIds(in, firstIds);
    readIds(in, secondIds);

    perFixtureIds.clear();
    in.beginType(Archive::TypeCode::Map);
    quint32 count = 0;
    in >> count;
    in.checkCount(count, 4 + 6);
    for (quint32 i = 0; i < count; ++i) {
        quint32 key = 0;
        in >> key;
        // readIds clears the list it gets, so a repeated key replaces its list here, while in
        // adjacency the records add up.
        readIds(in, perFixtureIds[key]);
    }
    in.endType(Archive::TypeCode::Map);
    in >> pendingCount >> doneCount >> busy >> queuedCount;
}

void MirelAdjacentFixtures::write(OutStream &out) const
{
    // Signed, because countOf reads a qint32 on the way back.
    out << qint32(adjacency.size());
    for (const auto &[fixtureId, neighbours] : adjacency) {
        out << fixtureId << qint32(neighbours.size());
        for (const Neighbour &neighbour : neighbours)
            out << neighbour.fixtureId << neighbour.first << neighbour.second;
    }
    writeIds(out, firstIds);
    writeIds(out, secondIds);
    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(perFixtureIds.size());
    for (const auto &[key, ids] : perFixtureIds) {
        out << key;
        writeIds(out, ids);
    }
    out.endType(Archive::TypeCode::Map);
    out << pendingCount << doneCount << busy << queuedCount;
}

std::unique_ptr<Archive::ObjectBase> MirelAdjacentFixtures::clone() const
{
    return copyWithoutId(*this);
}

std::vector<MirelAdjacentFixtures::Neighbour> MirelAdjacentFixtures::adjacentTo(quint32 fixtureId) const
{
    const auto found = adjacency.find(fixtureId);
    return found == adjacency.end() ? std::vector<Neighbour>() : found->second;
}
