#pragma once
// A recallable look (preset array, array 4): a name, the content kinds it holds, the fade into it
// and the parts it owns: colour settings, group placements, the video input with its per-input
// settings and active area, and the Spectrel colour-space targets. Object 0 of the array is the
// EditPreset holding the live settings; the others are recorded presets, numbered by the preset
// directory (ArchiveDirectory<Preset, 4u>, array 0 object 2).
//
// The preset owns every part; no part is shared. Kind bits follow the parts: Colour while a
// colour part is held, Position and SpectrelColourSpace likewise, VideoInput while the map holds
// settings for `videoInput` or else while an active area is held.
//
// Registered as "Preset" (103). Edit it only as the copy of an open transaction.

#include "zentavo_objects/ActiveAreaPreset.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/VideoInputKey.h"
#include "zentavo_objects/VideoInputPreset.h"

#include "archive/ArchiveDirectory.h"
#include "archive/ObjectBase.h"

#include <QFlags>
#include <QString>
#include <QtGlobal>

#include <map>
#include <memory>
#include <optional>

class Preset : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 103; }

    enum Kind : quint32 { Colour = 1, Position = 2, VideoInput = 4, SpectrelColourSpace = 16 };
    using Kinds = QFlags<Kind>;
    enum class Transition : quint32 { Fade = 0, FadeThroughBlack = 1 };
    // The bits of the change mask of mergeFrom.
    enum Change : quint32 {
        InputSettingsChanged = 1,
        ActiveAreaChanged = 2,
        ColourChanged = 4,
        PositionChanged = 8,
        SpectrelChanged = 16,
    };

    Preset() = default;
    // The scalar fields and a deep copy of every part; the copy has no id.
    Preset(const Preset &other);
    // The scalar fields, then mergeFrom: parts the source lacks stay as they were.
    Preset &operator=(const Preset &other);
    ~Preset() override;

    // Streams up to 403 start with the empty base block; see the stream form in Preset.cpp for
    // the older layouts. A nested block must carry its part's own code (or NULL); another code
    // fails the read with the stream's tag mismatch.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // The settings stored for the input, or null.
    const VideoInputPreset *videoInputPreset(const VideoInputKey &key) const;
    VideoInputPreset *videoInputPreset(const VideoInputKey &key);

    // Exchanges: the preset takes the part, the argument receives the one it held (null for
    // none); the kind bits are brought up to date.
    void setColourPreset(std::unique_ptr<ColourPreset> &part);
    void setPositionPreset(std::unique_ptr<PositionPreset> &part);
    void setActiveAreaPreset(std::unique_ptr<ActiveAreaPreset> &part);
    void setSpectrelPreset(std::unique_ptr<SpectrelPreset> &part);
    // A changed key is stored and the video input bit brought up to date.
    void setVideoInput(const VideoInputKey &key);
    // Files the settings under their own key: taken when the key has none (the argument becomes
    // null), exchanged otherwise; null changes nothing.
    void setVideoInputPreset(std::unique_ptr<VideoInputPreset> &part);
    void updateKind(Kind kind, bool present);
    void updateVideoInputKind();
    // Exchanges the kinds, then the parts through the setters above (so the bits end up matching
    // what is held): the record command's step and its undo.
    void swapContent(Kinds &otherKinds, std::unique_ptr<VideoInputPreset> &input,
                     std::unique_ptr<ActiveAreaPreset> &area, std::unique_ptr<ColourPreset> &colour,
                     std::unique_ptr<PositionPreset> &position, std::unique_ptr<SpectrelPreset> &spectrel);
    // Puts the holder's placements into this preset's position part (only groups this preset
    // already places) and gives the holder the placements they replaced, so that applying twice
    // restores. A null holder changes nothing.
    void mergePositionPreset(std::unique_ptr<PositionPreset> &holder);
    // Brings this preset up to the parts the source holds; returns the Change bits of what
    // changed (0 when nothing did). Scalars and kinds are not touched.
    quint32 mergeFrom(const Preset &source);

    QString name;
    Kinds kinds;
    quint32 fadeTimeMs = 0;
    Transition transition = Transition::Fade;
    bool recorded = true;
    VideoInputKey videoInput;
    std::map<VideoInputKey, std::unique_ptr<VideoInputPreset>> videoInputPresets; // never null
    std::unique_ptr<ActiveAreaPreset> activeAreaPreset;
    std::unique_ptr<ColourPreset> colourPreset;
    std::unique_ptr<PositionPreset> positionPreset;
    std::unique_ptr<SpectrelPreset> spectrelPreset;

protected:
    // The id of the object being read (stream context 0); nothing outside an array read.
    static std::optional<quint32> idBeingRead(const InStream &in);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Preset::Kinds)

// The numbered directory of the recorded presets (array 0, object 2).
template<> struct ArchiveDirectoryTypeId<Preset, 4u>
{
    static constexpr uint32_t value = 110;
};

// The preset's name, or the translated "Preset %1" with its user number truncated toward zero;
// without a user number (a position past the directory's end) 2147483647.
QString presetDisplayName(const Preset &preset, std::optional<double> userNumber);
