#pragma once
// The live-control proxy of the scaler model: a desk moves and resizes the active area. The
// profile's global parameters 10 to 13 (active-area x, y, width and height; value objects of
// target kind 0) drive properties 11 to 14, whose shown value is the source's plus the desk's
// value truncated to an integer; a width or height is kept within 1 and the canvas's width or
// height (1 while the canvas size is unknown). Everything else is the source scaler model's.
// Main thread.

#include "property_models/PropertyModelRoles.h"

#include <QSize>

class ScalerProxyPropertyModel : public ScalerProxyModelRole
{
    Q_OBJECT

public:
    static constexpr int ActiveAreaX = 11;
    static constexpr int ActiveAreaY = 12;
    static constexpr int ActiveAreaWidth = 13;
    static constexpr int ActiveAreaHeight = 14;
    // The profile's parameter code of the active area's x; y, width and height follow.
    static constexpr int FirstParameterCode = 10;
    // The source is not owned.
    ScalerProxyPropertyModel(AbstractPropertyModel *source, QObject *parent);

    // Stores the canvas resolution of a CanvasProperties object; emits nothing.
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void liveControlProfileChanged(const Archive::ObjectChangeSignal &change) override;
    // Reads the canvas size, then the live-control profile.
    void refresh() override;

    QSize canvasSize() const { return m_canvasSize; }

protected:
    void applyControls(const LiveControlProfile &profile) override;
    void resetControls() override;
    QVariant liveValue(int property, const QVariant &sourceValue, double liveValue) const override;
    void notifyControlledProperties() override;
    int controlIndex(int property) const override;
    int propertyForParameter(int parameterCode) const override;

private:
    QSize m_canvasSize{-1, -1};
};
