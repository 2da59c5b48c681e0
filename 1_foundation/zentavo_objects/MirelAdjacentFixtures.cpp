/*
 * Streams a map from fixture id to neighbour records, two id lists, a map of pending ids per
 * fixture and four progress fields, and looks up a fixture's neighbours. The adjacency map and its
 * record lists are preceded by bare signed counts, while the other containers use counted blocks,
 * so the two kinds need different readers. Reading replaces the containers' old contents, and its
 * field order must match that of write.
 */
#include "zentavo_objects/MirelAdjacentFixtures.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

namespace {

using Archive::minimumBytes;
using Archive::TypeBlock;

// A fixture's entry (its id and its record count), one neighbour record (id, own edges, other edges) and a
// per-fixture entry (the key and an empty id vector).
constexpr uint64_t FixtureEntryBytes = minimumBytes<quint32, qint32>();
constexpr uint64_t AdjacentEdgeBytes = minimumBytes<quint32, qint32, qint32>();
constexpr uint64_t PerFixtureEntryBytes = minimumBytes<quint32, TypeBlock, quint32>();

// A signed count that stands without a block of its own; a negative one fails the check like an
// oversized one.
uint64_t countOf(InStream &in, uint64_t minimumBytesEach)
{
    qint32 count = 0;
    in >> count;
    // A count of -1 becomes the largest 64-bit value instead of being cast to a plausible size.
    const uint64_t checked = count < 0 ? ~uint64_t(0) : uint64_t(count);
    in.checkCount(checked, minimumBytesEach);
    return checked;
}

void readIds(InStream &in, std::vector<qint32> &ids)
{
    // Clearing first means that a list read twice holds just the later ids.
    ids.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Vector, minimumBytes<qint32>(), [&] {
        qint32 id = 0;
        in >> id;
        ids.push_back(id);
    });
}

void writeIds(OutStream &out, const std::vector<qint32> &ids)
{
    Archive::writeCountedBlock(out, Archive::TypeCode::Vector, ids, [&](qint32 id) { out << id; });
}

} // namespace

void MirelAdjacentFixtures::read(InStream &in)
{
    readBaseBlock(in);
    adjacency.clear();
    const uint64_t entries = countOf(in, FixtureEntryBytes);
    for (uint64_t i = 0; i < entries; ++i) {
        quint32 fixtureId = 0;
        in >> fixtureId;
        const uint64_t records = countOf(in, AdjacentEdgeBytes);
        // A fixture id that occurs twice in the stream gets the records of both entries in one
        // list. The reference stays usable because the inner loop adds nothing to the map.
        std::vector<AdjacentEdge> &neighbours = adjacency[fixtureId];
        for (uint64_t r = 0; r < records; ++r) {
            AdjacentEdge neighbour;
            in >> neighbour.fixtureId >> neighbour.ownEdges >> neighbour.otherEdges;
            neighbours.push_back(neighbour);
        }
    }
    readIds(in, linkItems);
    readIds(in, unlinkItems);

    pendingTransmission.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, PerFixtureEntryBytes, [&] {
        quint32 key = 0;
        in >> key;
        // Here a repeated key keeps the last list, since readIds empties it before filling.
        readIds(in, pendingTransmission[key]);
    });
    in >> parameterTotal >> parametersSent >> finishRequested >> fixturesPending;
}

void MirelAdjacentFixtures::write(OutStream &out) const
{
    // These counts are written as qint32 without a block, the form that countOf reads back.
    out << qint32(adjacency.size());
    for (const auto &[fixtureId, neighbours] : adjacency) {
        out << fixtureId << qint32(neighbours.size());
        for (const AdjacentEdge &neighbour : neighbours)
            out << neighbour.fixtureId << neighbour.ownEdges << neighbour.otherEdges;
    }
    writeIds(out, linkItems);
    writeIds(out, unlinkItems);
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, pendingTransmission, [&](const auto &entry) {
        out << entry.first;
        writeIds(out, entry.second);
    });
    out << parameterTotal << parametersSent << finishRequested << fixturesPending;
}

std::unique_ptr<Archive::ObjectBase> MirelAdjacentFixtures::clone() const
{
    return copyWithoutId(*this);
}

const std::vector<MirelAdjacentFixtures::AdjacentEdge> &MirelAdjacentFixtures::adjacentTo(quint32 fixtureId) const
{
    // A fixture without an entry gets this shared empty list, so callers can loop over the result
    // without a check.
    static const std::vector<AdjacentEdge> none;
    // find leaves the map unchanged for an unknown id, where the index operator would insert an
    // entry. The returned reference lasts only as long as that entry stays in the map.
    const auto found = adjacency.find(fixtureId);
    return found == adjacency.end() ? none : found->second;
}
