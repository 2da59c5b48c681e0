#include "command_helpers/StackingOrder.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/ConstArrayIterator.h"

#include <algorithm>
#include <limits>

namespace {

qint32 next = 0;
qint32 lowest = 0;
qint32 nextLayer = 0;

} // namespace

qint32 nextStackingOrder()
{
    return next;
}

void setNextStackingOrder(qint32 order)
{
    next = order;
}

void advanceStackingOrder()
{
    if (next < std::numeric_limits<qint32>::max())
        ++next;
}

qint32 stackingOrderAfterFixtures()
{
    // A project file may hold the largest number itself; the answer then stays there.
    qint64 after = 0;
    auto fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID);
    while (fixtures.next()) {
        if (const auto fixture = fixtures.object().as<Fixture>())
            after = std::max(after, qint64(fixture->zOrder) + 1);
    }
    return qint32(std::min<qint64>(after, std::numeric_limits<qint32>::max()));
}

qint32 lowestStackingOrder()
{
    return lowest;
}

void setLowestStackingOrder(qint32 order)
{
    lowest = std::min<qint32>(order, 0);
}

qint32 lowestStackingOrderOfFixtures()
{
    qint32 least = 0;
    auto fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID);
    while (fixtures.next()) {
        if (const auto fixture = fixtures.object().as<Fixture>())
            least = std::min(least, fixture->zOrder);
    }
    return least;
}

qint32 nextLayerOrder()
{
    return nextLayer;
}

void setNextLayerOrder(qint32 order)
{
    nextLayer = order;
}

qint32 layerOrderAfterLayers()
{
    qint64 after = 0;
    auto layers = Archive::ConstArrayIterator::committed(LAYER_ARRAY_ID);
    while (layers.next()) {
        if (const auto layer = layers.object().as<Layer>())
            after = std::max(after, qint64(layer->index) + 1);
    }
    return qint32(std::min<qint64>(after, std::numeric_limits<qint32>::max()));
}
