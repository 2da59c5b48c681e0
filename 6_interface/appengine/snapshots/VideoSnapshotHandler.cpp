/*
 * Takes an arriving video snapshot from the state change to its use. The change handler filters
 * and routes it: the eye dropper is called directly, while storing and the canvas background are
 * queued, because both run edit transactions. Storing reads the state afresh, encodes and
 * compresses the image, and then checks that the project is still the same before it changes the
 * frame store. Events run during the compression, so m_storing guards against a second store
 * starting inside the first. Most failures end in refuse, which resets the snapshot, tells the
 * user and signals false.
 */
#include "appengine/snapshots/VideoSnapshotHandler.h"

#include "appengine/tools/VideoFrameEyeDropper.h"

#include "command_helpers/FrameStoreDirectory.h"
#include "command_helpers/VideoSnapshotReset.h"
#include "commands/CanvasPropertyCommands.h"
#include "commands/CommandExecutor.h"
#include "commands/FrameCaptureRequest.h"
#include "commands/FrameStoreCommands.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoSnapshotState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ConstArrayIterator.h"
#include "archive/ObjectChangeSignal.h"
#include "vortan_core/ProgressReporter.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <future>
#include <system_error>

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("VideoSnapshotHandler", source);
}

void resetSnapshotState()
{
    // Runs an edit transaction, so it must not be called from within a change notification.
    Archive::runEditTransaction([] { return ZentavoOperations::resetVideoSnapshot(false); });
}

// The input colour description of the edited preset's input; defaults when it has no state.
Spectrel::InputTargets inputTargetsOfEditedInput()
{
    const Archive::ConstObjectPtr presetHolder = Archive::getObject(editPresetRef);
    const auto *preset = presetHolder.as<Preset>();
    if (!preset)
        return {};
    // Looks for the input whose key the edited preset names; the first match wins.
    for (auto inputs = Archive::ConstArrayIterator::committed(VIDEO_INPUT_ARRAY_ID); inputs.next();) {
        const auto *input = inputs.object().as<VideoInputState>();
        if (input && input->key == preset->videoInput)
            return input->inputTargets;
    }
    return {};
}

} // namespace

VideoSnapshotHandler::VideoSnapshotHandler(QObject *parent) : QObject(parent) { }

VideoSnapshotHandler::~VideoSnapshotHandler() = default;

void VideoSnapshotHandler::onVideoSnapshotStateChange(const Archive::ObjectChangeSignal &change)
{
    const auto *before = change.oldObject.as<VideoSnapshotState>();
    const auto *after = change.newObject.as<VideoSnapshotState>();
    // Only the arrival of an image.
    if (!after || after->image.isNull() || (before && !before->image.isNull()))
        return;
    const quint8 requester = after->completedRequest;
    if (requester == VideoSnapshotState::AreaWithTarget) {
        // A missing target byte counts as not asked by remote control. The source matters only
        // while a client is connected; without one, a capture is stored whoever asked for it.
        const bool askedByRemoteControl =
            after->targetByte && *after->targetByte == quint8(SnapshotSource::RemoteControl);
        if (remoteConnected() && !askedByRemoteControl)
            return;
    } else if (remoteConnected()) {
        return;
    }
    switch (requester) {
    case VideoSnapshotState::TwoAreas:
        if (m_dropper)
            m_dropper->onVideoSnapshotChanged(change);
        break;
    // No edit transaction inside a change notification: served from the event loop.
    case VideoSnapshotState::AreaWithTarget:
        QMetaObject::invokeMethod(this, &VideoSnapshotHandler::storeVideoSnapshot, Qt::QueuedConnection);
        break;
    case VideoSnapshotState::OneArea:
        QMetaObject::invokeMethod(this, &VideoSnapshotHandler::setSnapshotAsCanvasBackground, Qt::QueuedConnection);
        break;
    default:
        break;
    }
}

void VideoSnapshotHandler::refuse(const QString &reason)
{
    // The parameter is called reason here because the name text, used in the header, would hide
    // the translation helper called below.
    resetSnapshotState();
    if (m_display)
        m_display(text("Video Snapshot"), reason);
    emit snapshotStored(false);
}

void VideoSnapshotHandler::storeVideoSnapshot()
{
    // The event loop that runs during compression can deliver another queued call. That call ends
    // here and its request is not kept for later.
    if (m_storing)
        return;
    // Declared outside the try block because state points into it and is still read after the
    // compression, for the frame's name and image size.
    Archive::ConstObjectPtr holder;
    try {
        holder = Archive::getObject(videoSnapshotStateRef);
    } catch (const Archive::archive_exception &) {
        return;
    }
    const auto *state = holder.as<VideoSnapshotState>();
    // This call was queued, so the state may have changed since the notification; what it holds
    // now decides.
    if (!state || state->completedRequest != VideoSnapshotState::AreaWithTarget || state->image.isNull())
        return;
    const std::optional<unsigned int> number =
        state->targetValue ? std::optional<unsigned int>(unsigned(*state->targetValue)) : std::nullopt;

    // The frame is built and checked before anything of the store changes.
    std::optional<QByteArray> encoded;
    std::optional<QByteArray> compressed;
    // Remembered before any events run, to be compared after the compression. A database without a
    // UUID is given a null one, so two such databases are told apart by their id alone.
    const Archive::DatabaseId database = Archive::currentDatabaseId();
    const QUuid project = Archive::hasDatabaseUuid() ? Archive::databaseUuid() : QUuid();
    {
        if (m_progress)
            m_progress->setText(QCoreApplication::translate("QObject", "Saving Video Snapshot"));
        const ProgressReporter::ScopedStage stage(m_progress);
        if (m_progress)
            m_progress->advance();
        encoded = state->encodedImage();
        if (!encoded || encoded->isEmpty()) {
            refuse(text("The video snapshot could not be encoded, so it was not stored."));
            return;
        }
        m_storing = true;
        try {
            // A failed compression comes back as an empty array, which is tested further down.
            compressed = runAsyncProcessingEvents(
                [](const QByteArray &bytes) { return compressFrameImage(bytes).value_or(QByteArray()); }, *encoded);
        } catch (...) {
            // Without this, an exception would leave the flag set, and every later call would
            // return at the first check.
            m_storing = false;
            throw;
        }
        m_storing = false;
    }
    // Another project (or none) since the compression started: the frame is not for it.
    if (Archive::currentDatabaseId() != database || !Archive::findArray(FRAME_STORE_METADATA_ARRAY_ID) ||
        (Archive::hasDatabaseUuid() ? Archive::databaseUuid() : QUuid()) != project) {
        // Does not go through refuse, whose reset would edit the project that is open now.
        emit snapshotStored(false);
        return;
    }
    if (!compressed || compressed->isEmpty()) {
        refuse(text("The video snapshot could not be compressed, so it was not stored."));
        return;
    }

    // Room for the new frame, counting the one it replaces.
    Archive::ConstObjectPtr directoryHolder;
    const FrameStoreDirectory *directory = committedFrameStoreDirectory(directoryHolder);
    // Stays invalid when no number was asked for, when there is no directory or when the number is
    // unused; nothing is removed then.
    const Archive::ObjectId replaced = number && directory ? directory->objectIdOf(*number) : Archive::INVALID_OBJECT;
    const CommandExecutor *executor = CommandExecutor::instance();
    const std::shared_ptr<const PlatformDefinition> platform = executor ? executor->platformDefinition() : nullptr;
    const quint64 stored = Archive::objectCount(FRAME_STORE_METADATA_ARRAY_ID);
    // With a maximum of 100 and 100 frames stored, a new frame gives 101 and is refused, while one
    // that replaces a frame gives 100 and fits.
    const quint64 after = stored + 1 - (replaced != Archive::INVALID_OBJECT ? 1 : 0);
    if (!platform || after > platform->maximumStoredFrames()) {
        refuse(text("The frame store is full, so the video snapshot was not stored."));
        return;
    }

    // The old frame goes first because the new one takes over its number.
    if (replaced != Archive::INVALID_OBJECT) {
        std::unique_ptr<ArchiveCommand> removal = std::make_unique<RemoveStoredFrameCommand>(
            replaced, [] { return true; }, [] { return true; });
        removal->setText(QCoreApplication::translate("QObject", "Remove Frame From Frame Store"));
        executeCommand(removal);
    }

    auto metadata = std::make_unique<FrameImageMetadata>();
    metadata->name = FrameImageMetadata::Name(quint32(state->value));
    metadata->imageSize = state->image.size();
    metadata->imageFlag = false;
    metadata->highBitDepth = true;
    metadata->colourTargets = inputTargetsOfEditedInput();
    metadata->format = 2;
    auto data = std::make_unique<FrameImageData>();
    data->compressedImageData = *compressed;
    // The length before compression, not that of the data stored beside it.
    data->originalSize = qint32(encoded->size());
    std::unique_ptr<ArchiveCommand> capture =
        std::make_unique<CaptureFrameCommand>(FrameImage(std::move(metadata), std::move(data), number));
    const bool pushed = executeCommand(capture);
    if (!pushed) {
        refuse(text("The frame store did not accept the video snapshot."));
        return;
    }
    emit snapshotStored(true);
}

void VideoSnapshotHandler::setSnapshotAsCanvasBackground()
{
    std::unique_ptr<ArchiveCommand> command = std::make_unique<SetCanvasBackgroundCommand>();
    // When the command is not accepted, the snapshot is reset so that it does not stay behind
    // unused.
    if (!executeCommand(command))
        resetSnapshotState();
}

QByteArray VideoSnapshotHandler::runAsyncProcessingEvents(const std::function<QByteArray(const QByteArray &)> &function,
                                                          const QByteArray &input)
{
    std::future<QByteArray> result;
    try {
        // The async policy is needed: a deferred task would never report ready, and the loop below
        // would not end. The worker gets its own copies of function and input. An exception thrown
        // by the function surfaces at get, outside this try, so it is not mistaken for a failure
        // to start a thread.
        result = std::async(std::launch::async, function, input);
    } catch (const std::system_error &) {
        // No thread to be had: run it here.
        return function(input);
    }
    // The events run at least once while the work runs, however soon it ends, so what the event
    // loop holds meanwhile (a close of the project, say) always meets the work in progress.
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready);
    return result.get();
}
