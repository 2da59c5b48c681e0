/*
 * Answers remote requests for the output's frame-rate multiplier, the remapping switch and the
 * content of single output frames. Handlers check project and platform first, then read the
 * committed VideoProperties; a setter compares the wanted value with the stored one and runs a
 * command only if they differ. For a single frame, remapCopyOfFrame takes a snapshot of the entry,
 * which getRemappingFrame reads and setRemappingFrame hands to one setter per value. The values of
 * one request share that snapshot, and the offset and colour setters write into it, so that
 * several values add up instead of overwriting each other.
 */
#include "remote_api/endpoints/EndPointHandlers.h"

#include "remote_api/controller/ValueChecks.h"
#include "remote_api/endpoints/EnumConversions.h"
#include "remote_api/endpoints/HandlerServices.h"
#include "remote_api/registry/Enumerations.h"

#include "commands/OutputVideoCommands.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/FrameRemappingSettings.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QColor>
#include <QPoint>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>

// The frame-rate multiplier of the output, the frame-remapping switch, and what each of the
// multiplied output frames shows (output/network/frame-remapping/frames/{frame}): the video moved
// by an offset or a solid colour. All of it lives in the project's video properties and changes
// through the video property commands, one undo step per changed value.

namespace RemoteApi {
namespace {

namespace RemapId {
constexpr EndPointId Blue = 121;
constexpr EndPointId Green = 123;
constexpr EndPointId Mode = 124;
constexpr EndPointId Red = 125;
constexpr EndPointId XOffset = 126;
constexpr EndPointId YOffset = 127;
} // namespace RemapId

// These groups let setRemappingFrame ask which kinds of value a request holds as a whole, before
// the first of them is applied.
constexpr ZentavoEndPointId remapColourIds[] = {toZentavoEndPointId(RemapId::Blue), toZentavoEndPointId(RemapId::Green),
                                                toZentavoEndPointId(RemapId::Red)};
constexpr ZentavoEndPointId remapOffsetIds[] = {toZentavoEndPointId(RemapId::XOffset),
                                                toZentavoEndPointId(RemapId::YOffset)};
constexpr ZentavoEndPointId remapModeIds[] = {toZentavoEndPointId(RemapId::Mode)};

// The registry's ranges, kept for callers that do not pass through the controller's checks.
constexpr qint64 remapLargestOffset = 4095;
constexpr qint64 remapLargestComponent = 255;

const QString &multiplierFeature()
{
    static const QString name = QStringLiteral("Frame rate multiplication");
    return name;
}

const QString &remappingFeature()
{
    static const QString name = QStringLiteral("Frame remapping");
    return name;
}

// Callers still test the result for null after isProjectLoaded has passed, and answer
// NoProjectLoaded if it is.
std::shared_ptr<const VideoProperties> remapVideoProperties()
{
    return committedAs<VideoProperties>(videoPropertiesRef);
}

// The whole number a value stands for; none for a text or number that is not one, or one too
// large to hold exactly.
std::optional<qint64> remapWholeNumberOf(const QVariant &value)
{
    const std::optional<double> number = numberOf(value);
    constexpr double exactLimit = 9007199254740992.0; // 2^53
    // 5.0 gives 5, while 5.5 is turned away because its floor is 5. The upper bound also keeps the
    // cast to qint64 below within range.
    if (!number || !std::isfinite(*number) || std::floor(*number) != *number || std::fabs(*number) > exactLimit)
        return std::nullopt;
    return qint64(*number);
}

// Without a platform the maximum is 1, which leaves at most frame 1 to address.
quint32 remapModelMaximum()
{
    const std::shared_ptr<const PlatformDefinition> platform = currentPlatform();
    return platform ? platform->maximumFrameRateMultiplier() : 1;
}

// The highest frame number: the stored multiplier, held to the running model's maximum so that a
// multiplier stored by another model opens no frame this one cannot show.
quint32 remapHighestFrame(const VideoProperties &video)
{
    // A stored factor of 8 on a model with a maximum of 4 gives 4; the stored factor itself stays
    // 8. A factor of 0 gives 0, and then no frame number is valid.
    return std::min<quint32>(video.frameRateMultiplicationFactor, remapModelMaximum());
}

// The frame number of a key, 1 to the highest frame; none for anything else.
std::optional<quint32> remapFrameNumberOf(const QVariant &key, quint32 highest)
{
    const std::optional<qint64> number = remapWholeNumberOf(key);
    // The comparison is done in 64 bits, so a key of 4294967297 is refused here; narrowed to
    // quint32 first, it would have become frame 1.
    if (!number || *number < 1 || *number > qint64(highest))
        return std::nullopt;
    return quint32(*number);
}

// The checks every remapping handler starts with; an empty optional when they passed.
std::optional<TransactionResult> remappingRefusal()
{
    // The project is tested before the platform, so NoProjectLoaded is the answer when both are
    // lacking.
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    if (!hasPlatformFeature(PlatformFeature::FrameRemapping))
        return transactionNotSupportedOnPlatform(remappingFeature());
    return std::nullopt;
}

// Packs the answer of a single endpoint into a transaction result. checkHandled works on a local
// copy before that copy is stored, so the caller's record stays as it was.
TransactionResult singleResult(EndPointId id, const EndPointResult &record)
{
    TransactionResult result;
    EndPointResult checked = record;
    checkHandled(id, checked);
    result.setEndPointResult(id, checked);
    return result;
}

// What a frame request found: the entry's kind, offset and colour as they were before it.
struct RemapFrameCopy
{
    // The index counts from 0, as the settings lookup and the commands take it; the number counts
    // from 1, as the request and the messages give it. Frame 3 has index 2.
    unsigned int index = 0;
    quint32 number = 0;
    // Stays as it was before the request, even after remapSetMode has run its command.
    bool isColour = false;
    // Offset and colour start as the stored values, but the setters write each new coordinate or
    // component back here, so the next value of the same request builds on it.
    QPoint offset;
    QColor colour;
    // Both flags describe the whole request and are filled in by setRemappingFrame; a read leaves
    // them false.
    bool hasColours = false;
    bool hasOffsets = false;
};

// The checks of a frame request, then the copy of its entry; the refusal when a check failed.
std::optional<TransactionResult> remapCopyOfFrame(const QVariant &key, RemapFrameCopy &copy)
{
    // The copy is written only after the last check, so on a refusal it keeps its defaults and the
    // caller must return the refusal.
    if (std::optional<TransactionResult> refusal = remappingRefusal())
        return refusal;
    const std::shared_ptr<const VideoProperties> video = remapVideoProperties();
    if (!video)
        return TransactionResult(Code::NoProjectLoaded);
    const std::optional<quint32> number = remapFrameNumberOf(key, remapHighestFrame(*video));
    if (!number)
        return outOfRangeForPlatform(QStringLiteral("Frame number"));
    // The subtraction cannot wrap, because remapFrameNumberOf lets no number below 1 through.
    const FrameRemappingSettings entry = video->frameRemappingSettings(*number - 1);
    copy.index = *number - 1;
    copy.number = *number;
    copy.isColour = entry.isColour();
    // Offset and colour are both taken whatever the entry's kind is, since remapSetMode needs the
    // one for the kind it switches to.
    copy.offset = entry.videoOffset();
    copy.colour = entry.colour();
    return std::nullopt;
}

EndPointResult remapRunCommand(std::unique_ptr<ArchiveCommand> command)
{
    return commandResult(std::move(command));
}

EndPointResult remapSetMode(const RemapFrameCopy &copy, const QVariant &value)
{
    // The name is looked up in two steps: first its interface number, then whether that number
    // means a solid colour. A negative number is caught before the cast to quint8, which would
    // turn -1 into 255.
    const int mode = EnumNames<FrameRemappingMode>::fromString(value.toString());
    const std::optional<bool> toColour = mode < 0 ? std::nullopt : fromApiFrameRemappingMode(quint8(mode));
    if (!toColour)
        return statusResult(Code::BadParameterValue, QStringLiteral("Unrecognised frame remapping type"));
    // Asking for the mode the frame already has succeeds without a command, and so adds no undo
    // step.
    if (*toColour == copy.isColour)
        return statusResult(Code::Ok);
    // The type of the second argument tells the command the new kind: a colour or an offset, here
    // with the value taken into the copy.
    if (*toColour)
        return remapRunCommand(std::make_unique<SetFrameRemappingSettings>(copy.index, copy.colour));
    return remapRunCommand(std::make_unique<SetFrameRemappingSettings>(copy.index, copy.offset));
}

EndPointResult remapSetOffset(RemapFrameCopy &copy, EndPointId id, const QVariant &value)
{
    // The frame must already show video. Since setRemappingFrame refuses a mode together with
    // offsets, switching the mode takes an earlier request of its own.
    if (copy.isColour)
        return statusResult(Code::BadOperation, QStringLiteral("Video mode not enabled for frame %1").arg(copy.number));
    // The flag covers the whole request, so the order of its values does not matter. The colour
    // values of such a request fail on the kind check in remapSetComponent, so nothing of a mixed
    // request is stored.
    if (copy.hasColours)
        return statusResult(Code::BadOperation, QStringLiteral("Cannot set video and offset data in one operation"));
    const std::optional<qint64> number = remapWholeNumberOf(value);
    if (!number)
        return statusResult(Code::BadParameterType);
    // Both ends are allowed: 4095 passes and 4096 is refused. Testing before the cast to int keeps
    // larger numbers from being cut down into the range.
    if (*number < -remapLargestOffset || *number > remapLargestOffset)
        return statusResult(Code::BadParameterValue);
    // A reference into the copy, so the assignment below keeps the other coordinate. With a stored
    // offset of (0, 0), x 10 followed by y 20 runs commands with (10, 0) and then (10, 20);
    // without the write-back the second would carry (0, 20) and undo the first.
    int &coordinate = id == RemapId::XOffset ? copy.offset.rx() : copy.offset.ry();
    if (coordinate == int(*number))
        return statusResult(Code::Ok);
    coordinate = int(*number);
    return remapRunCommand(std::make_unique<SetFrameRemappingSettings>(copy.index, copy.offset));
}

EndPointResult remapSetComponent(RemapFrameCopy &copy, EndPointId id, const QVariant &value)
{
    // The counterpart of the kind check in remapSetOffset: components are taken only while the
    // frame shows a solid colour.
    if (!copy.isColour)
        return statusResult(Code::BadOperation,
                            QStringLiteral("Colour mode not enabled for frame %1").arg(copy.number));
    if (copy.hasOffsets)
        return statusResult(Code::BadOperation, QStringLiteral("Cannot set video and offset data in one operation"));
    const std::optional<qint64> number = remapWholeNumberOf(value);
    if (!number)
        return statusResult(Code::BadParameterType);
    if (*number < 0 || *number > remapLargestComponent)
        return statusResult(Code::BadParameterValue);
    const int component = int(*number);
    int stored = 0;
    // The last branch takes any other id as blue. That holds because setRemappingFrame passes only
    // the three colour ids to this function.
    if (id == RemapId::Red)
        stored = copy.colour.red();
    else if (id == RemapId::Green)
        stored = copy.colour.green();
    else
        stored = copy.colour.blue();
    if (stored == component)
        return statusResult(Code::Ok);
    // The command takes a whole colour, so the component is written into the copy first. From
    // black, red 10 followed by green 20 runs commands with (10, 0, 0) and then (10, 20, 0).
    if (id == RemapId::Red)
        copy.colour.setRed(component);
    else if (id == RemapId::Green)
        copy.colour.setGreen(component);
    else
        copy.colour.setBlue(component);
    return remapRunCommand(std::make_unique<SetFrameRemappingSettings>(copy.index, copy.colour));
}

} // namespace

TransactionResult getFrameRateMultiplier(const QVariant & /*key*/, EndPointId id)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    if (!hasPlatformFeature(PlatformFeature::FrameRateControl))
        return transactionNotSupportedOnPlatform(multiplierFeature());
    const std::shared_ptr<const VideoProperties> video = remapVideoProperties();
    if (!video)
        return TransactionResult(Code::NoProjectLoaded);
    // This is the factor as stored, not held to the model's maximum, so it can be higher than the
    // number of frames that listRemappingFrameKeys returns.
    return singleResult(id, valueResult(uint(video->frameRateMultiplicationFactor)));
}

TransactionResult setFrameRateMultiplier(const QVariant & /*key*/, EndPointId id, const QVariant &value)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    if (!hasPlatformFeature(PlatformFeature::FrameRateControl))
        return transactionNotSupportedOnPlatform(multiplierFeature());
    const quint32 maximum = remapModelMaximum();
    const std::optional<qint64> number = remapWholeNumberOf(value);
    // Too large a number is tested first so that the caller is told the limit. A value that is no
    // whole number, or a negative one, falls through to the type refusal below.
    if (number && *number > qint64(maximum)) {
        return TransactionResult(
            Code::BadParameterValue,
            QStringLiteral("Passed value is above available maximum for this platform: %1").arg(maximum));
    }
    if (!number || *number < 0)
        return TransactionResult(Code::BadParameterType);
    // Only a caller past the controller's range check gets here with 0: no multiplier of 0 exists.
    if (*number == 0)
        return singleResult(id, statusResult(Code::BadParameterValue));
    const std::shared_ptr<const VideoProperties> video = remapVideoProperties();
    if (!video)
        return TransactionResult(Code::NoProjectLoaded);
    if (qint64(video->frameRateMultiplicationFactor) == *number)
        return singleResult(id, statusResult(Code::Ok));
    // The number now lies between 1 and the model's maximum, so the cast to quint8 keeps it as
    // long as no model's maximum exceeds 255.
    return singleResult(id, commandResult(std::make_unique<SetFrameRateMultiplicationFactor>(quint8(*number))));
}

TransactionResult getFrameRemappingEnabled(const QVariant & /*key*/, EndPointId id)
{
    if (std::optional<TransactionResult> refusal = remappingRefusal())
        return *refusal;
    const std::shared_ptr<const VideoProperties> video = remapVideoProperties();
    if (!video)
        return TransactionResult(Code::NoProjectLoaded);
    return singleResult(id, valueResult(video->frameRemappingEnabled));
}

TransactionResult setFrameRemappingEnabled(const QVariant & /*key*/, EndPointId id, const QVariant &value)
{
    if (std::optional<TransactionResult> refusal = remappingRefusal())
        return *refusal;
    const std::shared_ptr<const VideoProperties> video = remapVideoProperties();
    if (!video)
        return TransactionResult(Code::NoProjectLoaded);
    // QVariant's rules decide here: an empty text, "0" and "false" count as false, other texts as
    // true.
    const bool enabled = value.toBool();
    if (enabled == video->frameRemappingEnabled)
        return singleResult(id, statusResult(Code::Ok));
    return singleResult(id, commandResult(std::make_unique<SetFrameRemappingEnabled>(enabled)));
}

TransactionResult listRemappingFrameKeys(QList<QVariant> &keys)
{
    if (std::optional<TransactionResult> refusal = remappingRefusal())
        return *refusal;
    const std::shared_ptr<const VideoProperties> video = remapVideoProperties();
    if (!video)
        return TransactionResult(Code::NoProjectLoaded);
    // The same bound that remapFrameNumberOf checks against, so a listed key is accepted when it
    // comes back under the same settings.
    const quint32 highest = remapHighestFrame(*video);
    for (quint32 number = 1; number <= highest; ++number)
        keys.append(QVariant(number));
    return TransactionResult(Code::Ok);
}

TransactionResult getRemappingFrame(const QVariant &key, const EndPointIdSet &ids)
{
    RemapFrameCopy copy;
    if (std::optional<TransactionResult> refusal = remapCopyOfFrame(key, copy))
        return *refusal;
    const QColor &colour = copy.colour;
    const QPoint &offset = copy.offset;
    const bool isColour = copy.isColour;
    // The values of one answer come from the same snapshot. Colour and offset are both readable
    // whichever mode the frame is in; only the mode tells which one applies.
    return fetchSettings(ids, [&](ZentavoEndPointId zentavoId) {
        switch (EndPointId(zentavoId)) {
        case RemapId::Blue:
            return valueResult(colour.blue());
        case RemapId::Green:
            return valueResult(colour.green());
        case RemapId::Red:
            return valueResult(colour.red());
        case RemapId::Mode:
            return valueResult(EnumNames<FrameRemappingMode>::toString(toApiFrameRemappingMode(isColour)));
        case RemapId::XOffset:
            return valueResult(offset.x());
        case RemapId::YOffset:
            return valueResult(offset.y());
        default:
            return EndPointResult();
        }
    });
}

TransactionResult setRemappingFrame(const QVariant &key, const EndPointValueMap &values)
{
    RemapFrameCopy copy;
    if (std::optional<TransactionResult> refusal = remapCopyOfFrame(key, copy))
        return *refusal;
    // The flags must be set before applySettings starts, because a setter sees one value at a time
    // and could not know what else the request holds.
    copy.hasColours = containsAnyOf(values, remapColourIds, std::size(remapColourIds));
    copy.hasOffsets = containsAnyOf(values, remapOffsetIds, std::size(remapOffsetIds));
    // Refused as a whole, before a command has run. The setters judge by the kind the frame had
    // before the request, so "colour" plus a red value on a video frame would otherwise switch the
    // mode and then refuse the red.
    if (containsAnyOf(values, remapModeIds, std::size(remapModeIds)) && (copy.hasColours || copy.hasOffsets)) {
        return TransactionResult(Code::BadOperation,
                                 QStringLiteral("Cannot set mode and video/offset data in one operation"));
    }
    // The copy is captured by reference so that what one setter writes into it reaches the next.
    return applySettings(values, [&copy](ZentavoEndPointId zentavoId, const QVariant &value) {
        const EndPointId id = EndPointId(zentavoId);
        switch (id) {
        case RemapId::Mode:
            return remapSetMode(copy, value);
        case RemapId::XOffset:
        case RemapId::YOffset:
            return remapSetOffset(copy, id, value);
        case RemapId::Blue:
        case RemapId::Green:
        case RemapId::Red:
            return remapSetComponent(copy, id, value);
        default:
            return EndPointResult();
        }
    });
}

} // namespace RemoteApi
