#pragma once
// Packets of video data that the engine sends to the connected client.
//
//   137 VIDEO_THUMBNAIL   video input key; uint32 image length n; n bytes of JPEG image
//   155 HISTOGRAM_DATA    video input key; 4096 raw bytes of bins; 16 raw bytes of trailer
//
// The video input key is its stream form: uint32 kind, uint8 index; a new packet's key is
// {0, 255}, no input.

#include "processor_comms/ProcessorCommsPacket.h"

#include "hardware/HistogramData.h"
#include "zentavo_objects/VideoInputKey.h"

#include <QImage>

class VideoThumbnailPacket : public TypedPacket<137>
{
public:
    // Reading decodes the bytes as JPEG; bytes that do not decode leave a null image.
    bool read(InStream &in) override;
    // Encodes the image as JPEG at the encoder's default quality, after converting an image whose
    // depth is not 32 bits to 32-bit RGB; a null image is written with length 0. A JPEG too large
    // for one frame is refused by the framing (logged, not sent).
    bool write(OutStream &out) const override;

    VideoInputKey key;
    QImage image;
};

class HistogramDataPacket : public TypedPacket<155>
{
public:
    // Reading always makes a new record. A payload that ends after the key (a packet sent without
    // record) gives an all-zero record; a record cut short is refused (throws).
    bool read(InStream &in) override;
    // Without record only the key is written.
    bool write(OutStream &out) const override;

    VideoInputKey key;
    HistogramDataPtr histogram; // shared with the sender, never changed through the packet
};
