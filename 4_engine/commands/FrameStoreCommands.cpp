#include "commands/FrameStoreCommands.h"

#include "command_helpers/FrameStoreDirectory.h"
#include "command_helpers/VideoSnapshotReset.h"
#include "commands/CommandExecutor.h"

#include "platform_definitions/PlatformDefinition.h"

#include "archive/Archive.h"

#include <limits>
#include <set>

namespace {

constexpr char AddFramesText[] = QT_TRANSLATE_NOOP("QObject", "Add frames to Frame Store");
constexpr char RemoveFrameText[] = QT_TRANSLATE_NOOP("QObject", "Remove Frame From Frame Store");

constexpr double NoNumber = std::numeric_limits<double>::infinity();
constexpr TestPatternType PatternAfterRemovedFrame = TestPatternType(22);

std::shared_ptr<const PlatformDefinition> currentPlatform()
{
    const CommandExecutor *executor = CommandExecutor::instance();
    return executor ? executor->platformDefinition() : nullptr;
}

// The compressed image bytes of a frame's data object (shared bytes are counted in full).
quint64 imageBytes(const Archive::ConstObjectPtr &data)
{
    const auto *frameData = data.as<FrameImageData>();
    return frameData ? quint64(frameData->compressedImageData.size()) : 0;
}

} // namespace

StoreFramesCommand::StoreFramesCommand(std::vector<FrameImage> &&frames)
    : ArchiveCommand(translatedUndoText<AddFramesText>), m_frames(std::move(frames))
{ }

bool StoreFramesCommand::prepare()
{
    std::set<unsigned int> asked;
    for (const FrameImage &frame : m_frames) {
        if (!frame.metadata || !frame.data || frame.data->compressedImageData.isEmpty())
            return false;
        if (frame.userNumber) {
            const unsigned int number = *frame.userNumber;
            // Two frames of one command asking for the same number would fail the redo.
            if (number < FirstFrameUserNumber || number > LastFrameUserNumber || isFrameUserNumberTaken(number) ||
                !asked.insert(number).second)
                return false;
        }
    }
    const std::shared_ptr<const PlatformDefinition> platform = currentPlatform();
    if (!platform)
        return false;
    return platform->maximumStoredFrames() >=
        Archive::objectCount(FRAME_STORE_METADATA_ARRAY_ID) + quint64(m_frames.size());
}

void StoreFramesCommand::redoApply()
{
    if (lastAction() == NoActionYet)
        storeNewFrames();
    else
        restoreFrames();
}

void StoreFramesCommand::storeNewFrames()
{
    Archive::ObjectPtr holder;
    FrameStoreDirectory &directory = editedFrameStoreDirectory(holder);
    for (FrameImage &frame : m_frames) {
        const Archive::ObjectPtr metadata(std::move(frame.metadata));
        const Archive::ObjectPtr data(std::move(frame.data));
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(FRAME_STORE_DATA_ARRAY_ID, id, data);
        const double number = frame.userNumber ? double(*frame.userNumber) : directory.lowestFreeWholeNumber();
        directory.addAs(metadata, id, Archive::CURRENT_DATABASE, number);
        m_frameIds.push_back(id);
        m_numbers.push_back(number);
    }
    m_frames.clear();
}

void StoreFramesCommand::undoApply()
{
    Archive::ObjectPtr holder;
    FrameStoreDirectory &directory = editedFrameStoreDirectory(holder);
    m_removedMetadata.clear();
    m_removedData.clear();
    for (size_t i = 0; i < m_frameIds.size(); ++i) {
        m_removedMetadata.push_back(directory.removeByNumber(Archive::CURRENT_DATABASE, m_numbers[i]));
        Archive::ConstObjectPtr data = Archive::getObject(FRAME_STORE_DATA_ARRAY_ID, m_frameIds[i]);
        Archive::removeObject(FRAME_STORE_DATA_ARRAY_ID, data);
        m_removedData.push_back(std::move(data));
    }
}

void StoreFramesCommand::restoreFrames()
{
    Archive::ObjectPtr holder;
    FrameStoreDirectory &directory = editedFrameStoreDirectory(holder);
    for (size_t i = 0; i < m_numbers.size() && i < m_removedMetadata.size() && i < m_removedData.size(); ++i) {
        directory.insertRestored(m_removedMetadata[i], Archive::CURRENT_DATABASE, m_numbers[i]);
        Archive::restoreObject(FRAME_STORE_DATA_ARRAY_ID, m_removedData[i]);
    }
    m_removedMetadata.clear();
    m_removedData.clear();
}

quint64 StoreFramesCommand::heldBytes() const
{
    quint64 bytes = 0;
    for (const FrameImage &frame : m_frames) {
        if (frame.data)
            bytes += quint64(frame.data->compressedImageData.size());
    }
    for (const Archive::ConstObjectPtr &data : m_removedData)
        bytes += imageBytes(data);
    return bytes;
}

CaptureFrameCommand::CaptureFrameCommand(FrameImage &&frame) : StoreFramesCommand({})
{
    m_frames.push_back(std::move(frame));
}

void CaptureFrameCommand::storeNewFrames()
{
    if (m_snapshotResetPending) {
        ZentavoOperations::resetVideoSnapshot(true);
        m_snapshotResetPending = false;
    }
    StoreFramesCommand::storeNewFrames();
}

RemoveStoredFrameCommand::RemoveStoredFrameCommand(unsigned int frameId,
                                                   std::function<bool()> confirmFallbackFrameRemoval,
                                                   std::function<bool()> confirmFreezeFrameRemoval)
    : ArchiveCommand(translatedUndoText<RemoveFrameText>),
      m_frameId(frameId),
      m_number(NoNumber),
      m_confirmFallbackFrameRemoval(std::move(confirmFallbackFrameRemoval)),
      m_confirmFreezeFrameRemoval(std::move(confirmFreezeFrameRemoval))
{ }

quint64 RemoveStoredFrameCommand::heldBytes() const
{
    return imageBytes(m_removedData);
}

bool RemoveStoredFrameCommand::prepare()
{
    StillImageState &state = m_stillImageState;
    state = readStillImageState();
    if (state.testPattern == StillImageState::Pattern(m_frameId)) {
        state.testPatternEnabled = false;
        state.testPattern = PatternAfterRemovedFrame;
    }
    if (state.fallbackFrame == m_frameId) {
        if (!m_confirmFallbackFrameRemoval())
            return false;
        state.fallbackFrameEnabled = false;
        state.fallbackFrame = Archive::INVALID_OBJECT;
    }
    if (state.freezeButtonFrame == m_frameId) {
        if (!m_confirmFreezeFrameRemoval())
            return false;
        state.freezeButtonFrame.reset();
    }
    return bool(Archive::getObject(FRAME_STORE_DATA_ARRAY_ID, m_frameId));
}

void RemoveStoredFrameCommand::redoApply()
{
    m_stillImageState = applyStillImageState(m_stillImageState);
    Archive::ObjectPtr holder;
    FrameStoreDirectory &directory = editedFrameStoreDirectory(holder);
    m_number = directory.numberOf(m_frameId).value_or(NoNumber);
    m_removedMetadata = directory.removeByNumber(Archive::CURRENT_DATABASE, m_number);
    m_removedData = Archive::getObject(FRAME_STORE_DATA_ARRAY_ID, m_frameId);
    Archive::removeObject(FRAME_STORE_DATA_ARRAY_ID, m_removedData);
}

void RemoveStoredFrameCommand::undoApply()
{
    Archive::ObjectPtr holder;
    FrameStoreDirectory &directory = editedFrameStoreDirectory(holder);
    // A frame that had no entry in the directory had no metadata to put back.
    if (m_removedMetadata)
        directory.insertRestored(m_removedMetadata, Archive::CURRENT_DATABASE, m_number);
    m_removedMetadata.reset();
    Archive::restoreObject(FRAME_STORE_DATA_ARRAY_ID, m_removedData);
    m_removedData.reset();
    m_stillImageState = applyStillImageState(m_stillImageState);
}
