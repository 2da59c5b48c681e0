#pragma once
// A settings store that keeps the settings of each software version apart: every key lies below a
// top-level group named after the version that wrote it (the full form of the version, "3.6.0" or
// "3.6.0.BETA1"), and a newer version inherits a value from the newest older group the first time
// it reads it, copying it into its own group. Version 0.0.0 keeps its keys without any group and
// never inherits (the preferences use such a store).
//
// Two keys have a fixed meaning inside a version group: "ClearSettingsOnStartup" (true: the next
// construction by that version clears the whole store, unversioned keys included) and
// "InheritsOlderVersions" (false: a later version looking back stops at this group).
//
// The table of older versions is built once, at construction. Main thread only.

#include "vortan_core/SoftwareVersion.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>

class VersionedSettings : public QObject
{
    Q_OBJECT

public:
    struct OlderVersion
    {
        QString group;
        bool inheritsOlderVersions = true;
    };
    // Newest first.
    using OlderVersions = std::map<SoftwareVersion, OlderVersion, std::greater<SoftwareVersion>>;

    // On the application's default store (its organisation and application names).
    explicit VersionedSettings(const SoftwareVersion &version, QObject *parent = nullptr);
    VersionedSettings(const SoftwareVersion &version, const QString &organisation, const QString &application,
                      QObject *parent = nullptr);

    // The application's instance, built on first use with the program's software version on the
    // default store; never destroyed.
    static VersionedSettings *instance();

    // The store key: group + "/" + key with a group; else the current group + "/" + key, or the
    // key unchanged when the version's major, minor and patch are all 0.
    QString versionedKey(const QString &key, const QString &group = QString()) const;

    void setValue(const QString &key, const QVariant &value);
    // The value of the current group; when it has none (a null value counts as none) and inherit
    // is set, the first value found walking back through the older groups, which is then copied
    // into the current group. The walk passes a group without the value only when that group
    // inherits. Nothing is written when the default is returned.
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant(), bool inherit = true);
    // With allVersions also below every older group, whether it inherits or not.
    void remove(const QString &key, bool allVersions = false);
    void removeGroup(const QString &group, bool allVersions = false);
    // Makes the next construction by this version clear the store.
    void setClearSettingsOnStartup();
    // The keys of the group in the current group, each as group + "/" + name.
    QStringList childKeys(const QString &group);

    const SoftwareVersion &version() const { return m_version; }
    const QString &currentGroup() const { return m_currentGroup; }
    const OlderVersions &olderVersions() const { return m_olderVersions; }
    QSettings &store() { return m_store; }

private:
    void start();
    void scanOlderVersions();
    bool isUnversioned() const;

    QSettings m_store;
    SoftwareVersion m_version;
    QString m_currentGroup;
    OlderVersions m_olderVersions;
};
