#pragma once
// The result of the seam engine's adjacency computation ("misc_state" array 9, object 6): per
// fixture the fixtures next to it (each with two values of the computation), the id lists and
// per-fixture lists the computation keeps, and its progress. Written by the seam engine as the
// copy of an open transaction.

#include "archive/ObjectBase.h"

#include <QtGlobal>

#include <map>
#include <vector>

class MirelAdjacentFixtures : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 145; }

    struct Neighbour
    {
        quint32 fixtureId = 0;
        qint32 first = 0;
        qint32 second = 0;

        bool operator==(const Neighbour &other) const
        {
            return fixtureId == other.fixtureId && first == other.first && second == other.second;
        }
    };

    MirelAdjacentFixtures() = default;
    MirelAdjacentFixtures(const MirelAdjacentFixtures &) = default;
    MirelAdjacentFixtures &operator=(const MirelAdjacentFixtures &) = default;

    // Streams before version 404 hold the empty base block first. Neighbours of a fixture id
    // that repeats are added to that fixture's list; a repeated key of the per-fixture lists
    // keeps the list read last.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // The neighbours of the fixture; none when it has no entry.
    std::vector<Neighbour> adjacentTo(quint32 fixtureId) const;

    std::map<quint32, std::vector<Neighbour>> adjacency;
    std::vector<qint32> firstIds;
    std::vector<qint32> secondIds;
    std::map<quint32, std::vector<qint32>> perFixtureIds;
    // Progress of the computation: when the engine finishes adjustments it lowers pendingCount
    // by doneCount (not below 0), clears doneCount and busy, and sets queuedCount to the number
    // of fixtures it has queued.
    qint32 pendingCount = 0;
    qint32 doneCount = 0;
    bool busy = false;
    qint32 queuedCount = 0;
};
