#pragma once
// The undoable edits of the frame store: adding prepared frames (imported images), adding one
// frame captured from the live video, and removing one frame together with the still-image
// references to it. A frame's metadata (array 18) and image data (array 19) share one object id,
// and the frame keeps its id and user number through any number of undo and redo steps.
// Refusals are silent. Main thread only.

#include "commands/ArchiveCommand.h"
#include "commands/StillImageCommands.h"

#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/FrameImageMetadata.h"

#include "archive/ObjectHandle.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One frame on its way into the store; move-only. An empty user number lets the store choose
// the lowest free one.
struct FrameImage
{
    FrameImage(std::unique_ptr<FrameImageMetadata> metadata, std::unique_ptr<FrameImageData> data,
               std::optional<unsigned int> userNumber = std::nullopt)
        : metadata(std::move(metadata)), data(std::move(data)), userNumber(userNumber)
    { }
    FrameImage(FrameImage &&) = default;
    FrameImage &operator=(FrameImage &&) = default;

    std::unique_ptr<FrameImageMetadata> metadata;
    std::unique_ptr<FrameImageData> data;
    std::optional<unsigned int> userNumber;
};

class StoreFramesCommand : public ArchiveCommand
{
public:
    explicit StoreFramesCommand(std::vector<FrameImage> &&frames);

    // Refused for a frame without image bytes or that asks for a number outside 1 to 50 or held
    // already, without a platform definition, and when the frames do not fit the platform's
    // store.
    bool prepare() override;

    const std::vector<unsigned int> &frameIds() const { return m_frameIds; }
    const std::vector<double> &numbers() const { return m_numbers; }

    // The image bytes of the frames not yet handed over and of the frames an undo took out.
    quint64 heldBytes() const override;

protected:
    void redoApply() override;
    void undoApply() override;
    // The first redo hands the frames to the archive; every later one puts them back.
    virtual void storeNewFrames();
    virtual void restoreFrames();

    std::vector<FrameImage> m_frames;

private:
    std::vector<unsigned int> m_frameIds;
    std::vector<double> m_numbers;
    std::vector<Archive::ConstObjectPtr> m_removedMetadata;
    std::vector<Archive::ConstObjectPtr> m_removedData;
};

// Its first redo also returns the video snapshot state to idle and counts the request, once.
class CaptureFrameCommand : public StoreFramesCommand
{
public:
    explicit CaptureFrameCommand(FrameImage &&frame);

protected:
    void storeNewFrames() override;

private:
    bool m_snapshotResetPending = true;
};

// Drops the test pattern, fallback frame and freeze button references to the frame first (asking
// the two confirmations where the frame is the fallback or the freeze frame); undo brings the
// frame and the references back. Both confirmations must be callable.
class RemoveStoredFrameCommand : public ArchiveCommand
{
public:
    RemoveStoredFrameCommand(unsigned int frameId, std::function<bool()> confirmFallbackFrameRemoval,
                             std::function<bool()> confirmFreezeFrameRemoval);

    // Refused when a confirmation is declined or the archive holds no data for the frame.
    bool prepare() override;

    // The image bytes of the removed frame while it is out of the project.
    quint64 heldBytes() const override;

protected:
    void redoApply() override;
    void undoApply() override;

private:
    Archive::ConstObjectPtr m_removedMetadata;
    Archive::ConstObjectPtr m_removedData;
    unsigned int m_frameId;
    double m_number;
    StillImageState m_stillImageState;
    std::function<bool()> m_confirmFallbackFrameRemoval;
    std::function<bool()> m_confirmFreezeFrameRemoval;
};
