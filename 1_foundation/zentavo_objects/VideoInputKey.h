#pragma once
// The identity of a video source: its kind and which source of that kind (0-based). {0, 255}
// means no input, and is where readers of keys start. Ordered by kind, then index. Known to the Qt
// meta-type system as "VideoInputKey".
//
// Kinds: 0 internal (index 0 the internal source of test patterns and stored frames, 1 the
// reference input, 2 the active input), 1 DVI, 2 SDI (shown with a letter, index 0 = "A"),
// 3 analog, 4 DisplayPort, 5 screen capture, 6 HDMI.

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <tuple>

class InStream;
class OutStream;

struct VideoInputKey
{
    enum Kind : quint32 { Internal = 0, Dvi = 1, Sdi = 2, Analog = 3, DisplayPort = 4, ScreenCapture = 5, Hdmi = 6 };
    // The indices of the internal kind.
    enum InternalIndex : quint8 { InternalSource = 0, ReferenceInput = 1, ActiveInput = 2 };

    // Streams up to this version hold a uint16 in front of each key.
    static constexpr uint16_t LastVersionWithLeadingValue = 49;

    quint32 kind = Internal;
    quint8 index = 255;

    bool operator==(const VideoInputKey &other) const { return kind == other.kind && index == other.index; }
    bool operator!=(const VideoInputKey &other) const { return !(*this == other); }
    bool operator<(const VideoInputKey &other) const
    {
        return std::tie(kind, index) < std::tie(other.kind, other.index);
    }
};

Q_DECLARE_METATYPE(VideoInputKey)

// The untranslated text for logs and event payloads: "Internal", "Ref In", "Active Input", or the
// kind's name and index + 1 ("SDI 1", "HDMI 4"); unknown kinds and internal indices give "Unknown"
// and index + 1.
QString videoInputKeyText(const VideoInputKey &key);
// The translated name the interface shows: SDI with its letter ("SDI A") unless shortForm, the
// other kinds without a number, "Unknown" for unknown kinds and internal indices.
QString videoInputKeyDisplayName(const VideoInputKey &key, bool shortForm = false);

// uint32 kind, uint8 index (behind a dropped uint16 in streams up to version 49).
InStream &operator>>(InStream &in, VideoInputKey &key);
OutStream &operator<<(OutStream &out, const VideoInputKey &key);
