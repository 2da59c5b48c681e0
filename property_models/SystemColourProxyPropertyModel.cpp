/*
 * Marks properties as controlled from the committed live control values: one pass over the array
 * keeps the entries with the global target and hands each one's value and id to setControlled.
 */
#include "property_models/SystemColourProxyPropertyModel.h"

#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/ConstArrayIterator.h"

namespace {

constexpr quint8 GlobalTarget = 0;

} // namespace

SystemColourProxyPropertyModel::SystemColourProxyPropertyModel(AbstractPropertyModel *source, QObject *parent)
    : ColourProxyPropertyModel(parent)
{
    setSourceModel(source);
}

void SystemColourProxyPropertyModel::takeControls()
{
    Archive::ConstArrayIterator values = Archive::ConstArrayIterator::committed(LIVE_CONTROL_ARRAY_ID);
    while (values.next()) {
        const auto *value = values.object().as<LiveControlValue>();
        if (!value || value->target != GlobalTarget)
            continue;
        const int property = propertyOfCode(value->code);
        // Property 0 is valid, so only a negative result means the code has no property here.
        if (property >= 0)
            setControlled(property, value->value, values.id());
    }
}
