/*
 * Does its work with Qt's file classes and drops to POSIX calls where the details matter: mkdir's
 * errno, a link's raw target, a directory's fsync. Deleting and copying each run through one
 * private recursive function; the public functions check the path or choose what an existing
 * destination means, then hand over. Both recursions stop at the first failure and undo nothing,
 * so a failed call can leave a partly deleted or partly copied tree.
 */
#include "os/files/FileSystem.h"

#include "os/files/FileCalls.h"

#include "vortan_core/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QRegularExpression &invalidCharacterPattern()
{
    static const QRegularExpression pattern(QStringLiteral("[\\\\/?|*^<>:\"]"));
    return pattern;
}

const QRegularExpression &disallowedRunPattern()
{
    // The + makes a whole run one match, so replacing with "_" turns "a &b" into "a_b", not
    // "a__b". Letters outside ASCII match as well.
    static const QRegularExpression pattern(QStringLiteral("[^0-9a-zA-Z\\._-]+"));
    return pattern;
}

// Directories, files, hidden entries and what is neither (dangling links, sockets, fifos), so
// that a directory holding them can still be emptied.
constexpr QDir::Filters DeleteFilter = QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
// Without Hidden and System, a copy silently leaves out dot files, sockets, fifos and dangling
// links inside a tree instead of failing on them.
constexpr QDir::Filters CopyFilter = QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot;

bool existsOrIsLink(const QFileInfo &info)
{
    // exists() follows a link and is false for a dangling one; isSymLink() looks at the link
    // itself.
    return info.exists() || info.isSymLink();
}

bool isRealDirectory(const QFileInfo &info)
{
    // isDir() is also true for a link to a directory, so the second test is what keeps a deletion
    // out of the link's target.
    return info.isDir() && !info.isSymLink();
}

bool deleteEntry(const QString &path, bool contentsOnly)
{
    const QFileInfo info(path);
    if (!existsOrIsLink(info))
        return false;
    // Comes before contentsOnly is looked at: a file, or a link to a directory, is removed even
    // when only the contents were asked for.
    if (!isRealDirectory(info))
        return QFile::remove(path);
    const QDir dir(path);
    const QStringList entries = dir.entryList(DeleteFilter, QDir::NoSort);
    for (const QString &entry : entries) {
        // Passes false so that contentsOnly spares the top directory alone; subdirectories go
        // completely.
        if (!deleteEntry(path + QDir::separator() + entry, false))
            return false;
    }
    if (contentsOnly)
        return true;
    // rmdir takes only an empty directory, so an entry added since the listing makes the deletion
    // fail.
    return QDir().rmdir(path);
}

// Recreates a link to a directory with the same (possibly relative) target.
bool copyLink(const QString &source, const QString &destination)
{
    const QByteArray sourceName = QFile::encodeName(source);
    QByteArray target(4096, '\0');
    const ssize_t length = ::readlink(sourceName.constData(), target.data(), size_t(target.size()));
    // readlink cuts a long target without an error, so a completely filled buffer may hold only
    // part of it. The longest target accepted is 4095 bytes.
    if (length < 0 || length >= target.size())
        return false;
    target.truncate(int(length));
    return ::symlink(target.constData(), QFile::encodeName(destination).constData()) == 0;
}

bool copyTree(const QString &source, const QString &destination, bool replaceFails)
{
    const QFileInfo info(source);
    // Only links to directories are recreated. A link to a file falls through to QFile::copy,
    // which copies the contents of the file it points to.
    if (info.isSymLink() && info.isDir()) {
        if (existsOrIsLink(QFileInfo(destination)))
            return !replaceFails;
        return copyLink(source, destination);
    }
    if (info.isDir()) {
        // Listed before the destination is made, so a destination inside the source is not
        // copied into itself.
        const QStringList entries = QDir(source).entryList(CopyFilter);
        // mkpath also succeeds on an existing directory, so trees are merged even when
        // replaceFails is set; only files and links in them can collide.
        if (!QDir(destination).mkpath(QStringLiteral(".")))
            return false;
        for (const QString &entry : entries) {
            if (!copyTree(source + QDir::separator() + entry, destination + QDir::separator() + entry, replaceFails))
                return false;
        }
        return true;
    }
    if (!replaceFails && existsOrIsLink(QFileInfo(destination)))
        return true;
    // QFile::copy never overwrites, which is how an existing file fails the copy when replaceFails
    // is set.
    return QFile::copy(source, destination);
}

std::map<int, QString> buildErrorTexts()
{
    auto tr = [](const char *text) { return QCoreApplication::translate("FileUtils", text); };
    return {
        {QFileDevice::NoError, tr("No error occurred")},
        {QFileDevice::ReadError, tr("An error occurred when reading from the file")},
        {QFileDevice::WriteError, tr("An error occurred when writing to the file")},
        {QFileDevice::FatalError, tr("A fatal error occurred")},
        {QFileDevice::ResourceError, tr("Out of resources")},
        {QFileDevice::OpenError, tr("The file could not be opened")},
        {QFileDevice::AbortError, tr("The operation was aborted")},
        {QFileDevice::TimeOutError, tr("A timeout occurred")},
        {QFileDevice::UnspecifiedError, tr("An unspecified error occurred")},
        {QFileDevice::RemoveError, tr("The file could not be removed")},
        {QFileDevice::RenameError, tr("The file could not be renamed")},
        {QFileDevice::PositionError, tr("The position in the file could not be changed")},
        {QFileDevice::ResizeError, tr("The file could not be resized")},
        {QFileDevice::PermissionsError, tr("The file could not be accessed")},
        {QFileDevice::CopyError, tr("The file could not be copied")},
    };
}

} // namespace

QString &sanitiseFileName(QString &name)
{
    name.replace(invalidCharacterPattern(), QStringLiteral("_"));
    // Every leading dot goes: with one left the name would be hidden, "." or "..", and cleaning it
    // again would change it.
    int dots = 0;
    // The size check ends the loop for a name made only of dots: "..." becomes empty, so callers
    // must expect an empty result. "..a/b" becomes "a_b".
    while (dots < name.size() && name.at(dots) == QLatin1Char('.'))
        ++dots;
    name.remove(0, dots);
    return name;
}

bool hasInvalidFileNameCharacters(const QString &name)
{
    return disallowedRunPattern().match(name).hasMatch();
}

QString &replaceInvalidFileNameCharacters(QString &name, const QString &replacement)
{
    return name.replace(disallowedRunPattern(), replacement);
}

QString uniqueFileName(const QString &baseName, const QString &extension, const QString &directory)
{
    QString suffix = extension;
    if (!suffix.isEmpty() && !suffix.startsWith(QLatin1Char('.')))
        suffix.prepend(QLatin1Char('.'));
    QString candidate = baseName + suffix;
    const QDir dir(directory);
    if (!dir.exists())
        return candidate;
    const QString prefix = dir.absolutePath() + QDir::separator();
    // With "a.txt" and "a(1).txt" taken, the answer is "a(2).txt". Nothing is reserved: the name
    // was free only at the moment of the check.
    for (int n = 1; QFileInfo::exists(prefix + candidate); ++n)
        candidate = baseName + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + suffix;
    return candidate;
}

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) &&
        name != QLatin1String(".") && name != QLatin1String("..");
}

QString createUniqueDirectory(const QString &prefix, const QString &parentPath)
{
    // Only a null path selects the temporary folder; QDir takes an empty one as the current
    // directory.
    const QDir parent(parentPath.isNull() ? QDir::tempPath() : parentPath);
    if (!parent.exists())
        return QString();
    QString candidate = prefix;
    // mkdir itself is the test, so two callers racing for one name both get a directory of
    // their own. Only a name that is taken moves on to the next one: asking afterwards whether
    // it exists would fail a caller whose name was taken and then removed again by its owner.
    // The bound only stops a parent that refuses every name from looping forever.
    for (qint64 n = 0; n <= 1000000; ++n) {
        // An empty prefix has no first candidate and starts at "0". With prefix "job" and both
        // "job" and "job0" taken, the third pass creates "job1".
        if (!candidate.isEmpty()) {
            const QString path = QFileInfo(parent.filePath(candidate)).absoluteFilePath();
            if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
                return path;
            // Other errors, such as a missing permission, would most likely meet the next names
            // too, so the search ends here.
            if (errno != EEXIST)
                return QString();
        }
        candidate = prefix + QString::number(n);
    }
    return QString();
}

bool deletePath(const QString &path, bool contentsOnly)
{
    // A relative path would resolve against the process-wide working directory, so what gets
    // deleted would depend on whoever changed that last.
    if (QDir::isRelativePath(path)) {
        reportInternalError(QStringLiteral("Tried to delete non-absolute path %1").arg(path).toStdString(), __LINE__,
                            __FILE__);
        return false;
    }
    return deleteEntry(path, contentsOnly);
}

bool copyRecursively(const QString &source, const QString &destination)
{
    return copyTree(source, destination, false);
}

bool copyPath(const QString &source, const QString &destination)
{
    const QFileInfo info(source);
    if (!existsOrIsLink(info))
        return false;
    // For the source "/a/b" the destination "c" means "/a/b/c". A file, or a link to a directory,
    // keeps the usual meaning, relative to the working directory.
    if (isRealDirectory(info) && QDir::isRelativePath(destination))
        return copyTree(source, QDir(source).absoluteFilePath(destination), true);
    return copyTree(source, destination, true);
}

bool syncDirectory(const QString &path)
{
    FileCalls &calls = fileCalls();
    // O_DIRECTORY makes the open fail on anything but a directory. Going through fileCalls() lets
    // a test fail this step too.
    const int fd = calls.open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool synced = calls.fsync(fd) == 0;
    // close may overwrite errno, and callers such as RenameJournal build their message from it
    // after a failure, so fsync's value is kept and put back.
    const int error = errno;
    calls.close(fd);
    if (!synced)
        errno = error;
    return synced;
}

namespace FileUtils {

QString errorText(int fileError)
{
    // The texts are translated once, at the first call; a translator installed later no longer
    // changes them.
    static const std::map<int, QString> texts = buildErrorTexts();
    auto found = texts.find(fileError);
    if (found == texts.end())
        return QCoreApplication::translate("FileUtils", "Unknown error");
    return found->second;
}

} // namespace FileUtils
