/*
 * Reads and changes the settings of stored frames and carries out the capture and delete actions.
 * A user number is looked up in the committed directory, which yields an object id; reads follow
 * that id to the frame's metadata, and changes put it into a command. The settings handlers do
 * this lookup once per request and then answer endpoint by endpoint, while the actions check their
 * number themselves and return a single record. Nothing is cached between requests, so a frame
 * that was removed or renumbered is seen as such by the next one.
 */
#include "remote_api/endpoints/FrameStoreEndPoints.h"

#include "remote_api/endpoints/EndPointHandlers.h"
#include "remote_api/endpoints/EnumConversions.h"
#include "remote_api/endpoints/HandlerServices.h"
#include "remote_api/registry/Enumerations.h"

#include "command_helpers/FrameStoreDirectory.h"
#include "commands/CommandExecutor.h"
#include "commands/FrameCaptureRequest.h"
#include "commands/FrameMetadataCommands.h"
#include "commands/FrameStoreCommands.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "vortan_core/Log.h"

#include <memory>
#include <optional>

// The frame store (override/test-pattern/frame-store): the settings of one stored frame, reached
// by its user number, and the two actions that capture the live video into a number and delete a
// number. Every change runs a frame-store command; the capture starts the asynchronous snapshot
// the frame-store panel also starts, and is answered as soon as it was requested. Capture and
// delete ask no question (controllers rely on that), so each is logged with who asked.

namespace RemoteApi {
namespace {

namespace FrameId {
constexpr EndPointId Name = 352;
constexpr EndPointId ScalingMode = 355;
constexpr EndPointId EnableAlpha = 356;
constexpr EndPointId Format = 357;
constexpr EndPointId ColourSpace = 358;
} // namespace FrameId

// Capture and delete are held to these bounds. The path key of a settings request is not; it is
// only looked up in the directory.
constexpr int LowestFrameNumber = 1;
constexpr int HighestFrameNumber = 50;

const QString &frameCaptureFeature()
{
    static const QString name = QStringLiteral("Frame Capture");
    return name;
}

// Refuses the request as a whole, since without a frame there is no endpoint to answer for.
TransactionResult frameNotFound()
{
    return TransactionResult(Code::ObjectNotFound, QStringLiteral("Frame with user number not found"));
}

// The record comes in by value, so checkHandled works on a copy of its own before that copy is
// stored in the result.
TransactionResult oneRecord(EndPointId id, EndPointResult record)
{
    TransactionResult result;
    checkHandled(id, record);
    result.setEndPointResult(id, record);
    return result;
}

// The user number of an action's value: 9 when it is no whole number, 10 outside the store's
// numbers (the registry's range, held here too so that no number wraps into the command).
std::optional<unsigned int> actionNumber(const QVariant &value, EndPointResult &refusal)
{
    bool ok = false;
    // The number stays 64 bits wide until the range check. Cut to 32 bits first, 4294967298 would
    // turn into 2 and aim the capture at frame 2.
    const qlonglong number = value.toLongLong(&ok);
    if (!ok) {
        // The refusal is written only on the paths that return no number; the caller must then
        // send it back.
        refusal = statusResult(Code::BadParameterType);
        return std::nullopt;
    }
    if (number < LowestFrameNumber || number > HighestFrameNumber) {
        refusal = statusResult(Code::BadParameterValue);
        return std::nullopt;
    }
    return unsigned(number);
}

EndPointResult getFrameEndPoint(const FrameImageMetadata &frame, ZentavoEndPointId zentavoId)
{
    switch (EndPointId(zentavoId)) {
    case FrameId::Name:
        return valueResult(frameDisplayName(frame.name));
    // The alpha switch is held in the metadata's formatFlag.
    case FrameId::EnableAlpha:
        return valueResult(frame.formatFlag);
    case FrameId::ScalingMode:
        // An enumeration is read in three steps: the stored number is taken as the project's
        // value, converted to the interface's number, and that number is turned into its name.
        return valueResult(
            EnumNames<ImageScalingMode>::toString(toApiImageScalingMode(Vortan::ScaleMode(frame.scalingMode))));
    case FrameId::Format:
        return valueResult(EnumNames<TestPatternFormat>::toString(toApiTestPatternFormat(HdrFormat(frame.format))));
    case FrameId::ColourSpace:
        return valueResult(EnumNames<InputColourSpace>::toString(toApiInputColourSpace(frame.colourTargets.gamut)));
    default:
        return EndPointResult();
    }
}

// An enumeration endpoint: the name looked up exactly, then its stored value, then the command.
template<class Enumeration, class Stored, class FromApi, class MakeCommand>
EndPointResult setFrameEnumeration(const QVariant &value, const QString &prefix, FromApi fromApi,
                                   MakeCommand makeCommand)
{
    // Callers name the enumeration and the stored type, as neither can be deduced from the
    // arguments. They pass the conversion and a lambda that already holds the frame id, so this
    // function needs to know nothing of the frame.
    const QString text = value.toString();
    const int apiValue = EnumNames<Enumeration>::fromString(text);
    // The test must come before the cast to quint8 below, which would make 255 of a -1.
    if (apiValue < 0)
        return statusResult(Code::BadParameterValue, prefix + text + QStringLiteral(" not recognised"));
    const std::optional<Stored> stored = fromApi(quint8(apiValue));
    // The name was recognised but the conversion has no project value for it. That is not the
    // caller's mistake, hence a different code from the one for an unknown name.
    if (!stored)
        return statusResult(Code::InternalError,
                            QStringLiteral("Internal error - ") + prefix + text + QStringLiteral(" not mapped"));
    return commandResult(makeCommand(*stored));
}

EndPointResult setFrameEndPoint(Archive::ObjectId frameId, ZentavoEndPointId zentavoId, const QVariant &value)
{
    switch (EndPointId(zentavoId)) {
    case FrameId::Name:
        return commandResult(std::make_unique<SetFrameNameCommand>(frameId, value.toString()));
    case FrameId::EnableAlpha:
        // toBool cannot report a failure, so the type is tested first. canConvert goes by the type
        // and not the content: a text passes, and toBool then decides what it means.
        if (!value.canConvert<bool>())
            return statusResult(Code::BadParameterType);
        return commandResult(std::make_unique<SetFrameEnableAlpha>(frameId, value.toBool()));
    case FrameId::ScalingMode:
        return setFrameEnumeration<ImageScalingMode, Vortan::ScaleMode>(
            value, QStringLiteral("Scaling Mode "), fromApiImageScalingMode,
            [frameId](Vortan::ScaleMode mode) { return std::make_unique<SetFrameScalingMode>(frameId, mode); });
    case FrameId::Format:
        return setFrameEnumeration<TestPatternFormat, HdrFormat>(
            value, QStringLiteral("Frame Store format "), fromApiTestPatternFormat,
            [frameId](HdrFormat format) { return std::make_unique<SetFrameHdrFormat>(frameId, format); });
    case FrameId::ColourSpace:
        return setFrameEnumeration<InputColourSpace, Spectrel::RgbTargets>(
            value, QStringLiteral("Colour Space "), fromApiInputColourSpace,
            [frameId](Spectrel::RgbTargets gamut) { return std::make_unique<SetFrameColourSpace>(frameId, gamut); });
    default:
        return EndPointResult();
    }
}

// The frame of a path parameter: its user number as an unsigned integer (a text that is no
// number reads as 0, which names no frame).
std::optional<StoredFrame> frameOfKey(const QVariant &key)
{
    // The directory is searched by a number of type double, hence the conversion.
    return findStoredFrame(double(key.toUInt()));
}

} // namespace

// Gives a frame only if the directory, the entry and the metadata are all there. Callers can
// therefore use the metadata of a returned frame without testing it for null.
std::optional<StoredFrame> findStoredFrame(double userNumber)
{
    const std::shared_ptr<const FrameStoreDirectory> directory =
        committedAs<FrameStoreDirectory>(frameStoreDirectoryRef);
    if (!directory)
        return std::nullopt;
    const Archive::ObjectId id = directory->objectIdOf(userNumber);
    if (id == Archive::INVALID_OBJECT)
        return std::nullopt;
    StoredFrame frame;
    // The id from the directory is also the frame's place in the metadata array, so no second
    // lookup is needed.
    frame.metadata = committedAs<FrameImageMetadata>(
        Archive::ObjectRef(Archive::CURRENT_DATABASE, FRAME_STORE_METADATA_ARRAY_ID, id));
    if (!frame.metadata)
        return std::nullopt;
    frame.id = id;
    return frame;
}

// The reverse of findStoredFrame. It goes by the directory alone and does not test whether the
// frame's metadata exists.
std::optional<double> storedFrameNumber(Archive::ObjectId frameId)
{
    const std::shared_ptr<const FrameStoreDirectory> directory =
        committedAs<FrameStoreDirectory>(frameStoreDirectoryRef);
    return directory ? directory->numberOf(frameId) : std::nullopt;
}

TransactionResult getFrameStoreFrame(const QVariant &key, const EndPointIdSet &ids)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    const std::optional<StoredFrame> frame = frameOfKey(key);
    if (!frame)
        return frameNotFound();
    // Holding the pointer for the whole request means that the endpoints of one answer are read
    // from the same metadata object.
    const std::shared_ptr<const FrameImageMetadata> metadata = frame->metadata;
    return fetchSettings(ids, [&metadata](ZentavoEndPointId id) { return getFrameEndPoint(*metadata, id); });
}

TransactionResult setFrameStoreFrame(const QVariant &key, const EndPointValueMap &values)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    const std::optional<StoredFrame> frame = frameOfKey(key);
    if (!frame)
        return frameNotFound();
    // The id is enough for the setters, because each command changes one setting of the frame by
    // itself and needs none of the other values.
    const Archive::ObjectId frameId = frame->id;
    // Every set runs its command: the commands themselves do not compare.
    return applySettings(values, [frameId](ZentavoEndPointId id, const QVariant &value) {
        return setFrameEndPoint(frameId, id, value);
    });
}

TransactionResult listFrameStoreFrameKeys(QList<QVariant> &keys)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    const std::shared_ptr<const FrameStoreDirectory> directory =
        committedAs<FrameStoreDirectory>(frameStoreDirectoryRef);
    // A project without a directory counts as an empty store: no keys are added and the answer is
    // still Ok.
    if (directory) {
        for (const auto &entry : directory->byNumber())
            keys.append(QVariant::fromValue(entry.first));
    }
    return TransactionResult(Code::Ok);
}

// Reading this endpoint captures nothing. It returns a fixed text and needs no project, but it is
// refused where the platform cannot capture.
TransactionResult getFrameStoreCapture(const QVariant & /*key*/, EndPointId id)
{
    if (!ZentavoOperations::isFrameCaptureSupported())
        return transactionNotSupportedOnPlatform(frameCaptureFeature());
    return oneRecord(id, valueResult(QStringLiteral("Snapshot Requested")));
}

TransactionResult setFrameStoreCapture(const QVariant & /*key*/, EndPointId id, const QVariant &value)
{
    EndPointResult refusal;
    // The value is judged before platform and project, so a bad number is reported as such even
    // where no capture would be possible.
    const std::optional<unsigned int> number = actionNumber(value, refusal);
    if (!number)
        return oneRecord(id, refusal);
    if (!ZentavoOperations::isFrameCaptureSupported())
        return transactionNotSupportedOnPlatform(frameCaptureFeature());
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    if (!ZentavoOperations::canCaptureVideoSnapshot(number)) {
        return oneRecord(id,
                         statusResult(Code::BadOperation,
                                      QStringLiteral("Cannot execute frame capture. Processor must have a video "
                                                     "input, not be in low latency mode, and have space in the "
                                                     "frame store to capture.")));
    }
    // This has to be asked before the capture is requested. Afterwards the new frame could already
    // be filed under the number, and the log would report a replacement that never took place.
    const bool replaces = findStoredFrame(double(*number)).has_value();
    if (!ZentavoOperations::captureVideoSnapshotForFrame(SnapshotSource::RemoteControl, number))
        return oneRecord(id, statusResult(Code::OperationFailed, QStringLiteral("Failed to request Frame Capture")));
    logMessage(LogPriorities::Notice, "Remote control: %s requested a capture into frame %u%s",
               qUtf8Printable(requesterText()), *number, replaces ? ", replacing the stored frame" : "");
    return oneRecord(id, statusResult(Code::Ok));
}

// Reading deletes nothing; the text is fixed and does not depend on project or platform.
TransactionResult getFrameStoreDelete(const QVariant & /*key*/, EndPointId id)
{
    return oneRecord(id, valueResult(QStringLiteral("Frame deleted")));
}

TransactionResult setFrameStoreDelete(const QVariant & /*key*/, EndPointId id, const QVariant &value)
{
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok)
        return oneRecord(id, statusResult(Code::BadParameterType));
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    // A number outside 1 to 50 is not looked up at all and ends in the same refusal as an unused
    // one, so 51 and an empty 7 get the same answer. The range check also comes before the
    // conversion to double.
    const std::optional<StoredFrame> frame =
        number >= LowestFrameNumber && number <= HighestFrameNumber ? findStoredFrame(double(number)) : std::nullopt;
    if (!frame)
        return oneRecord(
            id, statusResult(Code::BadParameterValue, QStringLiteral("Frame number does not exist in project")));
    // The interface asks before the fallback or freeze frame goes; a remote delete does not.
    const auto yes = [] { return true; };
    const bool removed = executeCommandAndDispose(std::make_unique<RemoveStoredFrameCommand>(frame->id, yes, yes));
    if (removed) {
        // The name can still be logged after the removal, because the frame found above keeps its
        // metadata alive through a shared pointer. A removal that failed is not logged.
        logMessage(LogPriorities::Notice, "Remote control: %s deleted frame %lld (\"%s\")",
                   qUtf8Printable(requesterText()), number, qUtf8Printable(frameDisplayName(frame->metadata->name)));
    }
    return oneRecord(id, pushedResult(removed));
}

} // namespace RemoteApi
