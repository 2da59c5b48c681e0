#include "hardware/StorageRoots.h"

#include <QDir>

namespace Hardware {

StorageRoots::StorageRoots(const QString &root) : m_root(QDir::cleanPath(root))
{
    if (m_root == "/")
        m_root.clear();
}

QString StorageRoots::path(const QString &unitPath) const
{
    if (m_root.isEmpty())
        return unitPath;
    // Resolved as an absolute path first, so that "/../x" stays "/x" under the root.
    QString inside = QDir::cleanPath("/" + unitPath);
    while (inside == "/.." || inside.startsWith("/../"))
        inside = QDir::cleanPath("/" + inside.mid(3));
    return inside == "/" ? m_root : m_root + inside;
}

std::string StorageRoots::path(const std::string &unitPath) const
{
    return path(QString::fromStdString(unitPath)).toStdString();
}

} // namespace Hardware
