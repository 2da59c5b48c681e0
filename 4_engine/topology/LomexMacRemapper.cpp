#include "topology/LomexMacRemapper.h"

#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "archive/EditTransaction.h"
#include "archive/ObjectIterator.h"
#include "vortan_core/Log.h"

#include <QMetaObject>

#include <exception>

namespace {

// The first address of the new range, as a 48-bit MAC: the prefix followed by 17:00:00.
constexpr quint64 NewRangeStart = quint64(receiverCardOui) << 24 | 0x170000;
constexpr quint64 NewRangeSpan = 0x1FFFF; // up to 18:ff:ff
constexpr quint64 RangeDistance = 0x030000; // the fourth byte moves by 3

} // namespace

LomexMacRemapper::LomexMacRemapper(QObject *parent) : QObject(parent) { }

LomexMacRemapper::~LomexMacRemapper() = default;

std::optional<NodeAddress> LomexMacRemapper::oldRangeAddress(NodeAddress address)
{
    const quint64 mac = address.value >> 16;
    if (mac - NewRangeStart > NewRangeSpan)
        return std::nullopt;
    return NodeAddress((mac - RangeDistance) << 16 | address.subSlot());
}

void LomexMacRemapper::addFixture(const Fixture &fixture)
{
    if (fixture.nodeAddress != 0)
        m_fixturesByAddress[NodeAddress(fixture.nodeAddress)] = fixture.id();
}

void LomexMacRemapper::removeFixture(const Fixture &fixture)
{
    if (fixture.nodeAddress != 0)
        m_fixturesByAddress.erase(NodeAddress(fixture.nodeAddress));
}

void LomexMacRemapper::rebuildIndex()
{
    if (!Archive::findArray(FIXTURE_ARRAY_ID))
        return;
    Archive::ObjectIterator<Fixture> fixtures(Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID));
    while (fixtures.next())
        addFixture(*fixtures.object());
}

void LomexMacRemapper::reset()
{
    m_fixturesByAddress.clear();
}

void LomexMacRemapper::applyFixtureChanges(const Archive::ArrayChange<Fixture> &changes)
{
    for (const auto &fixture : changes.added)
        addFixture(*fixture);
    for (const auto &fixture : changes.removed)
        removeFixture(*fixture);
    for (const auto &change : changes.changed) {
        if (change.newObject->nodeAddress == change.oldObject->nodeAddress)
            continue;
        removeFixture(*change.oldObject);
        addFixture(*change.newObject);
    }
}

void LomexMacRemapper::applyPanelChanges(const Archive::ArrayChange<Panel> &changes)
{
    if (changes.added.empty())
        return;
    QMetaObject::invokeMethod(
        this, [this, copy = changes] { processPanelChanges(copy); }, Qt::QueuedConnection);
}

void LomexMacRemapper::processPanelChanges(const Archive::ArrayChange<Panel> &changes)
{
    try {
        Archive::EditTransaction transaction;
        remapFixtures(changes);
        transaction.commit();
    } catch (const std::exception &error) {
        debugPrintf("Failed to process panel changes with %s\n", error.what());
    }
}

void LomexMacRemapper::remapFixtures(const Archive::ArrayChange<Panel> &changes)
{
    for (const auto &panel : changes.added) {
        const std::optional<NodeAddress> old = oldRangeAddress(panel->nodeAddress);
        if (!old)
            continue;
        const auto found = m_fixturesByAddress.find(*old);
        if (found == m_fixturesByAddress.end())
            continue;
        const Archive::ConstObjectPtr fixtureObject = Archive::getObject(FIXTURE_ARRAY_ID, found->second);
        const auto *fixture = fixtureObject.as<Fixture>();
        if (!fixture)
            continue;
        const Archive::ConstObjectPtr templateObject =
            Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId);
        const auto *fixtureTemplate = templateObject.as<FixtureTemplate>();
        if (!fixtureTemplate || fixtureTemplate->key != panel->key)
            continue;
        if (auto *edited = Archive::editObject(FIXTURE_ARRAY_ID, found->second).as<Fixture>())
            edited->nodeAddress = panel->nodeAddress.value;
    }
}
