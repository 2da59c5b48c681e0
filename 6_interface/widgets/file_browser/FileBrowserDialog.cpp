/*
 * Lets the user walk folders and USB drives and hands the choice to the static functions at the
 * end, which run the dialog modally through runBrowser. The way walked is kept in m_crumbs, in
 * step with the breadcrumb widget: the last crumb is the folder the model shows, and the first,
 * with an empty path, is the list of drives. m_mountGuard holds the medium while the user is on
 * it, and m_currentDevice names it so that onMediaChange can recognise its removal. Navigation,
 * selection and mode changes end in updateButtons, which asks canAccept whether Ok may be pressed.
 */
#include "widgets/file_browser/FileBrowserDialog.h"

#include "os/mounts/DiskNotification.h"
#include "os/mounts/MountGuard.h"
#include "vortan_core/Log.h"
#include "vortan_widgets/BreadcrumbWidget.h"
#include "widgets/dialogs/ZentavoMessageBox.h"
#include "widgets/file_browser/FileBrowserList.h"
#include "widgets/file_browser/FileBrowserModel.h"
#include "widgets/file_browser/FileBrowserPaths.h"
#include "zentavo_objects/IconFiles.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

namespace {

// A local static is built at first use, so the path is there whatever order the globals of the
// program are set up in. One value serves all dialogs.
QString &usbMountPointValue()
{
    static QString path = QStringLiteral("/usb");
    return path;
}

// Empty until a drive has been entered or a device set; setDirectory then mounts nothing. It
// outlives the single dialog, which is how the next one finds the medium again.
QString &lastUsbDeviceValue()
{
    static QString device;
    return device;
}

// The open dialogs that hear of media. The watcher thread posts to them under this lock, and a
// dialog leaves the set under it before it is destroyed, so a call running on the watcher thread
// is finished before the dialog goes. Lock order: the watcher's lock, then this one.
std::mutex &dialogsLock()
{
    static std::mutex lock;
    return lock;
}

// Read and changed only while dialogsLock is held, since the watcher thread walks the set.
std::set<FileBrowserDialog *> &liveDialogs()
{
    static std::set<FileBrowserDialog *> dialogs;
    return dialogs;
}

// On the drive watcher's thread: only queues the call to each dialog's own thread.
void mediaListener(const QString &device, bool inserted, void *)
{
    std::lock_guard<std::mutex> lock(dialogsLock());
    // The slot is looked up by its name and argument types at run time, so renaming onMediaChange
    // would still compile but break the call. Qt discards queued calls whose receiver has been
    // destroyed.
    for (FileBrowserDialog *dialog : liveDialogs())
        QMetaObject::invokeMethod(dialog, "onMediaChange", Qt::QueuedConnection, Q_ARG(QString, device),
                                  Q_ARG(bool, inserted));
}

FileBrowserModel::Type entryType(const QModelIndex &index)
{
    const QVariant type = index.data(FileBrowserModel::TypeRole);
    // An index without a usable type counts as a file, so it is never entered as a folder or
    // mounted as a drive.
    if (!type.canConvert<FileBrowserModel::Type>())
        return FileBrowserModel::File;
    return type.value<FileBrowserModel::Type>();
}

QFrame *separatorLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QToolButton *folderButton(QWidget *parent, const QString &name, const QString &icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    const int side = int(dpiScaled(22));
    button->setIconSize(QSize(side, side));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(iconFromFiles({icon}));
    return button;
}

} // namespace

// Builds the widgets and the model first, then connects them, then registers for media news, and
// only at the end sets the mode and shows the list of drives, because those last steps use all of
// the former.
FileBrowserDialog::FileBrowserDialog(QWidget *parent) : ZentavoDialog(parent)
{
    m_ui.upButton = folderButton(this, QStringLiteral("upButton"), QStringLiteral(":/icons/folder_up_22x22.png"));
    m_ui.newFolderButton =
        folderButton(this, QStringLiteral("newFolderButton"), QStringLiteral(":/icons/folder_new_22x22.png"));
    m_ui.breadcrumbWidget = new BreadcrumbWidget(this);
    m_ui.breadcrumbWidget->setObjectName(QStringLiteral("breadcrumbWidget"));
    m_ui.fileTable = new FileBrowserList(this);
    m_ui.fileTable->setObjectName(QStringLiteral("fileTable"));
    m_ui.filenameLabel = new QLabel(this);
    m_ui.filenameLabel->setObjectName(QStringLiteral("filenameLabel"));
    m_ui.nameEdit = new QLineEdit(this);
    m_ui.nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_ui.nameEdit->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    m_ui.buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ui.buttonBox->setObjectName(QStringLiteral("buttonBox"));

    auto *layout = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    tools->addWidget(m_ui.upButton);
    tools->addStretch(1);
    tools->addWidget(m_ui.newFolderButton);
    layout->addLayout(tools);
    layout->addWidget(m_ui.breadcrumbWidget);
    layout->addWidget(separatorLine(this));
    layout->addWidget(m_ui.fileTable, 1);
    layout->addWidget(separatorLine(this));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_ui.filenameLabel);
    bottom->addWidget(m_ui.nameEdit, 1);
    bottom->addSpacing(int(dpiScaled(8)));
    bottom->addWidget(m_ui.buttonBox);
    layout->addLayout(bottom);

    setWindowTitle(tr("File Browser"));
    m_ui.upButton->setText(tr("Up"));
    m_ui.newFolderButton->setText(tr("New Folder"));
    m_ui.filenameLabel->setText(tr("Filename"));

    m_model = new FileBrowserModel(this);
    m_ui.fileTable->setModel(m_model);
    // The list of drives says so when no drive is there; an empty folder needs no words.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // An empty directory is how the model stands for the list of drives.
        m_ui.fileTable->setEmptyText(m_model->directory().isEmpty() ? tr("No USB drive is plugged in.") : QString());
    });
    const int iconSide = int(dpiScaled(32));
    m_ui.fileTable->setIconSize(QSize(iconSide, iconSide));
    m_ui.fileTable->setSpacing(1);
    m_ui.fileTable->setFrameShape(QFrame::NoFrame);
    m_ui.fileTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette palette = m_ui.fileTable->palette();
    // All three groups are set so that the names stay white on the dialog's own background when
    // the list loses the focus or is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::transparent);
        palette.setColor(group, QPalette::Text, Qt::white);
    }
    m_ui.fileTable->setPalette(palette);
    resize(int(dpiScaled(600)), int(dpiScaled(451)));

    connect(m_ui.upButton, &QToolButton::clicked, this, [this] { goUp(); });
    connect(m_ui.newFolderButton, &QToolButton::clicked, this, [this] { onNewFolderClicked(); });
    connect(m_ui.breadcrumbWidget, &BreadcrumbWidget::breadcrumbClicked, this,
            [this](int index) { onBreadcrumbClicked(index); });
    // Ok is refused while nothing can be accepted, also when the medium went since it was enabled.
    connect(m_ui.buttonBox, &QDialogButtonBox::accepted, this, [this] {
        if (canAccept())
            accept();
    });
    connect(m_ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_ui.fileTable, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { onItemClicked(index); });
    connect(m_ui.fileTable, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { onItemDoubleClicked(index); });
    // The selection model exists only since setModel above. Setting another model later would
    // bring a new selection model, and this connection would stay with the old one.
    connect(m_ui.fileTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { onSelectionChanged(); });
    // editingFinished comes on Enter or when the field loses the focus, not at each key, so the
    // state of Ok is renewed at those moments.
    connect(m_ui.nameEdit, &QLineEdit::editingFinished, this, [this] { updateButtons(); });

    bool first = false;
    {
        std::lock_guard<std::mutex> lock(dialogsLock());
        first = liveDialogs().empty();
        liveDialogs().insert(this);
    }
    // Called after dialogsLock is released: the watcher takes its own lock before this one, and
    // registering while holding it would reverse that order and could deadlock. One listener
    // serves all open dialogs, so only the first registers it.
    if (first)
        DiskNotification::addListener(&mediaListener, nullptr);

    // At this point m_crumbs is still empty; goToRoot adds the first crumb and renews the buttons
    // that setMode has just set.
    setMode(OpenFile);
    goToRoot();
}

// Leaves the set before any member goes, so the watcher thread can no longer reach this dialog.
// The last one to leave also removes the listener, again outside the lock. The mount hold ends
// with the members afterwards.
FileBrowserDialog::~FileBrowserDialog()
{
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(dialogsLock());
        liveDialogs().erase(this);
        last = liveDialogs().empty();
    }
    if (last)
        DiskNotification::removeListener(&mediaListener);
}

QString FileBrowserDialog::usbMountPoint()
{
    return usbMountPointValue();
}

void FileBrowserDialog::setUsbMountPoint(const QString &path)
{
    // setDirectory looks for the mount point among cleaned paths by plain text comparison, so
    // "/usb/" has to become "/usb" here.
    usbMountPointValue() = QDir::cleanPath(path);
}

QString FileBrowserDialog::lastUsbDevice()
{
    return lastUsbDeviceValue();
}

void FileBrowserDialog::setLastUsbDevice(const QString &device)
{
    lastUsbDeviceValue() = device;
}

// Chooses how the list selects and whether the name field shows. Saving takes its result from the
// typed name and Directory from the folder shown, so neither needs a selection in the list.
void FileBrowserDialog::setMode(Mode mode)
{
    m_mode = mode;
    switch (mode) {
    case Save:
    case Directory:
        m_ui.fileTable->setSelectionMode(QAbstractItemView::NoSelection);
        break;
    case OpenFile:
        m_ui.fileTable->setSelectionMode(QAbstractItemView::SingleSelection);
        break;
    case OpenFiles:
        m_ui.fileTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
        break;
    }
    m_ui.filenameLabel->setVisible(mode == Save);
    m_ui.nameEdit->setVisible(mode == Save);
    updateButtons();
}

// Adds to both the crumbs and the breadcrumb widget. They must keep the same length, because a
// click on the widget reports an index that is used on m_crumbs.
void FileBrowserDialog::pushCrumb(const QString &path, const QString &text)
{
    m_crumbs.push_back({path, 0});
    m_ui.breadcrumbWidget->pushBack(text, text);
}

// Gives up only this dialog's share of the mount; a copy taken by a caller keeps the guard alive.
// With the device forgotten, pulling it out no longer raises a warning.
void FileBrowserDialog::releaseMount()
{
    m_mountGuard.reset();
    m_currentDevice.clear();
}

void FileBrowserDialog::followMountedDevice()
{
    // Keeps just the last part of the device path, "sda1" from "/dev/sda1", which is the form
    // onMediaChange compares.
    if (m_mountGuard && m_mountGuard->isMounted())
        m_currentDevice = QFileInfo(m_mountGuard->devicePath()).fileName();
}

// True for the list of drives and for folders outside the mount point, which need no medium. Below
// the mount point it asks the guard each time, so canAccept turns false as soon as the medium is
// no longer mounted.
bool FileBrowserDialog::showsMountedFolder() const
{
    const QString shown = directory();
    if (shown.isEmpty() || !FileBrowserPaths::isUnderPath(shown, usbMountPoint()))
        return true;
    return m_mountGuard && m_mountGuard->isMounted();
}

// Starts again with the single empty crumb, and drops the mount because no folder of the medium is
// shown any more.
void FileBrowserDialog::goToRoot()
{
    releaseMount();
    m_crumbs.clear();
    m_ui.breadcrumbWidget->clear();
    pushCrumb(QString(), QString());
    showCurrentCrumb();
}

// Shows the folder of the last crumb, so m_crumbs must not be empty. goUp, goToRoot and
// onBreadcrumbClicked come here once they have changed the crumbs.
void FileBrowserDialog::showCurrentCrumb()
{
    const Crumb &crumb = m_crumbs.back();
    m_model->setDirectory(crumb.path);
    // The layout has to be done now: the scroll bar still has the range of the folder just left
    // and would cut the remembered position down to it.
    m_ui.fileTable->doItemsLayout();
    m_ui.fileTable->verticalScrollBar()->setValue(crumb.scrollPosition);
    m_selectedPaths.clear();
    updateButtons();
}

void FileBrowserDialog::setDirectory(const QString &startPath)
{
    // "/data/a.stl" fills in "a.stl"; a path ending in a separator names a folder and leaves the
    // field as it is.
    if (m_mode == Save && !startPath.endsWith(QDir::separator()))
        m_ui.nameEdit->setText(QFileInfo(startPath).fileName());

    // Collects the path and all its parents, topmost first: "/usb/cases/a.stl" gives "/", "/usb",
    // "/usb/cases" and "/usb/cases/a.stl". An empty or relative path gives none, and the list of
    // drives opens.
    QStringList ancestors;
    if (!startPath.isEmpty()) {
        const QFileInfo start(QDir::cleanPath(startPath));
        if (start.isAbsolute()) {
            QString path = start.absoluteFilePath();
            for (;;) {
                ancestors.prepend(path);
                // The root is its own parent, so the loop has to stop there; the count bounds it
                // for a path that never arrives at "/".
                if (path == QLatin1String("/") || ancestors.size() > 4096)
                    break;
                path = QFileInfo(path).path();
            }
        }
    }

    m_crumbs.clear();
    m_ui.breadcrumbWidget->clear();
    pushCrumb(QString(), QString());

    const QString mountPoint = usbMountPoint();
    const int mountIndex = ancestors.indexOf(mountPoint);
    int next = 0;
    bool onMedium = false;
    // Index 0 is "/", so this holds only for a mount point below the root that lies on the way.
    // With "/usb" the index is 1.
    if (mountIndex >= 1) {
        const QString device = lastUsbDevice();
        // A medium that was pulled out is not offered, also while a holder keeps its old mount.
        if (FileBrowserPaths::cleanEntryName(device) == device && !device.isEmpty() &&
            DiskNotification::isPresent(device))
            m_mountGuard = acquireMountGuard(device);
        else
            m_mountGuard.reset();
        if (m_mountGuard && m_mountGuard->isMounted()) {
            followMountedDevice();
            pushCrumb(mountPoint, QStringLiteral("usb"));
            // The walk goes on below the mount point. "/" gets no crumb in this case, so the way
            // up from the medium leads straight to the list of drives.
            next = mountIndex + 1;
            onMedium = true;
        } else {
            // Skips the loop below, so that whatever lies in the bare mount folder is not shown as
            // if it were the medium.
            next = int(ancestors.size());
        }
    }
    for (int i = next; i < ancestors.size(); ++i) {
        const QFileInfo folder(ancestors[i]);
        // Stops at the first part that is missing or not a folder. A file at the end of the path
        // therefore opens the folder it lies in.
        if (!folder.exists() || !folder.isDir())
            break;
        // A link on the medium that leads off it ends the way there.
        if (onMedium && !FileBrowserPaths::isInsideRoot(ancestors[i], mountPoint))
            break;
        pushCrumb(ancestors[i], folder.fileName());
    }
    m_model->setDirectory(m_crumbs.back().path);
    m_selectedPaths.clear();
    updateButtons();
}

void FileBrowserDialog::setNameFilters(const QStringList &patterns)
{
    m_model->setNameFilters(patterns);
}

QString FileBrowserDialog::directory() const
{
    return m_model->directory();
}

QString FileBrowserDialog::selectedFile() const
{
    switch (m_mode) {
    case Save: {
        const QString typed = m_ui.nameEdit->text();
        // Checked again here, so a name that cannot be used or a medium that has gone gives null
        // rather than a path.
        if (!canAccept())
            return QString();
        return QDir(directory()).absoluteFilePath(typed);
    }
    case OpenFile:
    case Directory:
        return m_selectedPaths.size() == 1 ? m_selectedPaths.first() : QString();
    // Several files do not fit into one string; selectedFiles returns them.
    case OpenFiles:
        break;
    }
    return QString();
}

QStringList FileBrowserDialog::selectedFiles() const
{
    return m_mode == OpenFiles ? m_selectedPaths : QStringList();
}

// The one test behind the Ok button, a double click on a file and the saved path. The mount is
// checked first, whatever the mode.
bool FileBrowserDialog::canAccept() const
{
    if (!showsMountedFolder())
        return false;
    switch (m_mode) {
    case Save: {
        // One entry of the shown folder, also once the save cleans it as a file name.
        const QString typed = m_ui.nameEdit->text();
        // The list of drives has an empty directory, so nothing can be saved there. A name such as
        // "a/b" would lead into another folder and is refused.
        return !directory().isEmpty() && !typed.isEmpty() && !typed.contains(QLatin1Char('/')) &&
            !FileBrowserPaths::cleanEntryName(typed).isNull();
    }
    case OpenFile:
        return m_selectedPaths.size() == 1;
    case OpenFiles:
        return !m_selectedPaths.isEmpty();
    case Directory:
        return !directory().isEmpty();
    }
    return false;
}

void FileBrowserDialog::updateButtons()
{
    if (QPushButton *ok = m_ui.buttonBox->button(QDialogButtonBox::Ok))
        ok->setEnabled(canAccept());
    // One crumb means the list of drives, which has nothing above it and no place for a new
    // folder.
    const bool inTree = m_crumbs.size() != 1;
    m_ui.upButton->setEnabled(inTree);
    m_ui.newFolderButton->setEnabled(inTree);
}

void FileBrowserDialog::goUp()
{
    // At the list of drives there is nothing above; the last crumb always stays.
    if (m_crumbs.size() <= 1)
        return;
    m_crumbs.pop_back();
    // Back at the list of drives the medium is no longer in use, so its hold is dropped before the
    // list is shown.
    if (m_crumbs.size() == 1)
        releaseMount();
    m_ui.breadcrumbWidget->popBack();
    showCurrentCrumb();
}

void FileBrowserDialog::onBreadcrumbClicked(int index)
{
    const int count = int(m_crumbs.size());
    // The last crumb is the folder already shown, so a click on it does nothing.
    if (index < 0 || index >= count - 1)
        return;
    // The first crumb goes through goToRoot because leaving the medium must also release the
    // mount.
    if (index == 0) {
        goToRoot();
        return;
    }
    // With 4 crumbs and a click on index 1, two are removed, which leaves crumb 1 last with its
    // old scroll position.
    for (int i = 0; i < count - 1 - index; ++i) {
        m_crumbs.pop_back();
        m_ui.breadcrumbWidget->popBack();
    }
    showCurrentCrumb();
}

void FileBrowserDialog::onItemClicked(const QModelIndex &index)
{
    // The list has no selection while saving, so the click itself carries the name. Drives and
    // folders leave the field alone.
    if (m_mode != Save || !index.isValid() || entryType(index) != FileBrowserModel::File)
        return;
    m_ui.nameEdit->setText(index.data(FileBrowserModel::FileNameRole).toString());
}

// A file accepts the dialog if that is allowed; a drive is mounted first; drives and folders then
// share the steps at the end that add a crumb and show the new folder. Each early return leaves
// the crumbs and the shown folder as they were.
void FileBrowserDialog::onItemDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    QString folder;
    QString text;
    switch (entryType(index)) {
    case FileBrowserModel::File:
        if (canAccept())
            accept();
        return;
    case FileBrowserModel::Drive: {
        const QString device = index.data(FileBrowserModel::FileNameRole).toString();
        // The name must survive the cleaning unchanged, or it could stand for something other than
        // a single device entry.
        if (device.isEmpty() || FileBrowserPaths::cleanEntryName(device) != device)
            return;
        m_mountGuard = acquireMountGuard(device);
        if (!m_mountGuard->isMounted()) {
            reportMountFailure(device, m_mountGuard->error());
            return;
        }
        // Set only after the mount has succeeded, so a drive that failed is neither watched nor
        // remembered for the next browser.
        m_currentDevice = device;
        setLastUsbDevice(device);
        folder = usbMountPoint();
        text = QStringLiteral("USB");
        break;
    }
    case FileBrowserModel::Directory:
        folder = index.data(FileBrowserModel::PathRole).toString();
        text = QFileInfo(folder).fileName();
        // Applies only when the shown folder is on the medium: a link there that leads to, say,
        // "/etc" is not entered.
        if (FileBrowserPaths::isUnderPath(directory(), usbMountPoint()) &&
            !FileBrowserPaths::isInsideRoot(folder, usbMountPoint()))
            return;
        break;
    }
    QScrollBar *scroll = m_ui.fileTable->verticalScrollBar();
    // Must come before the push, after which back() is the new crumb. goUp and the breadcrumbs
    // bring the list back to this position.
    m_crumbs.back().scrollPosition = scroll->value();
    scroll->setValue(0);
    m_crumbs.push_back({folder, 0});
    m_model->setDirectory(folder);
    m_ui.breadcrumbWidget->pushBack(text, text);
    m_ui.fileTable->clearSelection();
    m_selectedPaths.clear();
    updateButtons();
}

QString FileBrowserDialog::mountFailureReason(int error)
{
    // Numbers with the same meaning for the user share one sentence: ENOENT, ENODEV and ENXIO all
    // say that the drive has gone.
    switch (mountFailureError(error)) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return tr("The drive is no longer there.");
    case EINVAL:
        return tr("It holds no FAT file system that the unit can read.");
    case EBUSY:
        return tr("Another USB drive is mounted, and only one can be used at a time.");
    case EACCES:
    case EPERM:
    case EROFS:
        return tr("The unit is not allowed to mount it.");
    case ENOSYS:
        return tr("This program has no access to removable media.");
    default:
        return QString::fromLocal8Bit(strerror(error));
    }
}

int FileBrowserDialog::mountFailureError(int error)
{
    // A refusal that names no reason is still a failure of the device, never "Success".
    return error != 0 ? error : EIO;
}

void FileBrowserDialog::reportMountFailure(const QString &device, int error)
{
    // Logged before the message box, which blocks until the user closes it.
    logMessage(LogPriorities::Error, "USB drive %s could not be opened: %s", qPrintable(device),
               strerror(mountFailureError(error)));
    ZentavoMessageBox::warning(this, tr("USB Drive"),
                               tr("The USB drive could not be opened.\n\n%1").arg(mountFailureReason(error)));
}

void FileBrowserDialog::onSelectionChanged()
{
    const QModelIndexList selected = m_ui.fileTable->selectionModel()->selectedIndexes();
    switch (m_mode) {
    case OpenFile:
        if (selected.size() == 1 && entryType(selected.first()) == FileBrowserModel::File)
            m_selectedPaths = QStringList{selected.first().data(FileBrowserModel::PathRole).toString()};
        break;
    case OpenFiles:
        // Built anew from the whole selection each time. Folders caught in it are left out: two
        // files and a folder give two paths.
        m_selectedPaths.clear();
        for (const QModelIndex &index : selected)
            if (entryType(index) == FileBrowserModel::File)
                m_selectedPaths << index.data(FileBrowserModel::PathRole).toString();
        break;
    // New Folder selects its entry from code even in these modes; that is no result and only the
    // buttons are renewed.
    case Save:
    case Directory:
        break;
    }
    updateButtons();
}

void FileBrowserDialog::onNewFolderClicked()
{
    const QModelIndex index = m_model->createFolder();
    // An invalid index means that no folder was made, and there is nothing to rename.
    if (!index.isValid())
        return;
    m_ui.fileTable->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_ui.fileTable->scrollTo(index);
    // Opens the name for typing at once. A direct call to edit works although the edit triggers
    // are switched off for the user.
    m_ui.fileTable->edit(index);
}

void FileBrowserDialog::onMediaChange(const QString &device, bool inserted)
{
    // The list of drives changes with insertion and removal alike, so both refresh it. Inside a
    // folder only the removal of the entered medium matters.
    if (m_model->directory().isEmpty()) {
        m_model->refresh();
        return;
    }
    if (inserted)
        return;
    if (!m_currentDevice.isEmpty() && device == m_currentDevice) {
        // Goes back before the warning: the box runs its own event loop, and the mount is already
        // released and the folder left while it waits.
        goToRoot();
        ZentavoMessageBox::warning(this, tr("Media removal"), tr("Media was removed improperly."));
    }
}

namespace {

bool runBrowser(FileBrowserDialog &dialog, FileBrowserDialog::Mode mode, const QString &caption,
                const QString &startPath, const QStringList *patterns, boost::shared_ptr<MountGuard> *guard)
{
    // The mode has to be set before the directory, because setDirectory fills the name field only
    // when saving.
    dialog.setMode(mode);
    dialog.setWindowTitle(caption);
    dialog.setDirectory(startPath);
    if (patterns)
        dialog.setNameFilters(*patterns);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The dialog's own hold ends when the calling function returns. This copy keeps the guard
    // alive while the caller works with the chosen file.
    if (guard)
        *guard = dialog.mountGuard();
    return true;
}

} // namespace

QString FileBrowserDialog::getSaveFileName(QWidget *parent, const QString &caption, const QString &startPath,
                                           const QStringList &patterns, boost::shared_ptr<MountGuard> *guard)
{
    FileBrowserDialog dialog(parent);
    if (!runBrowser(dialog, Save, caption, startPath, &patterns, guard))
        return QString();
    // Read while the dialog still exists. selectedFile tests the name and the mount once more, so
    // null is possible even after Ok.
    return dialog.selectedFile();
}

QString FileBrowserDialog::getOpenFileName(QWidget *parent, const QString &caption, const QString &startPath,
                                           const QStringList &patterns, boost::shared_ptr<MountGuard> *guard)
{
    FileBrowserDialog dialog(parent);
    if (!runBrowser(dialog, OpenFile, caption, startPath, &patterns, guard))
        return QString();
    return dialog.selectedFile();
}

QStringList FileBrowserDialog::getOpenFileNames(QWidget *parent, const QString &caption, const QString &startPath,
                                                const QStringList &patterns, boost::shared_ptr<MountGuard> *guard)
{
    FileBrowserDialog dialog(parent);
    if (!runBrowser(dialog, OpenFiles, caption, startPath, &patterns, guard))
        return {};
    return dialog.selectedFiles();
}

QString FileBrowserDialog::getExistingDirectory(QWidget *parent, const QString &caption, const QString &startPath,
                                                boost::shared_ptr<MountGuard> *guard)
{
    FileBrowserDialog dialog(parent);
    // No patterns are passed, as files are not what is chosen here.
    if (!runBrowser(dialog, Directory, caption, startPath, nullptr, guard))
        return QString();
    // The result is the folder shown at the end, not a selected entry: in this mode the selection
    // is not recorded.
    return dialog.directory();
}
