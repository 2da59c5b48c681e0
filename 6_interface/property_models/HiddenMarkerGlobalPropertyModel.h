#pragma once
// The project's global hidden-marker parameter set (property model 28): a copy of the set of the
// video properties, without the custom image's bytes (only its file name is kept), and edits of
// it through the global HiddenMarker::Command functions. Reset puts the whole set back to its
// defaults. Main thread only.

#include "property_models/PropertyModelRoles.h"

#include "zentavo_objects/HiddenMarkerParameters.h"

class HiddenMarkerGlobalPropertyModel : public HiddenMarkerGlobalModelRole
{
    Q_OBJECT

public:
    explicit HiddenMarkerGlobalPropertyModel(QObject *parent = nullptr);

    QVariant value(int property) const override;
    bool setValue(int property, const QVariant &value) override;
    void videoPropertiesChanged(const Archive::ObjectChangeSignal &change) override
    {
        onVideoPropertiesChanged(change);
    }

    void updateFromVideoProperties(const VideoProperties &video) override;
    void resetToDefaults() override;

private:
    HiddenMarkerParameters m_parameters;
};
