/*
 * Forwards each call to the current source, or answers with an empty default when there is none.
 * Signals travel the other way, through the two connections made in setSourceModel, which turn a
 * source's change into the proxy's own emission. The source is held in a QPointer, so a destroyed
 * source reads as null and the same defaults apply.
 */
#include "vortan_widgets/AbstractProxyPropertyModel.h"

AbstractProxyPropertyModel::AbstractProxyPropertyModel(QObject *parent) : AbstractPropertyModel(parent) { }

void AbstractProxyPropertyModel::setSourceModel(AbstractPropertyModel *source)
{
    // Going on with the same source would also drop connections a subclass had made to it, and
    // only the two below would be restored.
    if (source == m_source)
        return;
    // Everything the old source had connected to this proxy, also a subclass's own connections.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (!source)
        return;
    // The changes are re-read through this proxy's value and flags, so overrides apply to them.
    connect(source, &AbstractPropertyModel::valueChanged, this,
            [this](int property, const QVariant &) { emitValueChanged(property); });
    // The flags the source sends are ignored, since a subclass may report different ones for the
    // same id.
    connect(source, &AbstractPropertyModel::flagsChanged, this,
            [this](int property, AbstractPropertyModel::Flags) { emitFlagsChanged(property); });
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
