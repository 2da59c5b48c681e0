/*
 * Overlays live-control values on a wrapped property model. Each controlled property has an entry
 * with a state: 0 not controlled, 1 driven by one live value, 2 no single value to show. A profile
 * change rebuilds these entries and the tracker subscriptions; afterwards incoming values update
 * an entry and announce the property. Reads, flags and edits consult the entry and otherwise fall
 * through to the source model. The hooks near the end of the class have neutral defaults, so
 * without overrides no property is controlled.
 */
#include "property_models/LiveControlProxyPropertyModel.h"

#include "live_control/LiveControlTracker.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <algorithm>
#include <cmath>

LiveControlProxyPropertyModel::LiveControlProxyPropertyModel(QObject *parent) : AbstractProxyPropertyModel(parent) { }

LiveControlProxyPropertyModel::~LiveControlProxyPropertyModel()
{
    // The subscribed callbacks capture this object, so they must be gone before it is destroyed.
    LiveControlTracker::instance().unsubscribe(this);
}

const LiveControlProxyPropertyModel::Control *LiveControlProxyPropertyModel::control(int property) const
{
    const int index = controlIndex(property);
    // An index beyond the vector means the property was never reset, and counts as not controlled.
    // The returned pointer lasts only until the vector is next resized.
    if (index < 0 || size_t(index) >= m_controls.size())
        return nullptr;
    return &m_controls[size_t(index)];
}

bool LiveControlProxyPropertyModel::isDriven(int property) const
{
    const Control *entry = control(property);
    return m_liveControlEnabled && entry && entry->state != 0;
}

QVariant LiveControlProxyPropertyModel::value(int property) const
{
    const QVariant source = AbstractProxyPropertyModel::value(property);
    if (!m_liveControlEnabled || !source.isValid())
        return source;
    const Control *entry = control(property);
    if (!entry)
        return source;
    if (entry->state == 1)
        return liveValue(property, source, entry->liveValue);
    // State 2 gives an invalid value instead of the source's, since no single number would be
    // right.
    if (entry->state == 2)
        return QVariant();
    return source;
}

AbstractPropertyModel::Flags LiveControlProxyPropertyModel::flags(int property) const
{
    Flags result = AbstractProxyPropertyModel::flags(property);
    const Control *entry = control(property);
    if (!entry || entry->state == 0)
        return result;
    // While live control is on, a controlled property is locked and carries both indicators. While
    // it is off, the property stays editable and one indicator marks the assignment.
    if (m_liveControlEnabled) {
        result &= ~Flags(Enabled);
        result |= Flags(Indicator1 | Indicator2);
    } else {
        result |= Indicator1;
    }
    return result;
}

bool LiveControlProxyPropertyModel::setValue(int property, const QVariant &value)
{
    return !isDriven(property) && AbstractProxyPropertyModel::setValue(property, value);
}

bool LiveControlProxyPropertyModel::stepValue(int property, const QVariant &steps)
{
    return !isDriven(property) && AbstractProxyPropertyModel::stepValue(property, steps);
}

void LiveControlProxyPropertyModel::retranslate()
{
    AbstractProxyPropertyModel::retranslate();
    notifyControlledProperties();
}

void LiveControlProxyPropertyModel::setControlled(int property, double liveValue, quint32 valueNumber)
{
    const int index = controlIndex(property);
    if (index < 0 || size_t(index) >= m_controls.size())
        return;
    Control &entry = m_controls[size_t(index)];
    if (valueNumber != NoValueNumber) {
        LiveControlTracker::instance().subscribe(this, valueNumber,
                                                 [this, property](double value) { onLiveValue(property, value); });
        // With live control off the entry keeps the value given at its reset, though the
        // subscription is made either way.
        if (m_liveControlEnabled && liveValue != NoLiveValue)
            entry.liveValue = liveValue;
    }
    entry.state = 1;
}

void LiveControlProxyPropertyModel::setControlled(int property, const std::vector<std::pair<double, quint32>> &values)
{
    const int index = controlIndex(property);
    if (index < 0 || size_t(index) >= m_controls.size())
        return;
    // An empty list lands here as well as one with several values, and nothing is subscribed.
    if (values.size() != 1) {
        m_controls[size_t(index)].state = 2;
        return;
    }
    setControlled(property, values.front().first, values.front().second);
}

void LiveControlProxyPropertyModel::resetControl(int property, double liveValue)
{
    const int index = controlIndex(property);
    if (index < 0)
        return;
    // This also shrinks the vector: resetting index 2 after index 5 leaves three entries. Resets
    // must therefore run in ascending index order.
    m_controls.resize(size_t(index) + 1);
    m_controls[size_t(index)] = Control{0, liveValue};
}

void LiveControlProxyPropertyModel::onLiveValue(int property, double liveValue)
{
    const int index = controlIndex(property);
    if (index >= 0 && size_t(index) < m_controls.size())
        m_controls[size_t(index)].liveValue = liveValue;
    // The value is stored even while live control is off, but announced only when it can be seen.
    if (m_liveControlEnabled)
        emitValueChanged(property);
}

void LiveControlProxyPropertyModel::onLiveControlProfileChanged(const LiveControlProfile *profile)
{
    // The order matters: setControlled() reads this flag, and old subscriptions must be dropped
    // before applyControls() adds new ones. A null profile leaves live control off and applies no
    // controls.
    m_liveControlEnabled = profile && profile->enabled;
    resetControls();
    LiveControlTracker::instance().unsubscribe(this);
    if (profile)
        applyControls(*profile);
    notifyControlledProperties();
}

void LiveControlProxyPropertyModel::refreshLiveControl()
{
    const Archive::ConstObjectPtr profile = Archive::getObject(liveControlProfileRef);
    onLiveControlProfileChanged(profile.as<LiveControlProfile>());
}

void LiveControlProxyPropertyModel::handleLiveControlProfileChange(const Archive::ObjectChangeSignal &change)
{
    onLiveControlProfileChanged(change.newObject.as<LiveControlProfile>());
}

void LiveControlProxyPropertyModel::applyControls(const LiveControlProfile &) { }

void LiveControlProxyPropertyModel::resetControls() { }

QVariant LiveControlProxyPropertyModel::liveValue(int, const QVariant &sourceValue, double) const
{
    return sourceValue;
}

void LiveControlProxyPropertyModel::notifyControlledProperties() { }

int LiveControlProxyPropertyModel::controlIndex(int) const
{
    return -1;
}

int LiveControlProxyPropertyModel::propertyForParameter(int) const
{
    return -1;
}

QVariant LiveControlProxyPropertyModel::liveSum(const QVariant &sourceValue, double liveValue, qint64 low, qint64 high)
{
    // NaN has to be caught here because std::clamp passes it through and converting it to an
    // integer is undefined.
    if (!sourceValue.isValid() || std::isnan(liveValue) || liveValue == NoLiveValue)
        return sourceValue;
    // Truncated toward zero and held inside the int range first, so that the sum below cannot
    // overflow whatever the desk sent.
    const double truncated = std::trunc(
        std::clamp(liveValue, double(std::numeric_limits<qint32>::min()), double(std::numeric_limits<qint32>::max())));
    const qint64 sum = qint64(sourceValue.toInt()) + qint64(truncated);
    // With source 100, live value 30.9 and range 0 to 120, the sum is 130 and the result 120. If
    // high is below low, the result is low. Both bounds must fit an int.
    return int(std::clamp(sum, low, std::max(low, high)));
}

void LiveControlProxyPropertyModel::takeGlobalValues()
{
    Archive::ConstArrayIterator values = Archive::ConstArrayIterator::committed(LIVE_CONTROL_ARRAY_ID);
    while (values.next()) {
        const auto *value = values.object().as<LiveControlValue>();
        if (!value || value->target != GlobalTarget)
            continue;
        // A negative property means that this model does not show the parameter.
        const int property = propertyForParameter(value->code);
        if (property >= 0)
            setControlled(property, value->value, values.id());
    }
}

void LiveControlProxyPropertyModel::announce(std::initializer_list<int> properties)
{
    // All value changes go out before the first flag change.
    for (int property : properties)
        emitValueChanged(property);
    for (int property : properties)
        emitFlagsChanged(property);
}
