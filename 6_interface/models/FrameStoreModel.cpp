/*
 * Lists the stored frames as items with thumbnails, keeps the export, browse and snapshot actions
 * up to date, and runs the import and export of image files. load fills the list from the
 * committed objects, and the change handlers follow later commits through m_frames, which maps a
 * frame id to its item. An import adds no rows itself: it executes a command, and rows appear when
 * the change is reported. Import and export exclude each other and let events run during slow
 * work, so they check after each wait that the model still exists.
 */
#include "models/FrameStoreModel.h"

#include "models/CommittedObjects.h"
#include "models/FrameTransfer.h"

#include "appengine/dialogs/Dialogs.h"
#include "appengine/dialogs/MessageBoxes.h"
#include "appengine/drawing/DrawingUtilities.h"
#include "command_helpers/FrameStoreDirectory.h"
#include "commands/CommandExecutor.h"
#include "commands/FrameCaptureRequest.h"
#include "commands/FrameStoreCommands.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/StoredFrameImage.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/ArchiveException.h"
#include "archive/ConstArrayIterator.h"
#include "os/files/FileSystem.h"
#include "vortan_core/EventLoopTask.h"
#include "vortan_core/Log.h"
#include "vortan_core/ProgressReporter.h"
#include "vortan_core/SoftwareWatchdog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

#include <cmath>
#include <vector>

namespace ItemModels {

namespace {

// The actions of the newest model; they go with it.
QPointer<QAction> s_exportAllAction;
QPointer<QAction> s_browseAction;
QPointer<QAction> s_videoSnapshotAction;

// Gives the free functions here a translation context. Changing the context string would lose the
// translations stored under it.
QString tr(const char *text)
{
    return QCoreApplication::translate("FrameStoreModel", text);
}

std::shared_ptr<const PlatformDefinition> platformDefinition()
{
    const CommandExecutor *executor = CommandExecutor::instance();
    return executor ? executor->platformDefinition() : nullptr;
}

// Every committed frame description in ascending frame id; none without a project.
template<class Visit> void forEachCommittedFrame(Visit &&visit)
{
    // An archive exception ends the walk quietly, also one thrown from within visit; the frames
    // visited before it stay handled.
    try {
        for (auto frames = Archive::ConstArrayIterator::committed(FRAME_STORE_METADATA_ARRAY_ID); frames.next();) {
            // Callers rely on this check: onUserNumbersChanged dereferences the description
            // without testing it again.
            if (frames.object().as<FrameImageMetadata>())
                visit(frames.object());
        }
    } catch (const Archive::archive_exception &) { }
}

QWidget *activeWindow()
{
    return QApplication::activeWindow();
}

// An image file read, decoded, compressed and made small for its row, away from the interface
// thread: whether it existed and opened, and the frame to store (none when it is not an image the
// store keeps or did not compress) with its thumbnail.
struct PreparedImage
{
    // The three flags are kept apart so that checkLoadedImage can name the first step that failed;
    // a missing file is neither opened nor decoded.
    bool exists = false;
    bool opened = false;
    bool decoded = false;
    std::optional<FrameImage> frame;
    QImage thumbnail;
};

// Shows the "Load error" box and returns false when the image may not be stored.
bool checkLoadedImage(const QString &path, const PreparedImage &prepared, QWidget *parent)
{
    const char *error = nullptr;
    if (!prepared.exists)
        error = "An image does not exist at location \"%1\"";
    else if (!prepared.opened)
        error = "Can't open image at location \"%1\"";
    else if (!prepared.decoded)
        error = "Invalid image data at location \"%1\"";
    // An image that decoded but has no frame passes here; importImages logs that case itself.
    if (!error)
        return true;
    MessageBoxes::current().critical(parent, tr("Load error"), tr(error).arg(path));
    return false;
}

QMessageBox::StandardButton confirmImportSpace(int selected, int remaining)
{
    // The last argument of translate picks the plural form. The first arg fills both places of %1
    // and the second fills %2: with 3 places free and 8 files selected, the text offers to add the
    // first 3.
    const QString text = QCoreApplication::translate("FrameStoreModel",
                                                     "You only have space for %1 more frame(s) in the frame store. You "
                                                     "have selected %2. Only the first %1 image(s) will be added to "
                                                     "the frame store.",
                                                     nullptr, remaining)
                             .arg(remaining)
                             .arg(selected);
    return MessageBoxes::current().question(nullptr, QString(), text,
                                            QMessageBox::StandardButtons(QMessageBox::Ok | QMessageBox::Cancel));
}

// The content of an image file and its decoded image, null when it is not one the store keeps
// (also when it is larger than a stored frame may be: it could not be shown again).
QImage readImageFile(QFile &file, QByteArray &content)
{
    // On success the file is left open for the caller, which tells an unopened file from bad data
    // by that.
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    // Checked before reading, so that an oversized file is never brought into memory.
    if (file.size() > MaxStoredFrameFileBytes) {
        logMessage(LogPriorities::Warning, "Image %s is larger than a stored frame may be; not imported",
                   qUtf8Printable(file.fileName()));
        return QImage();
    }
    content = file.readAll();
    const DecodedFrame decoded = decodeFrameImageFile(content);
    if (decoded.fault == StoredFrameFault::TooLarge)
        logMessage(LogPriorities::Warning, "Image %s has more pixels than a stored frame may have; not imported",
                   qUtf8Printable(file.fileName()));
    return decoded.image;
}

// A user number as the directory keeps it (a double from the project file), as the role shows it.
int userNumberRoleValue(std::optional<double> number)
{
    // The range is tested on the double, because converting one that does not fit into an int is
    // undefined. 12.7 becomes 12, while -1, infinity and a missing number all become NoUserNumber.
    if (!number || !std::isfinite(*number) || *number < 0 || *number >= double(FrameStoreModel::NoUserNumber))
        return FrameStoreModel::NoUserNumber;
    return int(*number);
}

// The picture scaled to fit the thumbnail box, smoothly. A large picture is first brought near
// the box's size by sampling: smooth scaling over every pixel of an 8K picture would take longer
// than its decoding, for no visible difference at this size. Any thread.
QImage thumbnailOf(const QImage &image, const QSize &box)
{
    // For a box of 100 by 56 the limit is 400 by 224, so a picture of 7680 by 4320 is first
    // sampled down to 398 by 224.
    const QSize near = box * 4;
    if (image.width() > near.width() || image.height() > near.height())
        return image.scaled(near, Qt::KeepAspectRatio, Qt::FastTransformation)
            .scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Pictures smaller than the box are enlarged to it: 50 by 28 becomes 100 by 56.
    return image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The box a thumbnail fits in. Interface thread (it reads the screen's resolution).
QSize thumbnailBox()
{
    return QSize(int(dpiScaled(100)), int(dpiScaled(56)));
}

// Any thread.
PreparedImage prepareImageFile(const QString &path, const QSize &thumbnailSize)
{
    PreparedImage prepared;
    QFile file(path);
    QByteArray content;
    const QImage image = readImageFile(file, content);
    prepared.exists = file.exists();
    // Has to be asked before close, after which it would be false for every file.
    prepared.opened = file.isOpen();
    prepared.decoded = !image.isNull();
    file.close();
    if (!prepared.decoded)
        return prepared;
    prepared.frame = FrameTransfer::createFrameImage(QFileInfo(path), content, image);
    // Made as a QImage because this runs off the interface thread, where a QPixmap may not be
    // used; addFrame converts it later.
    if (prepared.frame)
        prepared.thumbnail = thumbnailOf(image, thumbnailSize);
    return prepared;
}

} // namespace

// Marks the model busy for one import or export, unless one runs already; the mark goes with the
// scope, also when the model is destroyed by events handled meanwhile.
class FrameStoreModel::BusyScope
{
public:
    // m_started takes the state from before the mark is set. A second scope opened during a
    // running import gets false, and its destructor then leaves the first one's mark alone.
    BusyScope(FrameStoreModel *model, const char *what) : m_model(model), m_started(!model->m_busy)
    {
        if (m_started)
            model->m_busy = true;
        else
            logMessage(LogPriorities::Notice, "A frame import or export is running; the %s is not started", what);
    }
    ~BusyScope()
    {
        if (m_started && m_model)
            m_model->m_busy = false;
    }
    // A copy would clear the mark when it ends, while the original operation is still running.
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

    bool started() const { return m_started; }
    // Null once the model is gone.
    const QPointer<FrameStoreModel> &model() const { return m_model; }

private:
    QPointer<FrameStoreModel> m_model;
    bool m_started;
};

FrameStoreModel::FrameStoreModel(bool variant, QObject *parent, ProgressSource progress)
    : QStandardItemModel(parent), m_variant(variant), m_progress(std::move(progress))
{
    // Only names the role that a sort compares, so that frames are ordered by sequence instead of
    // by name; rows are appended in the order they arrive.
    setSortRole(SequenceRole);
    // Changes to single rows and items all lead to one notification. A model reset is not among
    // these signals, so emptying the model does not raise it.
    connect(this, &QAbstractItemModel::dataChanged, this, &FrameStoreModel::somethingChanged);
    connect(this, &QAbstractItemModel::rowsInserted, this, &FrameStoreModel::somethingChanged);
    connect(this, &QAbstractItemModel::rowsMoved, this, &FrameStoreModel::somethingChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &FrameStoreModel::somethingChanged);
    createActions();
}

FrameStoreModel::~FrameStoreModel() = default;

QAction *FrameStoreModel::exportAllAction()
{
    return s_exportAllAction;
}

QAction *FrameStoreModel::browseAction()
{
    return s_browseAction;
}

QAction *FrameStoreModel::videoSnapshotAction()
{
    return s_videoSnapshotAction;
}

void FrameStoreModel::createActions()
{
    m_exportAll = new QAction(this);
    m_browse = new QAction(this);
    m_videoSnapshot = new QAction(this);
    connect(m_exportAll, &QAction::triggered, this, &FrameStoreModel::exportAll);
    connect(m_browse, &QAction::triggered, this, &FrameStoreModel::importImages);
    connect(m_videoSnapshot, &QAction::triggered, this, &FrameStoreModel::captureFrame);
    // From here on the static accessors answer with this model's actions. Those of an older model
    // keep working but can no longer be reached that way, and the accessors return null once the
    // newest model is gone.
    s_exportAllAction = m_exportAll;
    s_browseAction = m_browse;
    s_videoSnapshotAction = m_videoSnapshot;
    retranslate();
}

void FrameStoreModel::load(bool inputLocked)
{
    // The base class deletes the items here, and m_frames holds plain pointers to them, so the two
    // have to be emptied together.
    QStandardItemModel::clear();
    m_frames.clear();
    // An import remembers this number before it waits and stores nothing if it has changed since.
    // Any new way of replacing the project's content has to advance it too.
    ++m_projectGeneration;
    const std::shared_ptr<const PlatformDefinition> platform = platformDefinition();
    // Without a platform definition capture counts as allowed. The flag only decides whether the
    // tooltip explains a disabled snapshot action.
    m_captureAllowedInLowLatency = !platform || !(platform->lowLatencyRestrictions & PlatformFeature::FrameCapture);
    forEachCommittedFrame([&](const Archive::ConstObjectPtr &metadata) {
        // A frame's description and its image data are separate objects in two arrays under the
        // same id.
        const Archive::ConstObjectPtr data = committedObject(FRAME_STORE_DATA_ARRAY_ID, metadata.id());
        addFrame(metadata, data.as<FrameImageData>());
    });
    setVideoProperties(committedObject(videoPropertiesRef));
    setInputLocked(inputLocked);
    updateExportAllAction();
    // Also refreshes the snapshot action and the texts, which the two setters above skip when
    // their values have not changed.
    updateBrowseAction();
}

void FrameStoreModel::clear()
{
    QStandardItemModel::clear();
    m_frames.clear();
    ++m_projectGeneration;
}

void FrameStoreModel::addFrame(const Archive::ConstObjectPtr &metadataHandle, const FrameImageData *data)
{
    const auto *metadata = metadataHandle.as<FrameImageMetadata>();
    if (!metadata)
        return;
    QPixmap thumbnail;
    // Looked up by the address of the compressed bytes, the key that importImages used. A hit
    // needs the committed data to share that buffer; after a miss the picture is decoded as for
    // any other frame.
    const auto imported =
        data ? m_importedThumbnails.find(data->compressedImageData.constData()) : m_importedThumbnails.end();
    if (imported != m_importedThumbnails.end()) {
        // Made with the frame by the import, on another thread.
        thumbnail = QPixmap::fromImage(imported->second);
    } else if (data) {
        // Large pictures take long to decode.
        ScopedWatchdogOverride watchdog(LongOperationWatchdogSeconds);
        const DecodedFrame decoded = decodeStoredFrame(*data);
        if (!decoded.image.isNull())
            thumbnail = QPixmap::fromImage(thumbnailOf(decoded.image, thumbnailBox()));
    } else {
        logMessage(LogPriorities::Warning, "Stored frame %u has no image data; listed without a picture",
                   unsigned(metadataHandle.id()));
    }
    // A picture that could not be decoded leaves the pixmap null; the frame is listed all the
    // same, so that row and project agree.
    addItem(metadataHandle.sequence(), metadataHandle.id(), userNumberOf(metadataHandle.id()),
            frameDisplayName(metadata->name), QIcon(thumbnail), metadata->imageFlag);
}

void FrameStoreModel::addItem(quint32 sequence, Archive::ObjectId frameId, int userNumber, const QString &name,
                              const QIcon &icon, bool hasAlpha)
{
    auto *item = new QStandardItem;
    item->setData(name, Qt::DisplayRole);
    item->setData(name, Qt::ToolTipRole);
    item->setData(icon, Qt::DecorationRole);
    item->setData(sequence, SequenceRole);
    item->setData(quint32(frameId), FrameIdRole);
    item->setData(hasAlpha, HasAlphaRole);
    item->setData(userNumber, UserNumberRole);
    // A new QStandardItem is editable and selectable by default, so both flags are taken away from
    // each one.
    item->setFlags(item->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsSelectable));
    // Entered before appendRow, whose rowsInserted signal may lead a receiver to look the frame up
    // by id. All roles are set by then as well, so the row appears complete and needs no change
    // signals of its own.
    m_frames[frameId] = item;
    appendRow(item);
}

void FrameStoreModel::updateItem(Archive::ObjectId frameId, const FrameImageMetadata &metadata, quint32 sequence,
                                 int userNumber)
{
    const auto found = m_frames.find(frameId);
    if (found == m_frames.end())
        return;
    // Only the name, sequence and number are refreshed; the icon and the alpha role keep what
    // addItem gave them. Setting a role to the value it already has raises no signal.
    QStandardItem *item = found->second;
    const QString name = frameDisplayName(metadata.name);
    item->setData(name, Qt::DisplayRole);
    item->setData(name, Qt::ToolTipRole);
    item->setData(sequence, SequenceRole);
    item->setData(userNumber, UserNumberRole);
}

void FrameStoreModel::removeFrame(Archive::ObjectId frameId)
{
    // The order matters: the index is found through m_frames, so it is taken first. The entry then
    // goes before the row, because removeRow deletes the item and receivers of its signal must not
    // find a dangling pointer.
    const QModelIndex index = indexOf(frameId);
    m_frames.erase(frameId);
    if (index.isValid())
        removeRow(index.row());
}

QModelIndex FrameStoreModel::indexOf(quint32 frameId) const
{
    const auto found = m_frames.find(frameId);
    return found == m_frames.end() ? QModelIndex() : found->second->index();
}

int FrameStoreModel::userNumberOf(Archive::ObjectId frameId) const
{
    Archive::ConstObjectPtr holder;
    const FrameStoreDirectory *directory = committedFrameStoreDirectory(holder);
    return userNumberRoleValue(directory ? directory->numberOf(frameId) : std::nullopt);
}

void FrameStoreModel::onFramesChanged(const Archive::ArrayChangeSignal &change)
{
    if (!change.changes)
        return;
    for (const Archive::ArrayObjectChange &entry : *change.changes) {
        // Objects in the array that were not frame descriptions never got a row, so their removal
        // is ignored.
        const bool hadOld = entry.oldObject.as<FrameImageMetadata>() != nullptr;
        const auto *metadata = entry.newObject.as<FrameImageMetadata>();
        if (!metadata) {
            if (hadOld)
                removeFrame(entry.objectId);
        } else if (m_frames.count(entry.objectId)) {
            // A frame listed already (also one whose old object was not a frame description) is
            // updated in its row; a second row would outlive the frame.
            updateItem(entry.objectId, *metadata, entry.newObject.sequence(), userNumberOf(entry.objectId));
        } else {
            // The image is read from the committed state, so it has to be committed by the time
            // the description's change is reported; otherwise the frame is listed without a
            // picture.
            const Archive::ConstObjectPtr data = committedObject(FRAME_STORE_DATA_ARRAY_ID, entry.objectId);
            addFrame(entry.newObject, data.as<FrameImageData>());
        }
        updateExportAllAction();
        updateBrowseAction();
    }
}

void FrameStoreModel::onUserNumbersChanged(const Archive::ObjectChangeSignal &change)
{
    if (change.arrayId != frameStoreDirectoryRef.arrayId || change.objectId != frameStoreDirectoryRef.objectId)
        return;
    // A removed directory leaves every frame without a number.
    const auto *directory = change.newObject.as<FrameStoreDirectory>();
    // One directory holds the numbers of all frames, so a change to it means going through every
    // frame. Frames whose number stayed the same raise no change.
    forEachCommittedFrame([&](const Archive::ConstObjectPtr &metadata) {
        const int number = userNumberRoleValue(directory ? directory->numberOf(metadata.id()) : std::nullopt);
        updateItem(metadata.id(), *metadata.as<FrameImageMetadata>(), metadata.sequence(), number);
    });
}

void FrameStoreModel::setVideoProperties(const Archive::ConstObjectPtr &videoProperties)
{
    // A missing object, or one of another class, counts as low latency being off.
    const auto *video = videoProperties.as<VideoProperties>();
    const bool lowLatency = video && (video->lowLatencyEnabled || video->lowLatencyRequired);
    if (lowLatency == m_lowLatency)
        return;
    m_lowLatency = lowLatency;
    updateVideoSnapshotAction();
}

void FrameStoreModel::setInputLocked(bool locked)
{
    if (locked == m_inputLocked)
        return;
    m_inputLocked = locked;
    updateVideoSnapshotAction();
}

void FrameStoreModel::updateExportAllAction()
{
    m_exportAll->setEnabled(!isEmpty());
}

void FrameStoreModel::updateBrowseAction()
{
    m_browse->setEnabled(!ZentavoOperations::isFrameStoreFull());
    // A full store also affects the snapshot action and the note in both tooltips, so they are
    // refreshed along with it.
    updateVideoSnapshotAction();
}

void FrameStoreModel::updateVideoSnapshotAction()
{
    m_videoSnapshot->setEnabled(ZentavoOperations::canCaptureVideoSnapshot(std::nullopt));
    m_videoSnapshot->setVisible(!m_variant && ZentavoOperations::isFrameCaptureSupported());
    retranslate();
}

void FrameStoreModel::retranslate()
{
    const QString full =
        ZentavoOperations::isFrameStoreFull() ? tr("\nFrame Store full. Remove frames to free up space.") : QString();
    // Both conditions are needed: where the platform allows capture in low latency, the mode
    // disables nothing and gets no note.
    const QString lowLatency =
        m_lowLatency && !m_captureAllowedInLowLatency ? tr("\nDisabled when Low Latency is enabled ") : QString();
    const auto setTexts = [](QAction *action, const QString &text, const QString &tip) {
        action->setText(text);
        action->setToolTip(tip);
        action->setStatusTip(tip);
    };
    setTexts(m_exportAll, tr("Export All"), tr("Export all images in the frame store."));
    setTexts(m_browse, tr("Browse..."), tr("Browse for an image to add to the frame store.") + full);
    setTexts(m_videoSnapshot, tr("Video Snapshot"),
             tr("Capture a video frame and add it to the frame store.") + lowLatency + full);
}

quint32 FrameStoreModel::capacity() const
{
    // Without a platform definition the capacity is 0, so an import finds no space for any file.
    const std::shared_ptr<const PlatformDefinition> platform = platformDefinition();
    return platform ? platform->maximumStoredFrames() : 0;
}

void FrameStoreModel::captureFrame()
{
    // The request is sent only when a capture is possible; both a refusal and a failed request end
    // in the same warning.
    if (ZentavoOperations::canCaptureVideoSnapshot(std::nullopt) &&
        ZentavoOperations::captureVideoSnapshotForFrame(SnapshotSource::FrameStorePanel, std::nullopt))
        return;
    MessageBoxes::current().warning(activeWindow(), tr("Capture frame"), tr("Failed to request frame capture"));
}

void FrameStoreModel::importImages()
{
    BusyScope busy(this, "import");
    if (!busy.started())
        return;
    // Dialogs and waits let events run, and these may delete the model. This pointer is null then,
    // and no member may be touched, so it is tested after each of them.
    const QPointer<FrameStoreModel> &self = busy.model();

    QStringList files = Dialogs::current().getOpenImageFileNames(activeWindow());
    if (!self || files.isEmpty())
        return;
    // A capacity of 10 with 8 rows leaves 2, so of 5 chosen files the first 2 are kept. The lower
    // bound covers a list longer than the capacity, which would give a negative count.
    const int remaining = std::max(0, int(capacity()) - rowCount());
    if (files.size() > remaining) {
        if (confirmImportSpace(files.size(), remaining) != QMessageBox::Ok || !self)
            return;
        files = files.mid(0, remaining);
    }
    // Accepting the question with no space left gives an empty list, and nothing remains to be
    // done.
    if (files.isEmpty())
        return;

    const quint64 generation = m_projectGeneration;
    ProgressReporter *reporter = m_progress ? m_progress() : nullptr;
    ProgressReporter::ScopedStage stage(reporter, quint64(files.size()));
    if (reporter)
        reporter->setText(QStringLiteral("Importing Frames"));
    std::vector<FrameImage> frames;
    std::map<const char *, QImage> thumbnails;
    const QSize box = thumbnailBox();
    for (const QString &path : files) {
        {
            // The inner block ends this file's own stage before the outer stage advances below.
            ProgressReporter::ScopedStage step(reporter);
            if (reporter)
                reporter->setDetailText(QFileInfo(path).fileName());
            // Reading, decoding and compressing a large picture take long: another thread does
            // them while the interface goes on.
            PreparedImage prepared = runWhileEventsTurn([&path, box] { return prepareImageFile(path, box); });
            if (!self)
                return;
            if (checkLoadedImage(path, prepared, activeWindow())) {
                if (prepared.frame) {
                    // The key is taken before the frame is moved into the list. The move hands
                    // over the data it points to, so the bytes keep the address under which
                    // addFrame looks for them.
                    thumbnails.emplace(prepared.frame->data->compressedImageData.constData(),
                                       std::move(prepared.thumbnail));
                    frames.push_back(std::move(*prepared.frame));
                } else {
                    logMessage(LogPriorities::Error, "Image %s could not be compressed; not imported",
                               qUtf8Printable(path));
                }
            }
            // Tested a second time because the error box of checkLoadedImage also lets events run.
            if (!self)
                return;
        }
        // Files that failed are counted too, so that the stage reaches its full count.
        if (reporter)
            reporter->advance(1);
    }
    // The events handled meanwhile may have closed the project or opened another one.
    if (generation != m_projectGeneration) {
        logMessage(LogPriorities::Warning, "%s", "The project changed during the frame import; nothing is stored");
        return;
    }
    // The rows added by the command take the thumbnails made above instead of decoding again.
    m_importedThumbnails = std::move(thumbnails);
    executeCommandAndDispose(std::make_unique<StoreFramesCommand>(std::move(frames)));
    // The thumbnails must not outlast the command: once the bytes are freed, a later buffer could
    // get the same address and be shown with the wrong picture.
    if (self)
        m_importedThumbnails.clear();
}

void FrameStoreModel::exportAll()
{
    BusyScope busy(this, "export");
    if (!busy.started())
        return;
    const QPointer<FrameStoreModel> &self = busy.model();

    const quint32 storeCapacity = capacity();
    const QString folder = Dialogs::current().getExistingDirectory(tr("Export all frames"), QString(), activeWindow());
    if (!self || folder.isEmpty())
        return;
    const QDir directory(folder);

    // Export runs in two passes: the first settles every file name and asks about clashes, the
    // second writes the files.
    std::vector<FrameTransfer::ExportItem> items;
    std::vector<Dialogs::FileError> errors;
    bool applyToAll = false;
    Dialogs::ClashChoice choice = Dialogs::ClashChoice::Replace;
    quint32 n = 0;
    // The map keeps the frames in ascending id.
    const std::vector<Archive::ObjectId> ids = [&] {
        // The ids are copied because the clash dialog lets events run, and a frame removed
        // meanwhile would invalidate an iterator into the map.
        std::vector<Archive::ObjectId> listed;
        for (const auto &frame : m_frames)
            listed.push_back(frame.first);
        return listed;
    }();
    for (const Archive::ObjectId id : ids) {
        // Counted for skipped and failed frames as well, so a number follows the position in the
        // list: when the third frame is missing, the next one is still number 4.
        ++n;
        const Archive::ConstObjectPtr metadataHandle = committedObject(FRAME_STORE_METADATA_ARRAY_ID, id);
        const Archive::ConstObjectPtr data = committedObject(FRAME_STORE_DATA_ARRAY_ID, id);
        const auto *metadata = metadataHandle.as<FrameImageMetadata>();
        const auto *image = data.as<FrameImageData>();
        // Only the last suffix is dropped: "stage.left.png" gives "stage.left".
        const QString base = metadata ? QFileInfo(frameDisplayName(metadata->name)).completeBaseName() : QString();
        const QString numbered = FrameTransfer::numberedFrameBaseName(n, base, storeCapacity);
        // The frame may have been deleted while a clash dialog was open. It is reported at the end
        // and the others go on.
        if (!metadata || !image) {
            errors.push_back({numbered, tr("The frame is no longer in the project")});
            continue;
        }
        QString extension = FrameTransfer::frameFileExtension(metadata->imageFormat, QByteArray());
        if (extension.isEmpty()) {
            // Only frames of old projects lack a usable stored format.
            const std::optional<QByteArray> bytes = cappedFrameFileBytes(*image);
            extension = FrameTransfer::frameFileExtension(QByteArray(), bytes.value_or(QByteArray()));
        }
        if (extension.isEmpty()) {
            errors.push_back({numbered, tr("The stored image is of an unknown format")});
            continue;
        }
        QString fileName = FrameTransfer::appendExtension(numbered, extension);
        if (QFileInfo::exists(directory.filePath(fileName))) {
            // The first clash always asks, so the initial value of choice is never acted on. Once
            // an answer applies to all, later clashes reuse it without a dialog.
            if (!applyToAll) {
                const Dialogs::ClashAnswer answer = Dialogs::current().fileNameClash(fileName, activeWindow());
                if (!self)
                    return;
                applyToAll = answer.applyToAll;
                choice = answer.choice;
            }
            if (choice == Dialogs::ClashChoice::Skip)
                continue;
            // Nothing has been written at this point, so cancelling leaves the folder as it was;
            // errors gathered so far are not shown.
            if (choice == Dialogs::ClashChoice::Cancel)
                return;
            if (choice == Dialogs::ClashChoice::KeepBoth)
                fileName = uniqueFileName(numbered, extension, folder);
        }
        items.push_back({fileName, data});
    }

    ProgressReporter *reporter = m_progress ? m_progress() : nullptr;
    ProgressReporter::ScopedStage stage(reporter, quint64(items.size()));
    if (reporter)
        reporter->setText(tr("Exporting Frame"));
    for (const FrameTransfer::ExportItem &item : items) {
        if (reporter)
            reporter->setDetailText(item.fileName);
        // Another thread writes one file at a time. The references stay valid because the call
        // returns only with the result, and items is not changed during the loop.
        const std::optional<FrameTransfer::ExportError> error =
            runWhileEventsTurn([&folder, &item] { return FrameTransfer::writeFrameFile(folder, item); });
        if (!self)
            return;
        // A failed file does not stop the export; it joins the errors of the first pass, and all
        // are shown together at the end.
        if (error)
            errors.push_back(*error);
        if (reporter)
            reporter->advance(1);
    }
    if (!errors.empty())
        Dialogs::current().showFileErrors(errors, activeWindow());
}

} // namespace ItemModels
