#pragma once
// The description of one stored frame of the frame store (frame_store array 18, numbered by the
// frame-store directory): its name, image format, size, bit depth, colour spaces, HDR format and
// scaling. Its image bytes are a FrameImageData.
//
// Edit it only as the copy of an open transaction.

#include "zentavo_objects/SpectrelTargets.h"

#include "archive/ArchiveDirectory.h"
#include "archive/ObjectBase.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <variant>

// The stream context value at this index holds the folder of the project being read (a QString).
// The project loader sets it; old frame records name their image by a path, which is opened only
// when it is a regular file inside that folder.
constexpr int ProjectFolderStreamContext = 1;

// True for the QImage formats of more than 8 bits per channel: 19 to 22 (30-bit) and 25 to 27
// (64-bit).
bool isHighBitDepthFormat(int imageFormat);

class FrameImageMetadata : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 323; }

    // A user's name, the number of a capture, or the custom test pattern.
    using Name = std::variant<QString, quint32, std::monostate>;

    // Streams of these versions differ.
    static constexpr uint16_t FirstVersionWithHighBitDepthFlag = 433;
    static constexpr uint16_t LastVersionWithoutFormatSettings = 434;
    static constexpr uint16_t FirstVersionWithColourTargets = 436;
    static constexpr uint16_t FirstVersionWithLastFlag = 437;
    static constexpr uint16_t LastVersionWithLegacyImage = 441;
    static constexpr uint16_t FirstVersionWithImageFormat = 449;

    FrameImageMetadata() = default;
    FrameImageMetadata(const FrameImageMetadata &) = default;
    FrameImageMetadata &operator=(const FrameImageMetadata &) = default;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    Name name{QString()};
    // The file format of the image bytes as the image reader names it ("png", "jpeg"), streamed from
    // version 449 on; null in older streams. Outside input: check it before it names a file.
    QByteArray imageFormat;
    QSize imageSize{-1, -1};
    bool imageFlag = false;
    bool highBitDepth = false;
    Spectrel::Targets colourTargets;
    // HDR format of the frame; stored as one byte.
    quint32 format = 0;
    bool formatFlag = true;
    // How the frame is scaled (0 one-to-one, 1 stretch, 2 fit, 3 fill).
    quint8 scalingMode = 2;
    bool pqMaxCllOverride = false;
    // Maximum content light level of PQ frames, nits.
    qint32 pqMaxCll = 1000;
    Spectrel::Targets nativeColourTargets;
    bool nativeFlag = true;
    // Only from streams up to version 441: the image data of the record, which streams before
    // version 433 begin with the path of the image file (up to the first zero byte).
    std::optional<QByteArray> legacyImageData;
};

// The name shown for a frame: the user's name, the translated "Capture %1" with the number, or the
// translated "Custom Test Pattern".
QString frameDisplayName(const FrameImageMetadata::Name &name);
// The file name a stored frame is offered under, without folder and extension: the complete base
// name (QFileInfo::completeBaseName) of its display name without control characters; it holds
// no '/' and no control character.
QString frameFileBaseName(const FrameImageMetadata &metadata);

// The numbered directory of the frame store (array 0, object 17).
template<> struct ArchiveDirectoryTypeId<FrameImageMetadata, 18u>
{
    static constexpr uint32_t value = 327;
};
