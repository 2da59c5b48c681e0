/*
 * Lays a desk's live values over ten properties of one video input's source model. Signals about
 * the profile pass straight to the base role, while a preset change refreshes the live controls if
 * this input starts or stops being the preset's source. applyControls and resetControls fill and
 * empty the set of controlled properties, and the two index functions translate between parameter
 * codes, property numbers and offsets.
 */
#include "property_models/VideoInputProxyPropertyModel.h"

#include "property_models/VideoInputPropertyModel.h"

#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <limits>

VideoInputProxyPropertyModel::VideoInputProxyPropertyModel(VideoInputPropertyModel *source, QObject *parent)
    : VideoInputProxyModelRole(parent)
{
    // The key is copied once here; with a null source m_key stays default-constructed.
    if (source)
        m_key = source->key();
    setSourceModel(source);
}

void VideoInputProxyPropertyModel::liveControlProfileChanged(const Archive::ObjectChangeSignal &change)
{
    handleLiveControlProfileChange(change);
}

void VideoInputProxyPropertyModel::activePresetChanged(const Archive::ObjectChangeSignal &change)
{
    handlePresetChange(change);
}

void VideoInputProxyPropertyModel::handlePresetChange(const Archive::ObjectChangeSignal &change)
{
    // A missing object or one of another type counts as not using this input. Moving from this
    // input to another gives true and false, so it refreshes; an edit that keeps the input gives
    // equal flags and does nothing.
    const auto *before = change.oldObject.as<Preset>();
    const auto *after = change.newObject.as<Preset>();
    const bool wasSource = before && before->videoInput == m_key;
    const bool isSource = after && after->videoInput == m_key;
    if (wasSource != isSource)
        refreshLiveControl();
}

void VideoInputProxyPropertyModel::applyControls(const LiveControlProfile &)
{
    Archive::ConstArrayIterator values = Archive::ConstArrayIterator::committed(LIVE_CONTROL_ARRAY_ID);
    while (values.next()) {
        const auto *value = values.object().as<LiveControlValue>();
        if (!value || value->target != VideoInputTarget || value->videoInputKey != m_key)
            continue;
        // Code 3 gives property 35; code 10 gives -1 and is skipped.
        const int property = propertyForParameter(value->code);
        if (property >= 0)
            setControlled(property, value->value, values.id());
    }
}

void VideoInputProxyPropertyModel::resetControls()
{
    for (int i = 0; i < ControlCount; ++i)
        resetControl(FirstControlled + i, NoLiveValue);
}

QVariant VideoInputProxyPropertyModel::liveValue(int property, const QVariant &sourceValue, double liveValue) const
{
    if (controlIndex(property) < 0)
        return sourceValue;
    return liveSum(sourceValue, liveValue, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
}

void VideoInputProxyPropertyModel::notifyControlledProperties()
{
    // Two passes, so listeners hear the value changes before the first flag change.
    for (int i = 0; i < ControlCount; ++i)
        emitValueChanged(FirstControlled + i);
    for (int i = 0; i < ControlCount; ++i)
        emitFlagsChanged(FirstControlled + i);
}

int VideoInputProxyPropertyModel::controlIndex(int property) const
{
    // Property 41 gives index 9, and 42 gives -1.
    const int index = property - FirstControlled;
    return index >= 0 && index < ControlCount ? index : -1;
}

int VideoInputProxyPropertyModel::propertyForParameter(int parameterCode) const
{
    return parameterCode >= 0 && parameterCode < ControlCount ? FirstControlled + parameterCode : -1;
}
