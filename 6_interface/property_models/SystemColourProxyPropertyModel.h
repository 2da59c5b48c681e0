#pragma once
// The live-control proxy of the global colour model: it takes the value objects that target the
// whole output (target kind 0). Main thread.

#include "property_models/ColourProxyPropertyModel.h"

class SystemColourProxyPropertyModel : public ColourProxyPropertyModel
{
    Q_OBJECT

public:
    // The source is not owned.
    SystemColourProxyPropertyModel(AbstractPropertyModel *source, QObject *parent);

protected:
    void takeControls() override;
};
