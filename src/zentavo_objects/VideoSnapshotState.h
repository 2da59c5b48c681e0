#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

#include <QImage>
#include <QtGlobal>

// Requests for a captured video frame and their result (misc_state array 9, object 9).
class VideoSnapshotState : public StandInObject<VideoSnapshotState, 176>
{
public:
    static constexpr const char *className = "VideoSnapshotState";

    quint8 request = 0;
    quint8 completedRequest = 0;
    QImage image;
    quint32 format = 0;
};
