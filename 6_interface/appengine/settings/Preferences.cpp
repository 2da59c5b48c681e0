#include "appengine/settings/Preferences.h"

#include "vortan_core/Log.h"

Preferences::Preferences(const SoftwareVersion &version, QObject *parent) : QObject(parent), m_settings(version) { }

Preferences::Preferences(const SoftwareVersion &version, const QString &organisation, const QString &application,
                         QObject *parent)
    : QObject(parent), m_settings(version, organisation, application)
{ }

QVariant Preferences::value(uint id) const
{
    const auto found = m_values.find(id);
    return found == m_values.end() ? QVariant() : found->second;
}

void Preferences::setValue(uint id, const QVariant &value)
{
    const auto found = m_values.find(id);
    if (found != m_values.end() && found->second == value)
        return;
    m_values[id] = value;
    store(id, value);
    emit valueChanged(id, value);
}

void Preferences::registerPreference(uint id, const QString &key, const QVariant &defaultValue)
{
    m_keys[id] = key;
    m_values[id] = load(id, defaultValue);
}

QString Preferences::key(uint id) const
{
    const auto found = m_keys.find(id);
    return found == m_keys.end() ? QString() : found->second;
}

bool Preferences::isEnabled(uint id) const
{
    return id >= m_disabled.size() || !m_disabled.test(id);
}

void Preferences::setEnabled(uint id, bool enabled)
{
    if (id >= m_disabled.size()) {
        if (enabled)
            return;
        m_disabled.resize(size_t(id) + 1);
    }
    m_disabled.set(id, !enabled);
    emit enabledChanged(id, enabled);
}

void Preferences::store(uint id, const QVariant &value)
{
    const auto found = m_keys.find(id);
    if (found == m_keys.end()) {
        logMessage(LogPriorities::Warning, "Preferences::store() - preference %u has no key; not stored", id);
        return;
    }
    m_settings.setValue(found->second, value);
}

QVariant Preferences::load(uint id, const QVariant &defaultValue)
{
    QVariant loaded = m_settings.value(key(id), defaultValue, true);
    if (defaultValue.isValid() && loaded.userType() != defaultValue.userType()) {
        QVariant converted = loaded;
        if (converted.convert(defaultValue.userType()))
            loaded = converted;
    }
    return loaded;
}
