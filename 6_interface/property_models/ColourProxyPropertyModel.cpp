/*
 * Shows a desk's live values in place of the source model's stored ones, driven by one table that
 * ties each controlled property to a parameter code and a reset value. propertyOfCode turns a code
 * into a property, and controlIndex gives that property's position in the base's control entries.
 * A read passes through value, and liveValue turns the desk's number into what the property shows.
 * rebuildControls starts the controlled set afresh, while applyControls only runs takeControls.
 */
#include "property_models/ColourProxyPropertyModel.h"

#include "property_models/ColourPropertyModel.h"

#include "live_control/LiveControlTracker.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct ControlEntry
{
    int property;
    int code;
    double resetValue;
};

// The reset values: the gains are shown at 100 % of the source until the desk says otherwise;
// the others as "no value", so that the stored setting shows until the desk sends one.
constexpr double NoValue = LiveControlProxyPropertyModel::NoLiveValue;
// The row order matters, because controlIndex returns the row number and value uses it as an index
// into controls(). Too few rows would still compile and leave entries with property 0 and code 0.
constexpr std::array<ControlEntry, ColourProxyPropertyModel::ControlCount> controlTable = {{
    {ColourPropertyModel::Brightness, 23, NoValue},
    {ColourPropertyModel::IntensityGain, 20, 100.0},
    {ColourPropertyModel::RedGain, 17, 100.0},
    {ColourPropertyModel::GreenGain, 18, 100.0},
    {ColourPropertyModel::BlueGain, 19, 100.0},
    {ColourPropertyModel::ColourTemperature, 24, NoValue},
    {ColourPropertyModel::Gamma, 25, NoValue},
    {ColourPropertyModel::LowEndBoost, 26, NoValue},
    {ColourPropertyModel::UmbrelEnabled, 27, NoValue},
    {ColourPropertyModel::CalvioEnabled, 30, NoValue},
}};

bool isSwitch(int property)
{
    return property == ColourPropertyModel::UmbrelEnabled || property == ColourPropertyModel::CalvioEnabled;
}

} // namespace

ColourProxyPropertyModel::ColourProxyPropertyModel(QObject *parent) : ColourProxyModelRole(parent)
{
    resetControls();
}

int ColourProxyPropertyModel::propertyOfCode(int parameterCode)
{
    for (const ControlEntry &entry : controlTable) {
        if (entry.code == parameterCode)
            return entry.property;
    }
    return -1;
}

int ColourProxyPropertyModel::controlIndex(int property) const
{
    for (size_t i = 0; i < controlTable.size(); ++i) {
        if (controlTable[i].property == property)
            return int(i);
    }
    return -1;
}

quint32 ColourProxyPropertyModel::scaledGain(quint32 gain, double percent)
{
    // The clamp comes before the cast, since converting an out-of-range double to quint32 is
    // undefined. A gain of 333 at 50 % gives 166.5 and becomes 166; 60000 at 150 % gives 90000 and
    // is held to 65535. The percentage must be finite, which liveValue checks first.
    const double scaled = std::trunc(double(gain) * percent / 100.0);
    return quint32(std::clamp(scaled, 0.0, 65535.0));
}

QVariant ColourProxyPropertyModel::value(int property) const
{
    // Several values at once: a switch shows partially checked.
    if (isSwitch(property) && isLiveControlEnabled()) {
        const int index = controlIndex(property);
        // An invalid base value falls through to the ordinary path, so no partial check mark
        // covers a property without a value.
        if (size_t(index) < controls().size() && controls()[size_t(index)].state == 2 &&
            AbstractProxyPropertyModel::value(property).isValid())
            return 1;
    }
    return ColourProxyModelRole::value(property);
}

QVariant ColourProxyPropertyModel::liveValue(int property, const QVariant &sourceValue, double liveValue) const
{
    // This catches the infinite reset value as well as NaN, before either can reach the arithmetic
    // or a cast.
    if (!std::isfinite(liveValue))
        return sourceValue;
    switch (property) {
    case ColourPropertyModel::IntensityGain:
    case ColourPropertyModel::RedGain:
    case ColourPropertyModel::GreenGain:
    case ColourPropertyModel::BlueGain:
        return scaledGain(sourceValue.toUInt(), liveValue);
    case ColourPropertyModel::LowEndBoost:
        // A desk value of 55.5 becomes 5550.0 on the scale of 0 to 10000.
        return liveValue * 10000.0 / 100.0;
    case ColourPropertyModel::UmbrelEnabled:
    case ColourPropertyModel::CalvioEnabled:
        return liveValue > 0.0 ? 2 : 0;
    default:
        return controlIndex(property) >= 0 ? QVariant(liveValue) : sourceValue;
    }
}

void ColourProxyPropertyModel::resetControls()
{
    for (const ControlEntry &entry : controlTable)
        resetControl(entry.property, entry.resetValue);
}

void ColourProxyPropertyModel::notifyControlledProperties()
{
    // All values are announced before any flags.
    for (const ControlEntry &entry : controlTable)
        emitValueChanged(entry.property);
    for (const ControlEntry &entry : controlTable)
        emitFlagsChanged(entry.property);
}

void ColourProxyPropertyModel::applyControls(const LiveControlProfile &)
{
    takeControls();
}

void ColourProxyPropertyModel::rebuildControls()
{
    resetControls();
    // The old subscriptions go before takeControls runs; afterwards this call would also drop any
    // made during that walk.
    LiveControlTracker::instance().unsubscribe(this);
    takeControls();
}

void ColourProxyPropertyModel::readLiveControlEnabled()
{
    const Archive::ConstObjectPtr object = Archive::getObject(liveControlProfileRef);
    const auto *profile = object.as<LiveControlProfile>();
    // Without a profile, live control counts as off.
    setLiveControlEnabled(profile && profile->enabled);
}
