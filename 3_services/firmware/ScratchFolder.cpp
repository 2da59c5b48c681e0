/*
 * Readies an empty folder on construction and removes it on destruction, with m_ready holding how
 * the first step went.
 */
#include "firmware/ScratchFolder.h"

#include "os/files/FileSystem.h"

#include <QDir>
#include <QFileInfo>

ScratchFolder::ScratchFolder(const QString &path) : m_path{path}
{
    if (m_path.isEmpty())
        return;
    const QFileInfo info(m_path);
    if (info.isDir()) {
        // An empty folder has nothing to delete, which deletePath reports as a failure.
        m_ready = QDir(m_path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System) ||
            deletePath(info.absoluteFilePath(), true);
    } else {
        m_ready = QDir().mkpath(m_path);
    }
}

ScratchFolder::~ScratchFolder()
{
    // The folder may be gone already, hence the existence test; m_ready plays no part here.
    if (!m_path.isEmpty() && QFileInfo::exists(m_path))
        deletePath(QFileInfo(m_path).absoluteFilePath());
}
