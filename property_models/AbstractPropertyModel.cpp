/*
 * Supplies the base model's defaults: an empty title, and the enabled and visible flags whatever
 * the property number.
 */
#include "property_models/AbstractPropertyModel.h"

AbstractPropertyModel::AbstractPropertyModel(QObject *parent) : QObject(parent) { }

AbstractPropertyModel::~AbstractPropertyModel() = default;

QString AbstractPropertyModel::title() const
{
    return QString();
}

AbstractPropertyModel::Flags AbstractPropertyModel::flags(int) const
{
    return Enabled | Visible;
}
