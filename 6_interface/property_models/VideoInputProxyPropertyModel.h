#pragma once
// The live-control proxy of one video input model: a desk drives the input's ten processing-
// amplifier values (black level to blue highlight, properties 32 to 41) through the profile's
// parameters 0 to 9 on value objects of target kind 1 whose key is this input's. The shown value
// is the preset's plus the desk's truncated to an integer, held in the int range (hue and the
// other signed values may go negative). Everything else is the source model's. Main thread.

#include "property_models/PropertyModelRoles.h"

#include "zentavo_objects/VideoInputKey.h"

class VideoInputPropertyModel;

class VideoInputProxyPropertyModel : public VideoInputProxyModelRole
{
    Q_OBJECT

public:
    static constexpr int FirstControlled = 32;
    static constexpr int ControlCount = 10;
    // The value objects' target kind of a video input.
    static constexpr quint8 VideoInputTarget = 1;

    // The source is not owned.
    VideoInputProxyPropertyModel(VideoInputPropertyModel *source, QObject *parent);

    void liveControlProfileChanged(const Archive::ObjectChangeSignal &change) override;
    // Rebuilds the live-control set when the input becomes or stops being the preset's source.
    void activePresetChanged(const Archive::ObjectChangeSignal &change) override;
    void handlePresetChange(const Archive::ObjectChangeSignal &change);

    const VideoInputKey &key() const { return m_key; }

protected:
    void applyControls(const LiveControlProfile &profile) override;
    void resetControls() override;
    QVariant liveValue(int property, const QVariant &sourceValue, double liveValue) const override;
    void notifyControlledProperties() override;
    int controlIndex(int property) const override;
    int propertyForParameter(int parameterCode) const override;

private:
    VideoInputKey m_key;
};
