/*
 * Binds a tile to one model at a time and passes on that model's value changes.
 */
#include "appengine/pipeline/PipelineTile.h"

PipelineTile::PipelineTile(PropertyWidgetList *propertyWidgets) : m_propertyWidgets(propertyWidgets) { }

PipelineTile::~PipelineTile() = default;

void PipelineTile::setModel(AbstractPropertyModel *model)
{
    // Without this the old model would keep signalling, and rebinding the same one would signal
    // twice.
    disconnect(m_valueConnection);
    m_model = model;
    if (model)
        m_valueConnection =
            connect(model, &AbstractPropertyModel::valueChanged, this, &PipelineTile::modelValueChanged);
}
