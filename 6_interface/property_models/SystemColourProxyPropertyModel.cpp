/*
 * Attaches the global colour model as the proxy's source and answers takeControls by taking the
 * global value objects.
 */
#include "property_models/SystemColourProxyPropertyModel.h"

SystemColourProxyPropertyModel::SystemColourProxyPropertyModel(AbstractPropertyModel *source, QObject *parent)
    : ColourProxyPropertyModel(parent)
{
    setSourceModel(source);
}

void SystemColourProxyPropertyModel::takeControls()
{
    takeGlobalValues();
}
