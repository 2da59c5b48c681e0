/*
 * Keeps settings below a group named after one software version and lets reads fall back to the
 * groups of older versions. Both constructors end in start, which fixes the group name, builds the
 * table of older versions and then carries out a pending clear. Later reads and removals walk that
 * table, while setValue touches the current group alone. The table is not rebuilt, so older groups
 * that appear in the store afterwards stay unnoticed.
 */
#include "appengine/settings/VersionedSettings.h"

#include "appengine/settings/ApplicationVersion.h"

namespace {

const QString ClearSettingsOnStartupKey = QStringLiteral("ClearSettingsOnStartup");
const QString InheritsOlderVersionsKey = QStringLiteral("InheritsOlderVersions");

} // namespace

VersionedSettings::VersionedSettings(const SoftwareVersion &version, QObject *parent)
    : QObject(parent), m_version(version)
{
    start();
}

VersionedSettings::VersionedSettings(const SoftwareVersion &version, const QString &organisation,
                                     const QString &application, QObject *parent)
    : QObject(parent), m_store(organisation, application), m_version(version)
{
    start();
}

VersionedSettings *VersionedSettings::instance()
{
    // The default store takes its names from QCoreApplication, so the organisation and application
    // names must be set before the first call.
    static VersionedSettings *const settings = new VersionedSettings(applicationSoftwareVersion());
    return settings;
}

bool VersionedSettings::isUnversioned() const
{
    return m_version.major == 0 && m_version.minor == 0 && m_version.patch == 0;
}

void VersionedSettings::start()
{
    if (!isUnversioned()) {
        m_currentGroup = m_version.toString(true);
        scanOlderVersions();
    }

    // Read from this version's own group only: an older version's request to clear was meant for
    // that version's next start.
    const QVariant clear = m_store.value(versionedKey(ClearSettingsOnStartupKey));
    if (!clear.isNull() && clear.toBool()) {
        m_store.clear();
        setValue(ClearSettingsOnStartupKey, false);
        // A later version that misses a value here stops at this group instead of looking further
        // back.
        setValue(InheritsOlderVersionsKey, false);
    }
}

void VersionedSettings::scanOlderVersions()
{
    m_olderVersions.clear();
    const QStringList groups = m_store.childGroups();
    for (const QString &name : groups) {
        const SoftwareVersion found = SoftwareVersion::fromString(name);
        // Version 0.0.0 has no group of its own, so a name that parses to it cannot stand for an
        // older version.
        if (found.major == 0 && found.minor == 0 && found.patch == 0)
            continue;
        // Passes over this version's own group and newer ones: for 3.6.0, a 3.5.0 group is kept,
        // 3.6.0 and 3.7.0 are not.
        if (!(found < m_version))
            continue;
        OlderVersion older;
        older.group = found.toString(true);
        const QVariant inherits = m_store.value(older.group + QLatin1Char('/') + InheritsOlderVersionsKey);
        if (!inherits.isNull())
            older.inheritsOlderVersions = inherits.toBool();
        m_olderVersions.emplace(found, older);
    }
}

QString VersionedSettings::versionedKey(const QString &key, const QString &group) const
{
    if (!group.isEmpty())
        return group + QLatin1Char('/') + key;
    if (isUnversioned())
        return key;
    return m_currentGroup + QLatin1Char('/') + key;
}

void VersionedSettings::setValue(const QString &key, const QVariant &value)
{
    m_store.setValue(versionedKey(key), value);
}

QVariant VersionedSettings::value(const QString &key, const QVariant &defaultValue, bool inherit)
{
    const QString ownKey = versionedKey(key);
    const QVariant own = m_store.value(ownKey);
    if (!own.isNull())
        return own;
    if (inherit) {
        for (const auto &[version, older] : m_olderVersions) {
            const QVariant found = m_store.value(versionedKey(key, older.group));
            if (!found.isNull()) {
                // From now on the first lookup succeeds, so later changes in the older group no
                // longer show here.
                m_store.setValue(ownKey, found);
                return found;
            }
            // Tested after the lookup, so a group that does not inherit still offers its own
            // values. If 3.5.0 has the flag false and only 3.4.0 holds the key, 3.6.0 gets the
            // default.
            if (!older.inheritsOlderVersions)
                break;
        }
    }
    return defaultValue;
}

void VersionedSettings::remove(const QString &key, bool allVersions)
{
    // Without allVersions, an older group that still holds the key can supply it again on the next
    // inheriting read.
    m_store.remove(versionedKey(key));
    if (!allVersions)
        return;
    for (const auto &[version, older] : m_olderVersions)
        m_store.remove(versionedKey(key, older.group));
}

void VersionedSettings::removeGroup(const QString &group, bool allVersions)
{
    const auto removeBelow = [this](const QString &storeGroup) {
        m_store.beginGroup(storeGroup);
        // QSettings takes an empty key as everything in the current group, so this must stay
        // between beginGroup and endGroup.
        m_store.remove(QString());
        m_store.endGroup();
    };
    removeBelow(versionedKey(group));
    if (!allVersions)
        return;
    for (const auto &[version, older] : m_olderVersions)
        removeBelow(versionedKey(group, older.group));
}

void VersionedSettings::setClearSettingsOnStartup()
{
    setValue(ClearSettingsOnStartupKey, true);
}

QStringList VersionedSettings::childKeys(const QString &group)
{
    m_store.beginGroup(versionedKey(group));
    QStringList keys = m_store.childKeys();
    m_store.endGroup();
    for (QString &name : keys)
        name.prepend(group + QLatin1Char('/'));
    return keys;
}
