/*
 * Supplies the scaler's part of a live-control proxy: which profile parameter feeds which
 * property, and how a live value joins the source's value. The canvas size is the one piece of
 * state kept here, and it bounds the width and height that liveValue gives. A profile change is
 * handed on to the base class.
 */
#include "property_models/ScalerProxyPropertyModel.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <limits>

ScalerProxyPropertyModel::ScalerProxyPropertyModel(AbstractPropertyModel *source, QObject *parent)
    : ScalerProxyModelRole(parent)
{
    setSourceModel(source);
}

void ScalerProxyPropertyModel::canvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    // A change that brings no CanvasProperties object keeps the size last read, so the limits stay
    // as they were.
    if (const auto *canvas = change.newObject.as<CanvasProperties>())
        m_canvasSize = canvas->capacity.resolution;
}

void ScalerProxyPropertyModel::liveControlProfileChanged(const Archive::ObjectChangeSignal &change)
{
    handleLiveControlProfileChange(change);
}

void ScalerProxyPropertyModel::refresh()
{
    // The configuration tells the proxy of later canvas changes only; without this read a
    // desk-driven width or height would stay at 1 after a project is opened.
    const Archive::ConstObjectPtr canvas = Archive::getObject(canvasPropertiesRef);
    if (const auto *properties = canvas.as<CanvasProperties>())
        m_canvasSize = properties->capacity.resolution;
    refreshLiveControl();
}

void ScalerProxyPropertyModel::applyControls(const LiveControlProfile &)
{
    takeGlobalValues();
}

void ScalerProxyPropertyModel::resetControls()
{
    for (int property : {ActiveAreaX, ActiveAreaY, ActiveAreaWidth, ActiveAreaHeight})
        resetControl(property, NoLiveValue);
}

QVariant ScalerProxyPropertyModel::liveValue(int property, const QVariant &sourceValue, double liveValue) const
{
    // Positions may be negative and are bounded only by the 32-bit range.
    constexpr qint64 lowest = std::numeric_limits<qint32>::min();
    constexpr qint64 highest = std::numeric_limits<qint32>::max();
    switch (property) {
    case ActiveAreaX:
    case ActiveAreaY:
        return liveSum(sourceValue, liveValue, lowest, highest);
    case ActiveAreaWidth:
        // A source width of 1900 with a live value of 50.7 on a 1920-wide canvas makes 1950, which
        // is held to 1920.
        return liveSum(sourceValue, liveValue, 1, m_canvasSize.width());
    case ActiveAreaHeight:
        return liveSum(sourceValue, liveValue, 1, m_canvasSize.height());
    default:
        return sourceValue;
    }
}

void ScalerProxyPropertyModel::notifyControlledProperties()
{
    announce({ActiveAreaX, ActiveAreaY, ActiveAreaWidth, ActiveAreaHeight});
}

int ScalerProxyPropertyModel::controlIndex(int property) const
{
    // The subtraction relies on the four ids being consecutive: 13 gives index 2, and -1 marks a
    // property that is not controlled.
    return property >= ActiveAreaX && property <= ActiveAreaHeight ? property - ActiveAreaX : -1;
}

int ScalerProxyPropertyModel::propertyForParameter(int parameterCode) const
{
    // Parameter code 12 gives index 2 and so property 13, the width.
    const int index = parameterCode - FirstParameterCode;
    return index >= 0 && index < 4 ? ActiveAreaX + index : -1;
}
