#pragma once
// The stored frames of the project as a list: one row per frame in the order they were added (at
// load in ascending frame id), showing its name, a thumbnail, its frame id, sequence number,
// alpha flag and user number. The model owns the frame store's three actions: Export All,
// Browse... (import image files) and Video Snapshot, whose states follow the store's fill, the
// platform's capture support, low latency and the input lock. It never writes the project: the
// import ends in one StoreFramesCommand, the capture is a request of its own.
//
// Thumbnails are decoded on the main thread from the capped stored bytes (StoredFrameImage.h);
// a frame that does not decode is listed with an empty icon. The import reads, decodes and
// compresses each picture and makes its thumbnail on a worker thread, the export writes on one;
// both wait for it while handling events: a second import or export is refused meanwhile, and an
// import whose project was closed (or replaced) in the meantime stores nothing.
//
// In its own namespace because the configuration's role of the same name (ItemModelRoles.h) is
// the interface it implements. Main thread.

#include "models/ItemModelRoles.h"

#include "models/IndexLookups.h"

#include "archive/ArchiveTypes.h"
#include "archive/ObjectHandle.h"

#include <QImage>
#include <QPointer>
#include <QStandardItemModel>

#include <functional>
#include <map>
#include <memory>

class FrameImageData;
class FrameImageMetadata;
class PlatformDefinition;
class ProgressReporter;
class QAction;

namespace ItemModels {

class FrameStoreModel : public QStandardItemModel, public virtual ::FrameStoreModel, public FrameIndexLookup
{
    Q_OBJECT

public:
    enum Role {
        SequenceRole = Qt::UserRole + 1,
        FrameIdRole = Qt::UserRole + 2,
        HasAlphaRole = Qt::UserRole + 3,
        UserNumberRole = Qt::UserRole + 4,
    };
    // The user number of a frame that has none.
    static constexpr int NoUserNumber = INT_MAX;

    // The reporter of the application's progress display, null when there is none.
    using ProgressSource = std::function<ProgressReporter *()>;

    // The variant flag is the platform configuration's.
    explicit FrameStoreModel(bool variant, QObject *parent = nullptr, ProgressSource progress = {});
    ~FrameStoreModel() override;

    // The actions of the most recently made model that still lives; null when none does. The
    // frame-store panel builds its buttons from them.
    static QAction *exportAllAction();
    static QAction *browseAction();
    static QAction *videoSnapshotAction();
    // This model's own actions.
    QAction *ownExportAllAction() const { return m_exportAll; }
    QAction *ownBrowseAction() const { return m_browse; }
    QAction *ownVideoSnapshotAction() const { return m_videoSnapshot; }

    void load(bool inputLocked);
    void clear();
    void onFramesChanged(const Archive::ArrayChangeSignal &change);
    void onUserNumbersChanged(const Archive::ObjectChangeSignal &change);
    void setInputLocked(bool locked) override;
    void retranslate() override;
    // The row of the frame; invalid when it is not listed.
    QModelIndex indexOf(quint32 frameId) const override;

    // The handlers of the three actions.
    void captureFrame();
    void importImages();
    void exportAll();

    bool isBusy() const { return m_busy; }

    void projectOpened(bool inputLocked) override { load(inputLocked); }
    void projectClosed() override { clear(); }
    void framesChanged(const Archive::ArrayChangeSignal &change) override { onFramesChanged(change); }
    void frameImagesChanged(const Archive::ObjectChangeSignal &change) override { onUserNumbersChanged(change); }

signals:
    void somethingChanged();

private:
    class BusyScope;

    void createActions();
    void addFrame(const Archive::ConstObjectPtr &metadata, const FrameImageData *data);
    void addItem(quint32 sequence, Archive::ObjectId frameId, int userNumber, const QString &name, const QIcon &icon,
                 bool hasAlpha);
    void updateItem(Archive::ObjectId frameId, const FrameImageMetadata &metadata, quint32 sequence, int userNumber);
    void removeFrame(Archive::ObjectId frameId);
    bool isEmpty() const { return m_frames.empty(); }
    void setVideoProperties(const Archive::ConstObjectPtr &videoProperties);
    void updateExportAllAction();
    void updateBrowseAction();
    void updateVideoSnapshotAction();
    int userNumberOf(Archive::ObjectId frameId) const;
    quint32 capacity() const;

    bool m_variant = false;
    bool m_lowLatency = false;
    bool m_captureAllowedInLowLatency = true;
    bool m_inputLocked = false;
    // Changes with every load and clear: a long operation that began under another value belongs
    // to a project that is gone.
    quint64 m_projectGeneration = 0;
    bool m_busy = false;
    std::map<Archive::ObjectId, QStandardItem *> m_frames;
    // The thumbnails of the frames an import is storing, by the address of their compressed bytes
    // (which the stored frame shares); empty outside the import's command.
    std::map<const char *, QImage> m_importedThumbnails;
    ProgressSource m_progress;
    QAction *m_exportAll = nullptr;
    QAction *m_browse = nullptr;
    QAction *m_videoSnapshot = nullptr;
};

} // namespace ItemModels
