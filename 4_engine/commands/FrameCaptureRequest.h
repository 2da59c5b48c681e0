#pragma once
// The first stage of capturing a frame from the live video: the request written into the video
// snapshot state in an edit transaction of its own, outside the undo stack, and the queries the
// frame-store panel and the remote control ask before they offer a capture. The video engine
// then fills the image; the application stores it with CaptureFrameCommand. Main thread only.

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <optional>

// Who asked for the capture; stored in the request for the snapshot handler. Values beyond these
// two are stored as given.
enum class SnapshotSource : quint8 { RemoteControl = 0, FrameStorePanel = 1 };

namespace ZentavoOperations {

// A request that the engine has not answered for this long is taken as lost (the signal went
// away between request and capture) and is reset before a new one is written.
constexpr std::chrono::milliseconds StaleSnapshotRequestAge{5000};

// Writes the request for the current input's area; false when the current preset keeps no
// settings for its input, a request is pending (and not stale) or the transaction failed.
bool captureVideoSnapshotForFrame(SnapshotSource source, std::optional<unsigned int> userNumber);

// Whether a capture may be requested now: supported, a signal on the current input, room in the
// store (or a frame at userNumber to replace) and low latency not in the way.
bool canCaptureVideoSnapshot(std::optional<unsigned int> userNumber);
bool isFrameCaptureSupported();
// True without a platform definition.
bool isFrameStoreFull();
bool hasCurrentInputSignal();

// The clock the stale-request rule reads; tests set their own, an empty function restores the
// steady clock. Setting one forgets the time of the last request.
using SnapshotClock = std::function<std::chrono::steady_clock::time_point()>;
void setSnapshotRequestClock(SnapshotClock clock);

} // namespace ZentavoOperations
