#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

#include <QByteArray>
#include <QtGlobal>

// The compressed image of one stored frame (frame_store_data array, array 19).
class FrameImageData : public StandInObject<FrameImageData, 326>
{
public:
    static constexpr const char *className = "FrameImageData";

    qint32 originalSize = 0;
    QByteArray compressedImageData;
};
