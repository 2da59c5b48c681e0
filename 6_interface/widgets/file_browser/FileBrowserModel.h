#pragma once
// The list behind the built-in file browser: the contents of one folder (folders first, then the
// files that match the name patterns, each in natural order), or, with no folder set, the USB
// drives the drive watcher reports. It makes a new folder under a free default name and renames
// an entry in place; a new name is cleaned as a file name and must stay one entry of the folder.
// Nothing watches the disk: the entries change only in refresh and in a rename.
//
// Owned by the browser dialog; main thread only.

#include "widgets/file_browser/ZentavoFileIconProvider.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <vector>

class FileBrowserModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Type { File = 0, Directory = 1, Drive = 2 };
    Q_ENUM(Type)

    enum Role { PathRole = Qt::UserRole + 1, FileNameRole = Qt::UserRole + 2, TypeRole = Qt::UserRole + 3 };

    struct Entry
    {
        QString name; // shown
        QString fileName; // in the folder; the device name of a drive
        QIcon icon;
        Type type = File;
        bool editable = false; // a folder just made by createFolder, until its first edit
    };

    // Empty, and lists nothing until the first refresh.
    explicit FileBrowserModel(QObject *parent = nullptr);
    ~FileBrowserModel() override;

    // The listed folder; empty lists the drives. Both setters refresh.
    void setDirectory(const QString &path);
    const QString &directory() const { return m_directory; }
    void setNameFilters(const QStringList &patterns);
    const QStringList &nameFilters() const { return m_nameFilters; }
    // Re-reads the entries in one model reset.
    void refresh();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Qt::EditRole renames the entry; false when the name is empty, not one entry of the folder,
    // taken, or the rename fails. The entry stops being editable whatever happens.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Makes "New Folder" (else "New Folder 2", 3, ...) in the folder and returns its editable
    // entry; invalid at the list of drives or when it cannot be made.
    QModelIndex createFolder();
    // The first entry shown with exactly that text; invalid when none.
    QModelIndex indexOfName(const QString &name) const;

private:
    bool isEntry(const QModelIndex &index) const;

    QString m_directory;
    QStringList m_nameFilters;
    std::vector<Entry> m_entries;
    ZentavoFileIconProvider m_iconProvider;
};

Q_DECLARE_METATYPE(FileBrowserModel::Type)
