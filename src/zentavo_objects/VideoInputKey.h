#pragma once
// The identity of a video source: its kind (internal source, DVI, HDMI, SDI, ...) and which source
// of that kind. {0, 255} means no input. Ordered by kind, then index.

#include <QtGlobal>

#include <tuple>

struct VideoInputKey
{
    quint32 kind = 0;
    quint8 index = 255;

    bool operator==(const VideoInputKey &other) const { return kind == other.kind && index == other.index; }
    bool operator!=(const VideoInputKey &other) const { return !(*this == other); }
    bool operator<(const VideoInputKey &other) const
    {
        return std::tie(kind, index) < std::tie(other.kind, other.index);
    }
};
