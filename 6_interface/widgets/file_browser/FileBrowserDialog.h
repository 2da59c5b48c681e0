#pragma once
// The built-in file chooser of the unit's screen: one folder at a time as icons with names, a row
// of breadcrumbs for the way back, Up and New Folder, and a file name field when saving. At its
// top it lists the USB drives; entering one mounts it on the USB mount point ("/usb") and holds
// the mount while the user browses it; a caller can take a copy of that hold to use the chosen
// file. A drive that cannot be mounted is not entered, with a message that says why. Pulling the
// shown medium out returns to the list of drives with a warning.
//
// Paths from outside stay inside their roots: a typed file name is one entry of the shown folder,
// a drive name one entry of "/dev", and a folder on a medium (followed through its links) lies
// on the mount point. A folder under the mount point is offered only while a medium is mounted
// there, and its medium is the one whose removal is watched.
//
// Main thread. The drive watcher's thread only queues onMediaChange to the dialog; a destroyed
// dialog gets no more calls once its destructor has returned.

#include "widgets/dialogs/ZentavoDialog.h"

#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>

#include <vector>

class BreadcrumbWidget;
class FileBrowserList;
class FileBrowserModel;
class MountGuard;
class QDialogButtonBox;
class QItemSelection;
class QLabel;
class QLineEdit;
class QModelIndex;
class QToolButton;

class FileBrowserDialog : public ZentavoDialog
{
    Q_OBJECT

public:
    enum Mode { Save = 0, OpenFile = 1, OpenFiles = 2, Directory = 3 };

    struct Crumb
    {
        QString path; // empty: the list of drives
        int scrollPosition = 0;
    };

    // The child widgets, by object name.
    struct Ui
    {
        QToolButton *upButton = nullptr;
        QToolButton *newFolderButton = nullptr;
        BreadcrumbWidget *breadcrumbWidget = nullptr;
        FileBrowserList *fileTable = nullptr;
        QLabel *filenameLabel = nullptr;
        QLineEdit *nameEdit = nullptr;
        QDialogButtonBox *buttonBox = nullptr;
    };

    explicit FileBrowserDialog(QWidget *parent = nullptr);
    ~FileBrowserDialog() override;

    // Modal choices. A rejected dialog gives null (or an empty list) and leaves *guard alone; an
    // accepted one copies its mount hold (empty when no medium was entered) into *guard when given.
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &startPath,
                                   const QStringList &patterns, boost::shared_ptr<MountGuard> *guard);
    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &startPath,
                                   const QStringList &patterns, boost::shared_ptr<MountGuard> *guard);
    static QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &startPath,
                                        const QStringList &patterns, boost::shared_ptr<MountGuard> *guard);
    static QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &startPath,
                                        boost::shared_ptr<MountGuard> *guard);

    // Where media are mounted, "/usb" unless a test points it elsewhere (set before dialogs exist).
    static QString usbMountPoint();
    static void setUsbMountPoint(const QString &path);
    // The device of the last drive entered from a list of drives, so that a later browser started
    // under the mount point mounts the same medium again.
    static QString lastUsbDevice();
    static void setLastUsbDevice(const QString &device);

    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    // Opens the deepest existing folder of the path (a file's folder); in Save mode the path's file
    // name part fills the name field. A path under the mount point mounts the remembered medium
    // while the drive watcher lists it; without it the list of drives opens.
    void setDirectory(const QString &startPath);
    void setNameFilters(const QStringList &patterns);
    QString directory() const;
    QString selectedFile() const;
    QStringList selectedFiles() const;
    bool canAccept() const;
    void updateButtons();

    const Ui &ui() const { return m_ui; }
    FileBrowserModel *model() const { return m_model; }
    const boost::shared_ptr<MountGuard> &mountGuard() const { return m_mountGuard; }
    const QString &currentDevice() const { return m_currentDevice; }
    const std::vector<Crumb> &crumbs() const { return m_crumbs; }

    // A medium came (inserted) or went; runs on the main thread.
    Q_INVOKABLE void onMediaChange(const QString &device, bool inserted);

private:
    void goToRoot();
    void showCurrentCrumb();
    void goUp();
    void onBreadcrumbClicked(int index);
    void onItemClicked(const QModelIndex &index);
    void onItemDoubleClicked(const QModelIndex &index);
    void onSelectionChanged();
    void onNewFolderClicked();
    void pushCrumb(const QString &path, const QString &text);
    void releaseMount();
    // A drive that could not be mounted is not entered: the user is told why, and the log too.
    void reportMountFailure(const QString &device, int error);
    // Why, for the user, from the error number of the drive's mount guard.
    static QString mountFailureReason(int error);
    // The error number reported: EIO for a refusal without one (0).
    static int mountFailureError(int error);
    // Under the mount point: the mounted guard's device becomes the watched one, or nothing is
    // offered when no medium is mounted.
    void followMountedDevice();
    bool showsMountedFolder() const;

    Ui m_ui;
    Mode m_mode = OpenFile;
    QStringList m_selectedPaths;
    FileBrowserModel *m_model = nullptr;
    boost::shared_ptr<MountGuard> m_mountGuard;
    std::vector<Crumb> m_crumbs;
    QString m_currentDevice;
};
