#pragma once
// What one output frame of the frame-remapping list shows: the video moved by an offset (a video
// entry), or a solid colour (a colour entry, 32-bit ARGB). A new entry is a video entry with offset
// (0, 0).
//
// A plain value; it travels in VideoProperties' list in a block of its code (240): uint8
// alternative (0 video, 1 colour), then the QPoint or the uint32 ARGB value.

#include <QColor>
#include <QPoint>
#include <QtGlobal>

#include <cstdint>
#include <variant>

class InStream;
class OutStream;

struct FrameRemappingSettings
{
    static constexpr uint32_t staticTypeId() { return 240; }
    uint32_t typeId() const { return staticTypeId(); }

    enum Alternative : quint8 { Video = 0, Colour = 1 };

    bool isColour() const { return std::holds_alternative<QRgb>(entry); }
    // The offset, or the null point for a colour entry.
    QPoint videoOffset() const;
    // The colour, or black for a video entry.
    QColor colour() const;
    void setVideoOffset(const QPoint &offset) { entry = offset; }
    // Stores the colour's 32-bit ARGB value.
    void setColour(const QColor &colour) { entry = colour.rgba(); }

    // Same alternative and the same offset or ARGB value.
    bool operator==(const FrameRemappingSettings &other) const { return entry == other.entry; }
    bool operator!=(const FrameRemappingSettings &other) const { return !(*this == other); }

    std::variant<QPoint, QRgb> entry{QPoint(0, 0)};
};

// An alternative other than 0 or 1 reads nothing more and leaves a video entry with offset (0, 0).
InStream &operator>>(InStream &in, FrameRemappingSettings &settings);
OutStream &operator<<(OutStream &out, const FrameRemappingSettings &settings);
