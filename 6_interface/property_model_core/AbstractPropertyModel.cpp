/*
 * Supplies neutral defaults for property models and sends their change signals with the state read
 * back at that moment.
 */
#include "property_model_core/AbstractPropertyModel.h"

AbstractPropertyModel::AbstractPropertyModel(QObject *parent) : QObject(parent) { }

AbstractPropertyModel::~AbstractPropertyModel() = default;

QString AbstractPropertyModel::title() const
{
    return QString();
}

QObject *AbstractPropertyModel::context() const
{
    return m_context;
}

QVariant AbstractPropertyModel::value(int) const
{
    return QVariant();
}

bool AbstractPropertyModel::setValue(int, const QVariant &)
{
    return false;
}

bool AbstractPropertyModel::stepValue(int, const QVariant &)
{
    return false;
}

QVariant AbstractPropertyModel::description(int, int) const
{
    return QVariant();
}

AbstractPropertyModel::Flags AbstractPropertyModel::flags(int) const
{
    return Flags(Enabled | Visible);
}

QAction *AbstractPropertyModel::action(int)
{
    return nullptr;
}

// Update the cache before calling this: value() runs at once and its result travels in the signal,
// so an earlier call would send the old value to every receiver.
void AbstractPropertyModel::emitValueChanged(int property)
{
    emit valueChanged(property, value(property));
}

void AbstractPropertyModel::emitFlagsChanged(int property)
{
    emit flagsChanged(property, flags(property));
}
