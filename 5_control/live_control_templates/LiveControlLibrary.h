#pragma once
// The process-wide list of the live-control profile templates the user can choose from, as a list
// model: row 0 is "None", then one row per template name in the order the names were first seen.
// Templates come from the built-in folder (resources "/live_controls"), then the user folder
// (storage "/live_controls", created when missing), both searched recursively for files with the
// suffix "xml" in any case, and from the open project (addTemplateName). A name seen again
// replaces the entry in place and keeps its row.
//
// Each file is read whole by the template reader; a file that cannot be opened is skipped without
// a word, one that does not read is skipped with the logged line "Error parsing control profile
// definition <file>: <reason>".
//
// Created once by the application's initialisation and kept until the process ends. Main thread
// only.

#include "zentavo_objects/LiveControlProfileTemplate.h"

#include <QAbstractListModel>
#include <QString>

#include <vector>

class MessageHandler;

class LiveControlLibrary : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class Origin : int { BuiltIn = 0, User = 1, Project = 2 };

    struct Entry
    {
        LiveControlProfileTemplate profileTemplate;
        Origin origin = Origin::BuiltIn;
    };

    // The role of the plain template name (the display role marks user templates with "*").
    static constexpr int NameRole = Qt::UserRole + 1;

    // Creates the library over the two folders and loads them, unless it exists already (then
    // nothing happens).
    static void create(const QString &builtInFolder, const QString &userFolder);
    static void load(const QString &builtInFolder, const QString &userFolder) { create(builtInFolder, userFolder); }
    static bool exists() { return instance() != nullptr; }
    // Null before create.
    static LiveControlLibrary *instance();
    // Ends the library: the next create loads the folders anew. The program keeps its library until
    // it exits; a test program's cases each begin without one.
    static void destroy();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Row 0 for an empty name, the entry's row for a listed name, else an invalid index.
    QModelIndex indexOf(const QString &name) const;
    // The template of a row of this model; null for row 0 ("None") and an invalid index.
    const LiveControlProfileTemplate *templateAt(const QModelIndex &index) const;
    // The path of a file of this name in the user folder; empty without a user folder or for a
    // name that is not a bare file name.
    QString userFilePath(const QString &fileName) const;
    // Whether the user folder holds a file of this name (a bare file name, not a path).
    bool userFileExists(const QString &fileName) const;
    bool hasTemplateFile(const QString &fileName) const { return userFileExists(fileName); }
    // Copies each file into the user folder under its own file name and lists its template. A
    // file is copied to a temporary name there and read first; only a template that reads
    // replaces a file of the same name, so a failed copy or read keeps the old template. Each
    // failure goes to the handler (may be null): "Failed to import <path>" when the copy fails,
    // "Error parsing control profile definition <file>: <reason>" when it does not read, "Failed
    // to remove <file>" when the old file cannot be replaced. Nothing happens without a user
    // folder. Returns whether every file was imported.
    bool importTemplates(const QStringList &paths, MessageHandler *handler);
    // The template of the project: appended with the origin Project when no entry has its name,
    // otherwise nothing. Writes no file.
    void addProjectTemplate(const LiveControlProfileTemplate &profileTemplate);
    void addTemplateName(const LiveControlProfileTemplate &profileTemplate) { addProjectTemplate(profileTemplate); }
    // Inside one model reset: forgets the project's templates, as when the project is closed.
    void removeProjectTemplates();

    const std::vector<Entry> &entries() const { return m_entries; }

    // Inside one model reset: forgets every entry (the project's too) and loads the two folders
    // again, as after the storage was formatted.
    void reload();
    void reset() { reload(); }

private:
    LiveControlLibrary(const QString &builtInFolder, const QString &userFolder);

    void loadFolders();
    void loadDirectory(const QString &folder, Origin origin);
    // Reads one template file (shown in messages by shownName) and lists its template; a file that
    // does not read is logged unless quiet and reported to the handler (may be null).
    bool loadFile(const QString &path, const QString &shownName, Origin origin, bool quiet, MessageHandler *handler);
    bool importTemplate(const QString &path, MessageHandler *handler);
    void insertOrReplace(const LiveControlProfileTemplate &profileTemplate, Origin origin);
    void removeTemplatesOfOrigin(Origin origin);
    int entryIndex(const QString &name) const;

    QString m_builtInFolder;
    QString m_userFolder;
    std::vector<Entry> m_entries;
    bool m_resetting = false;
};
