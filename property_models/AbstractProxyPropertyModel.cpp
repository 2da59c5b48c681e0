/*
 * Stands in front of another property model and forwards reads, writes, steps, actions and
 * retranslation to it. Change signals of the source come back through two connections that are
 * replaced whenever the source changes. Without a source, reads give empty results and writes are
 * refused.
 */
#include "property_models/AbstractProxyPropertyModel.h"

AbstractProxyPropertyModel::AbstractProxyPropertyModel(QObject *parent) : AbstractPropertyModel(parent) { }

void AbstractProxyPropertyModel::setSourceModel(AbstractPropertyModel *source)
{
    // Setting the same source again keeps the present connections, so signals do not arrive twice.
    if (source == m_source)
        return;
    // The old source has to be disconnected before the pointer changes, or its signals would still
    // be passed on as changes of the new one.
    for (const QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_source = source;
    if (!source)
        return;
    // Only the property number is handed on; the value that came with the source's signal is not
    // used.
    m_connections.push_back(connect(source, &AbstractPropertyModel::valueChanged, this,
                                    [this](int property, const QVariant &) { emitValueChanged(property); }));
    m_connections.push_back(
        connect(source, &AbstractPropertyModel::flagsChanged, this,
                [this](int property, AbstractPropertyModel::Flags) { emitFlagsChanged(property); }));
}

QString AbstractProxyPropertyModel::title() const
{
    return m_source ? m_source->title() : QString();
}

QVariant AbstractProxyPropertyModel::value(int property) const
{
    return m_source ? m_source->value(property) : QVariant();
}

bool AbstractProxyPropertyModel::setValue(int property, const QVariant &value)
{
    return m_source && m_source->setValue(property, value);
}

bool AbstractProxyPropertyModel::stepValue(int property, const QVariant &steps)
{
    return m_source && m_source->stepValue(property, steps);
}

QVariant AbstractProxyPropertyModel::description(int property, int form) const
{
    return m_source ? m_source->description(property, form) : QVariant();
}

AbstractPropertyModel::Flags AbstractProxyPropertyModel::flags(int property) const
{
    // No source means no flags, so the property is neither enabled nor visible. This differs from
    // the base class, which shows properties by default.
    return m_source ? m_source->flags(property) : Flags();
}

QAction *AbstractProxyPropertyModel::action(int property)
{
    return m_source ? m_source->action(property) : nullptr;
}

void AbstractProxyPropertyModel::retranslate()
{
    if (m_source)
        m_source->retranslate();
}
