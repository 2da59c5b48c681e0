#include "commands/FrameCaptureRequest.h"

#include "command_helpers/FrameStoreDirectory.h"
#include "command_helpers/PresetDirectory.h"
#include "command_helpers/VideoSnapshotReset.h"
#include "commands/CommandExecutor.h"

#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoSnapshotState.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "vortan_core/Log.h"

#include <QRect>

namespace ZentavoOperations {

namespace {

SnapshotClock &clock()
{
    static SnapshotClock current;
    return current;
}

std::chrono::steady_clock::time_point now()
{
    return clock() ? clock()() : std::chrono::steady_clock::now();
}

// When this process last saw a request pending: set when it writes one, and when it first finds
// one it did not write (loaded with the project, or filed by another requester).
std::optional<std::chrono::steady_clock::time_point> &lastRequestTime()
{
    static std::optional<std::chrono::steady_clock::time_point> time;
    return time;
}

std::shared_ptr<const PlatformDefinition> currentPlatform()
{
    const CommandExecutor *executor = CommandExecutor::instance();
    return executor ? executor->platformDefinition() : nullptr;
}

quint8 committedRequestState()
{
    const Archive::ConstObjectPtr state = Archive::getObject(videoSnapshotStateRef);
    const auto *snapshot = state.as<VideoSnapshotState>();
    return snapshot ? snapshot->request : quint8(VideoSnapshotState::NoRequest);
}

// Resets a request pending for longer than StaleSnapshotRequestAge; true when none is pending
// afterwards.
bool clearStaleRequest()
{
    if (committedRequestState() == VideoSnapshotState::NoRequest) {
        lastRequestTime().reset();
        return true;
    }
    const auto seen = now();
    if (!lastRequestTime()) {
        lastRequestTime() = seen;
        return false;
    }
    const auto age = std::chrono::duration_cast<std::chrono::milliseconds>(seen - *lastRequestTime());
    if (age < StaleSnapshotRequestAge)
        return false;
    logMessage(LogPriorities::Warning, "The video snapshot request pending for %lld ms was not answered; it is reset",
               static_cast<long long>(age.count()));
    return Archive::runEditTransaction([] { return resetVideoSnapshot(false); });
}

} // namespace

bool captureVideoSnapshotForFrame(SnapshotSource source, std::optional<unsigned int> userNumber)
{
    Archive::ConstObjectPtr holder;
    const Preset *preset = committedCurrentPreset(holder);
    const VideoInputPreset *input = preset ? preset->videoInputPreset(preset->videoInput) : nullptr;
    if (!input || !Archive::getObject(videoSnapshotStateRef).as<VideoSnapshotState>())
        return false;
    if (!clearStaleRequest())
        return false;
    // Computed in int: a wide input at a high x must not wrap to a small right edge.
    const int x = input->window[0];
    const int y = input->window[1];
    const int width = input->window[2];
    const int height = input->window[3];
    const QRect area(QPoint(x, y), QPoint(x + width - 1, y + height - 1));
    const std::optional<qint32> target =
        userNumber ? std::optional<qint32>(qint32(*userNumber)) : std::optional<qint32>();
    const bool written = Archive::runEditTransaction([&] {
        const Archive::ObjectPtr edited = Archive::editObject(videoSnapshotStateRef);
        auto *state = edited.as<VideoSnapshotState>();
        if (!state || state->request != VideoSnapshotState::NoRequest)
            return false;
        state->requestAreaWithTarget(area, quint8(source), target);
        return true;
    });
    if (written)
        lastRequestTime() = now();
    return written;
}

bool isFrameCaptureSupported()
{
    const std::shared_ptr<const PlatformDefinition> platform = currentPlatform();
    return platform && (platform->features & PlatformFeature::FrameCapture);
}

bool isFrameStoreFull()
{
    const std::shared_ptr<const PlatformDefinition> platform = currentPlatform();
    return !platform || Archive::objectCount(FRAME_STORE_DATA_ARRAY_ID) >= platform->maximumStoredFrames();
}

bool hasCurrentInputSignal()
{
    Archive::ConstObjectPtr holder;
    const Preset *preset = committedCurrentPreset(holder);
    if (!preset)
        return false;
    for (auto inputs = Archive::ConstArrayIterator::committed(VIDEO_INPUT_ARRAY_ID); inputs.next();) {
        const auto *input = inputs.object().as<VideoInputState>();
        if (input && input->key == preset->videoInput)
            return input->locked;
    }
    return false;
}

bool canCaptureVideoSnapshot(std::optional<unsigned int> userNumber)
{
    const std::shared_ptr<const PlatformDefinition> platform = currentPlatform();
    const Archive::ConstObjectPtr holder = Archive::getObject(videoPropertiesRef);
    const auto *video = holder.as<VideoProperties>();
    if (!platform || !video)
        return false;
    const bool room = !isFrameStoreFull() || (userNumber && isFrameUserNumberTaken(*userNumber));
    const bool lowLatencyBlocks = (platform->lowLatencyRestrictions & PlatformFeature::FrameCapture) &&
        (video->lowLatencyEnabled || video->lowLatencyRequired);
    return isFrameCaptureSupported() && hasCurrentInputSignal() && room && !lowLatencyBlocks;
}

void setSnapshotRequestClock(SnapshotClock clock)
{
    ZentavoOperations::clock() = std::move(clock);
    // A time read from another clock says nothing.
    lastRequestTime().reset();
}

} // namespace ZentavoOperations
