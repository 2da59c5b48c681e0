#pragma once
// The unpacked form of an open project file: a working folder on the user storage that the
// project database writes into, that save and auto-save pack back into the file, and that
// survives a crash so that the next open of the same file can recover it. This base class names
// the folder, makes it (with an optional ".lock" file), clears stale folders of earlier runs,
// unpacks a file into it, packs it into a file or device and removes it; the subclass gives the
// file format (header and body), the root of the folders and how old a folder is.
//
// A folder is named after the project's identity and the MD5 of the file path (folderName), so
// the same file always finds its folder again. Folders that a live object of this process is
// bound to are never deleted by another object: not by the stale-folder clean-up of a new
// project, a Save As or the open of another file, and not by a failed open of the same file.
//
// Every failure is a false (or non-zero) result with `errorText`; nothing throws. One thread at a
// time per object (the application saves from worker tasks under its project lock); the set of
// bound folders is shared by all objects and guarded inside.

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>

class ProgressReporter;
class QIODevice;
class QLockFile;

class ProjectWorkingFolder
{
public:
    // Asked when the folder of a file already holds content: true unpacks the file over it,
    // false opens the content as found.
    using DiscardExisting = std::function<bool()>;

    enum OpenResult : int { Opened = 0, OpenFailed = 1, FolderLocked = 2, OpenDamaged = 3 };

    // Releases the lock (removing ".lock"), then deletes the folder unless persistent.
    virtual ~ProjectWorkingFolder();
    ProjectWorkingFolder(const ProjectWorkingFolder &) = delete;
    ProjectWorkingFolder &operator=(const ProjectWorkingFolder &) = delete;

    // The uuid's text ("{8-4-4-4-12}", lower-case hex), then "-" and the 32 lower-case hex digits
    // of the MD5 of the path's UTF-8 bytes; the uuid text alone for an empty path.
    static QString folderName(const QString &projectFilePath, const QUuid &uuid);

    // Makes (or reuses) the folder of a project that has nothing to unpack yet, after clearing
    // stale folders. False, with errorText, when it cannot be made or locked.
    bool createWorkingFolder(const QUuid &uuid, const QString &projectFilePath);
    // Opened when the folder is ready; OpenFailed with errorText (empty for a short header or an
    // unreadable archive); FolderLocked when a live owner holds its lock and it may not be broken;
    // OpenDamaged, with the archive's text, when the file is a gzip stream that fails its check
    // (a damaged project file, never to be read as anything else).
    // discardExisting is asked only when the folder already holds visible entries; a null one
    // keeps them. Entries are unpacked only through FileArchive, which refuses names that leave
    // the folder and passes over links.
    int openProjectFile(const QString &path, const DiscardExisting &discardExisting,
                        ProgressReporter *progress = nullptr);
    // Writes the project file atomically and durably: on any failure the file at path keeps its
    // previous content, also across a crash during the write.
    bool saveToFile(const QString &path, ProgressReporter *progress = nullptr);
    // Header and body to an open device (files, temporary files sent to clients).
    bool writeProjectFile(QIODevice *device, ProgressReporter *progress = nullptr);
    // Deletes the current folder with everything below it (unless another live object is bound
    // to it) and forgets it.
    void removeWorkingFolder();

    const QString &errorText() const { return m_errorText; }
    // Absolute; empty when there is none.
    const QString &workingFolder() const { return m_workingFolder; }

protected:
    // maxFolders (at least 1): the clean-up leaves at most maxFolders - 1 dated folders.
    ProjectWorkingFolder(bool persistent, uint32_t maxFolders);

    virtual bool usesLockFile() const;
    virtual QUuid projectUuid() const = 0;
    // The absolute folder below which the working folders are made; empty when there is none.
    virtual QString workingFoldersRoot() const = 0;
    // When the folder's content was last written; null for an undated folder (always cleared).
    virtual QDateTime folderTimestamp(const QString &folderPath) const;
    // Removes content that must not survive into a fresh unpack; true means failure, with the text.
    virtual bool clearCachedData(const QString &folderPath, QString &errorText);
    virtual bool mayBreakLock() const;
    virtual bool writeHeader(QIODevice *device, const QUuid &uuid);
    // The header bytes consumed (0 or more); -1 for a bad header (text set); -2 for a device
    // that holds less than a whole header.
    virtual int readHeader(QIODevice *device, QUuid &uuid, QString &errorText);
    virtual bool afterExtract(const QString &folderPath);
    // The body after the header; the base cannot write one.
    virtual bool writeContent(QIODevice *device, ProgressReporter *progress);

    void setErrorText(const QString &text) { m_errorText = text; }

private:
    bool createAndLock(const QString &path);
    int tryLockOrBreak(const QString &path);
    void removeStaleFolders(const QString &root);
    QString folderRoot() const;
    void bindFolder(const QString &path);
    void dropLock();

    QString m_errorText;
    bool m_persistent;
    uint32_t m_maxFolders;
    QString m_workingFolder;
    std::unique_ptr<QLockFile> m_lockFile;
};
