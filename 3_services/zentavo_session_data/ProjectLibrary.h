#pragma once
// The project library: the ".zvb" project files of projectsDirectory ("/mnt/projects") as a list
// model sorted by file name (case-sensitive, upper case first), with each file's modification
// time. Files are listed by the start-up scan and by addFile / importFile; a file-system watcher
// follows the listed paths, also when a save replaces the file by a new one, so a changed file's
// time is updated and a deleted one keeps its row with an invalid time until removeFile,
// removeFiles or reset drops it (or addFile gives it its time again). One library in the process
// (create / instance / destroy).
//
// Names given to the library are plain file names inside the folder: a name with a separator, "."
// or "..", or an empty name is refused (filePath gives an empty path, the operations report "not
// there"), so a client's name never reaches outside the folder.
//
// Threads: the library lives on the main thread, where its list changes and notifications
// happen. importFile and addFile may also be called from another thread: they then hand their
// list change to the main thread and return after it has run, so the main thread must keep
// processing events meanwhile. The other operations belong to the main thread.

#include <QAbstractListModel>
#include <QDateTime>
#include <QDir>
#include <QFileSystemWatcher>
#include <QString>
#include <QStringList>

#include <vector>

class MessageHandler;

class ProjectLibrary : public QAbstractListModel
{
    Q_OBJECT

public:
    struct Entry
    {
        QString name; // file name without folder
        QDateTime modified;
    };

    // Qt::DisplayRole and NameRole give the name, ModifiedRole the modification time.
    static constexpr int NameRole = Qt::UserRole + 1;
    static constexpr int ModifiedRole = Qt::UserRole + 2;

    // Makes the library when there is none (scanning the folder); a second call does nothing.
    static void create();
    // Null before create.
    static ProjectLibrary *instance();
    // Deletes the library (end of the process, tests).
    static void destroy();

    ~ProjectLibrary() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // Answered for a valid index of a listed row in column 0 or 1.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // A file of that name is in the folder.
    bool exists(const QString &name) const;
    // The absolute path of the name in the folder; empty for a name that is not a plain file name.
    QString filePath(const QString &name) const;

    // Lists a file that is already in the folder (after a save, an export or a copy); a listed
    // name takes the file's time (dataChanged when it differs, no reset).
    void addFile(const QString &absolutePath);
    // Copies the file into the folder under its own name, never over an existing file, stamps the
    // copy with the current time and lists it. False when the copy failed.
    bool importFile(const QString &sourcePath);
    // Deletes one project file and drops its row. The result of the deletion.
    bool removeFile(const QString &name);
    // removeFile for each name in order; the names deleted. Each failure is reported to the
    // handler (may be null) as "Delete Projects" / "Failed to remove <name>".
    QStringList removeFiles(const QStringList &names, MessageHandler *handler);
    // Empties the list and creates the folder again when it is missing (after the storage was
    // formatted); the folder is not read again.
    void reset();

private slots:
    void onFileChanged(const QString &path);

private:
    ProjectLibrary();
    void prepareFolder();
    void updateEntry(const QString &name, const QDateTime &modified);
    // The row's time, and dataChanged for it when the time differs.
    void setModified(int row, const QDateTime &modified);
    void registerFile(const QString &absolutePath);
    void sortEntries();
    // The row whose name equals the name without regard to case; -1 when none does.
    int rowOf(const QString &name) const;

    QDir m_folder;
    QFileSystemWatcher m_watcher;
    std::vector<Entry> m_entries;
};
