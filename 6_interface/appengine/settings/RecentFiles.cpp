#include "appengine/settings/RecentFiles.h"

#include <QDir>
#include <QFileInfo>

RecentFiles::RecentFiles(uint maxCount, QObject *parent) : QObject(parent), m_maxCount(maxCount) { }

QString RecentFiles::normalisedPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists()) {
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
    }
    return QDir::cleanPath(path);
}

int RecentFiles::indexOf(const QString &normalised) const
{
    for (int i = 0; i < m_files.size(); ++i) {
        if (m_files[i].compare(normalised, m_caseSensitivity) == 0)
            return i;
    }
    return -1;
}

bool RecentFiles::add(const QString &path)
{
    const QString normalised = normalisedPath(path);
    const int found = indexOf(normalised);
    if (found >= 0) {
        QString entry = m_files.takeAt(found);
        if (m_caseSensitivity == Qt::CaseInsensitive)
            entry = normalised;
        m_files.prepend(entry);
    } else {
        m_files.prepend(normalised);
        while (uint(m_files.size()) > m_maxCount)
            m_files.removeLast();
    }
    emit changed();
    return true;
}

bool RecentFiles::remove(const QString &path)
{
    const int found = indexOf(normalisedPath(path));
    if (found < 0)
        return false;
    m_files.removeAt(found);
    emit changed();
    return true;
}

void RecentFiles::clear()
{
    if (m_files.isEmpty())
        return;
    m_files.clear();
    emit changed();
}
