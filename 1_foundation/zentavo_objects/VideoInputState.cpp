/*
 * Streams the state of one video input and keeps its chromaticities in step with the two things
 * they derive from, the HDR status and the input targets. The setters for those two compare first
 * and recompute on a change; assigning the fields directly skips that step. Reading stores the
 * chromaticities as they come, without recomputing them.
 */
#include "zentavo_objects/VideoInputState.h"

#include "zentavo_objects/ValueStreams.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

namespace {

// A point of exactly (0, 0) counts as not given.
bool isZero(const QPointF &point)
{
    return point.x() == 0.0 && point.y() == 0.0;
}

} // namespace

void VideoInputState::read(InStream &in)
{
    readBaseBlock(in);
    in >> key >> resolution >> totalSize >> scanType >> locked >> signalValue >> formatCode;
    in >> signalFormat.bytes[0] >> signalFormat.bytes[1] >> signalFormat.bytes[2] >> signalFormat.valid;
    in >> hdrStatus;
    readValueBlock(in, inputTargets);
    readValueBlock(in, inputChromaticities);
    in >> counters[0] >> counters[1];
}

void VideoInputState::write(OutStream &out) const
{
    out << key << resolution << totalSize << scanType << locked << signalValue << formatCode;
    out << signalFormat.bytes[0] << signalFormat.bytes[1] << signalFormat.bytes[2] << signalFormat.valid;
    out << hdrStatus;
    writeValueBlock(out, inputTargets);
    writeValueBlock(out, inputChromaticities);
    out << counters[0] << counters[1];
}

std::unique_ptr<Archive::ObjectBase> VideoInputState::clone() const
{
    auto copy = std::make_unique<VideoInputState>(*this);
    // The copy is a separate object and must not pass for the original, so it starts without a
    // valid id.
    copy->setId(Archive::INVALID_OBJECT);
    return copy;
}

QString VideoInputState::resolutionText() const
{
    QString text = QStringLiteral("%1x%2").arg(resolution.width()).arg(resolution.height());
    if (scanType == Interlaced)
        text += QLatin1Char('i');
    else if (scanType == SegmentedFrame)
        text += QStringLiteral("PsF");
    return text;
}

void VideoInputState::setLocked(bool isLocked)
{
    locked = isLocked;
    if (!isLocked && key.kind == VideoInputKey::Hdmi)
        signalFormat.valid = false;
}

void VideoInputState::setSignalFormat(const SignalFormat &format)
{
    signalFormat.bytes = format.bytes;
    // Once true, the validity survives later invalid formats, until setLocked(false) clears it on
    // an HDMI input.
    signalFormat.valid = signalFormat.valid || format.valid;
}

void VideoInputState::setHdrStatus(const HdrStatus &status)
{
    if (status.fuzzyEquals(hdrStatus))
        return;
    hdrStatus = status;
    updateChromaticities();
}

void VideoInputState::setInputTargets(const Spectrel::InputTargets &targets)
{
    if (targets == inputTargets)
        return;
    inputTargets = targets;
    updateChromaticities();
}

void VideoInputState::updateChromaticities()
{
    if (!inputTargets.overridesTargets) {
        inputChromaticities.setPoints(inputTargets);
        return;
    }
    // Red alone decides for all three primaries, and white is decided separately. With red at (0,
    // 0) and white given, the primaries in effect so far stay and just the white point changes.
    if (!isZero(hdrStatus.red)) {
        inputChromaticities.setRed(hdrStatus.red);
        inputChromaticities.setGreen(hdrStatus.green);
        inputChromaticities.setBlue(hdrStatus.blue);
    }
    if (!isZero(hdrStatus.white))
        inputChromaticities.setWhitePoint(hdrStatus.white);
}

int VideoInputState::bitsPerComponentOfColourDepthCode(quint8 code)
{
    switch (code) {
    case 0:
    case 4:
        return 8;
    case 5:
        return 10;
    case 6:
        return 12;
    case 7:
        return 16;
    default:
        return 255;
    }
}
