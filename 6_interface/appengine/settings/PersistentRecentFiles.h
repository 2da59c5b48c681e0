#pragma once
// A recent-file list kept in the application's versioned settings (VersionedSettings::instance):
// entry n (from 1) under keyPrefix followed by n, below the current version group. Every change
// is written through at once; entries beyond the list are removed in every version group.
//
// Main thread only.

#include "appengine/settings/RecentFiles.h"

class PersistentRecentFiles : public RecentFiles
{
    Q_OBJECT

public:
    PersistentRecentFiles(const QString &keyPrefix, uint maxCount, QObject *parent = nullptr);

    const QString &keyPrefix() const { return m_keyPrefix; }
    // The store key of entry n (from 1).
    QString entryKey(uint n) const;

    // Replaces the list, without a signal, by the stored entries that name existing files, in
    // stored order (inheriting from older versions). Missing files are skipped but stay stored.
    void load();
    void save();

public slots:
    bool add(const QString &path) override;
    bool remove(const QString &path) override;
    void clear() override;

private:
    QString m_keyPrefix;
};
