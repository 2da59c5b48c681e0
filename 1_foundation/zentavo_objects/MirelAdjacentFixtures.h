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

    // A neighbour of the list's owner: the owner's edges that touch it and its edges that touch
    // the owner (bits 1 top, 2 bottom, 4 left, 8 right; 15 for two fixtures on top of each other).
    struct AdjacentEdge
    {
        quint32 fixtureId = 0;
        qint32 ownEdges = 0;
        qint32 otherEdges = 0;

        bool operator==(const AdjacentEdge &other) const
        {
            return fixtureId == other.fixtureId && ownEdges == other.ownEdges && otherEdges == other.otherEdges;
        }
    };

    MirelAdjacentFixtures() = default;
    MirelAdjacentFixtures(const MirelAdjacentFixtures &) = default;
    MirelAdjacentFixtures &operator=(const MirelAdjacentFixtures &) = default;

    // Streams before version 404 hold the empty base block first. Neighbours of a fixture id
    // that repeats are added to that fixture's list; a repeated key of the pending lists keeps the
    // list read last.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // The neighbours of the fixture; a shared empty list when it has no entry (never inserts).
    const std::vector<AdjacentEdge> &adjacentTo(quint32 fixtureId) const;

    std::map<quint32, std::vector<AdjacentEdge>> adjacency;
    // Seam item ids of the adjacencies the last changing computation found, as (own, neighbour)
    // pairs, and of those it dropped.
    std::vector<qint32> linkItems;
    std::vector<qint32> unlinkItems;
    // Seam items of new links not yet confirmed on the panels, under the fixture owning each.
    std::map<quint32, std::vector<qint32>> pendingTransmission;
    // Seam parameters scheduled since the counters were last rebased, and those confirmed sent.
    quint32 parameterTotal = 0;
    quint32 parametersSent = 0;
    // Set by the processor application to demand that the computation completes at once.
    bool finishRequested = false;
    // Fixtures waiting for computation, as last published.
    quint32 fixturesPending = 0;
};
