/*
 * Stateless wrappers over QFile and QDir: a call leaves nothing open once it returns.
 */
#include "testing/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testing_support {

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

bool writeFileBytes(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // WriteOnly truncates, so shorter content leaves no tail of the old file; fewer bytes written
    // than asked gives false.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace testing_support
