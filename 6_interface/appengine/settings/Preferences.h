#pragma once
// A store of user preferences: small integer ids mapped to values, each kept under its own
// settings key and announced on every change. Values live in memory and are written through to
// the owned versioned settings at once.
//
// Main thread only.

#include "appengine/settings/VersionedSettings.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <boost/dynamic_bitset.hpp>

#include <map>

class Preferences : public QObject
{
    Q_OBJECT

public:
    // The settings store is built with the version: 0.0.0 keeps the keys outside any version
    // group. The first form uses the application's default store.
    explicit Preferences(const SoftwareVersion &version, QObject *parent = nullptr);
    Preferences(const SoftwareVersion &version, const QString &organisation, const QString &application,
                QObject *parent = nullptr);

    // Invalid for an id without a value.
    QVariant value(uint id) const;
    // Sets the key of the id (replacing an earlier one) and loads its value; no signal.
    void registerPreference(uint id, const QString &key, const QVariant &defaultValue);
    // Empty for an id that was never registered.
    QString key(uint id) const;

    bool isEnabled(uint id) const;
    // Emits `enabledChanged` also when nothing changed, except when enabling an id that was never
    // disabled.
    void setEnabled(uint id, bool enabled);

public slots:
    // Nothing when the value equals the current one; else keeps, stores and announces it.
    void setValue(uint id, const QVariant &value);

signals:
    void valueChanged(uint id, QVariant value);
    void enabledChanged(uint id, bool enabled);

protected:
    // Writes the value under the id's key; an id without a key is not stored (logged).
    virtual void store(uint id, const QVariant &value);
    // The stored value of the id's key, inheriting from older versions, else the default. A stored
    // value is given the type of a valid default when it converts (the store keeps texts).
    virtual QVariant load(uint id, const QVariant &defaultValue);

    VersionedSettings &settings() { return m_settings; }

private:
    std::map<uint, QString> m_keys;
    std::map<uint, QVariant> m_values;
    boost::dynamic_bitset<> m_disabled;
    VersionedSettings m_settings;
};
