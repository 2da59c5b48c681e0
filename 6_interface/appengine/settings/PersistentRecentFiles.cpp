#include "appengine/settings/PersistentRecentFiles.h"

#include "appengine/settings/VersionedSettings.h"

#include <QFileInfo>

PersistentRecentFiles::PersistentRecentFiles(const QString &keyPrefix, uint maxCount, QObject *parent)
    : RecentFiles(maxCount, parent), m_keyPrefix(keyPrefix)
{ }

QString PersistentRecentFiles::entryKey(uint n) const
{
    return RecentFiles::tr("%1%2").arg(m_keyPrefix).arg(n);
}

void PersistentRecentFiles::load()
{
    m_files.clear();
    VersionedSettings *settings = VersionedSettings::instance();
    for (uint n = 1; n <= maxCount(); ++n) {
        const QVariant stored = settings->value(entryKey(n), QVariant(), true);
        if (stored.isNull() || stored.userType() != QMetaType::QString)
            continue;
        const QString path = stored.toString();
        if (QFileInfo::exists(path))
            m_files.append(path);
    }
}

void PersistentRecentFiles::save()
{
    VersionedSettings *settings = VersionedSettings::instance();
    for (int i = 0; i < m_files.size(); ++i)
        settings->setValue(entryKey(uint(i + 1)), m_files[i]);
    for (uint n = uint(m_files.size()) + 1; n <= maxCount(); ++n)
        settings->remove(entryKey(n), true);
}

bool PersistentRecentFiles::add(const QString &path)
{
    const bool added = RecentFiles::add(path);
    save();
    return added;
}

bool PersistentRecentFiles::remove(const QString &path)
{
    if (!RecentFiles::remove(path))
        return false;
    save();
    return true;
}

void PersistentRecentFiles::clear()
{
    RecentFiles::clear();
    save();
}
