#pragma once
// Keeps fixtures attached to Lomex receiver cards whose address moved to the card family's other
// range: a card whose fourth MAC byte is 0x17 or 0x18 is the card that had 0x14 or 0x15 there (all
// other bytes equal). When such a card's panel is added, the fixture that still records the old
// address is given the new one, provided its template is the panel's type.
//
// An index from node address to fixture is built when a project opens and kept in step with the
// fixture array's changes; the repair runs in a later pass of the event loop, in a transaction of
// its own. Main thread only.

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/NodeAddress.h"
#include "zentavo_objects/Panel.h"

#include "archive/ArrayChange.h"

#include <QObject>
#include <QtGlobal>

#include <map>
#include <optional>

class LomexMacRemapper : public QObject
{
public:
    explicit LomexMacRemapper(QObject *parent = nullptr);
    ~LomexMacRemapper() override;

    void rebuildIndex();
    void reset();
    void applyFixtureChanges(const Archive::ArrayChange<Fixture> &changes);
    void applyPanelChanges(const Archive::ArrayChange<Panel> &changes);

    const std::map<NodeAddress, quint32> &fixturesByAddress() const { return m_fixturesByAddress; }
    // The old-range address of a new-range one; none outside the new range.
    static std::optional<NodeAddress> oldRangeAddress(NodeAddress address);

private:
    void addFixture(const Fixture &fixture);
    void removeFixture(const Fixture &fixture);
    void processPanelChanges(const Archive::ArrayChange<Panel> &changes);
    void remapFixtures(const Archive::ArrayChange<Panel> &changes);

    std::map<NodeAddress, quint32> m_fixturesByAddress;
};
