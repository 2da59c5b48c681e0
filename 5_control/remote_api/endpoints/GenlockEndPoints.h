#pragma once
// What the genlock endpoints' handlers share with their tests: the check that comes first and the
// phase offset in whole lines or pixels of the active input's total frame.
//
// Main thread: they read the open project.

#include "remote_api/controller/TransactionResult.h"
#include "remote_api/registry/EndPointId.h"

class VideoProperties;

namespace RemoteApi {

// Code 3 when the group may be used; 1 "Genlock not supported on this platform" when the running
// model lacks genlock or frame-rate control; 7 "Genlock phase offset settings unavailable" while
// low latency is in effect on a model that takes frame-rate control away with it.
TransactionResult checkGenlockAvailable(const VideoProperties &video);

// The offset fraction in whole lines (id 132) or the pixels beyond them (id 134) of the edit
// preset's input, rounded half away from zero; 0 without a locked input of a positive size.
qint64 genlockAbsoluteOffset(EndPointId id, double fraction);

} // namespace RemoteApi
