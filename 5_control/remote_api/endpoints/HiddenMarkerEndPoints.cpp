/*
 * Answers reads and writes of the hidden-marker settings by id, working on the parameters held in
 * the committed video properties. A request first passes the project and platform checks; then
 * each id goes through markerGet, or through markerSet, which parses the value, compares it with
 * the stored one and pushes a command when they differ. Star-tracker requests are translated to
 * their hidden-markers twins, run through the same two public functions, and have their results
 * filed back under the ids the client used. Ids that nothing here serves come back as unset
 * records.
 */
#include "remote_api/endpoints/EndPointHandlers.h"

#include "remote_api/controller/ValueChecks.h"
#include "remote_api/endpoints/EnumConversions.h"
#include "remote_api/endpoints/HandlerServices.h"
#include "remote_api/endpoints/HandlerTables.h"
#include "remote_api/registry/Enumerations.h"

#include "commands/HiddenMarkerCommands.h"
#include "os/util/Bitvector.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/HiddenMarkerParameters.h"
#include "zentavo_objects/ModuleNames.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QByteArray>
#include <QVariantList>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

// The global hidden tracking markers (output/network/hidden-markers) and the older StarTracker
// paths (output/network/startracker), each of which is served as its hidden-markers twin. The
// values live in the hidden-marker parameters of the project's video properties and change
// through the hidden-marker command factories, one undo step per changed value.

namespace RemoteApi {
namespace {

namespace MarkerId {
// These ids are literals, while the twins of star-tracker ids are found by path in the registry.
// Both have to agree, or a translated id would reach the wrong case or none.
constexpr EndPointId ClosedShutter = 8;
constexpr EndPointId CustomGainBlue = 74;
constexpr EndPointId CustomData = 75;
constexpr EndPointId CustomFileName = 76;
constexpr EndPointId CustomGainGreen = 77;
constexpr EndPointId CustomGainRed = 78;
constexpr EndPointId CustomScaling = 79;
constexpr EndPointId BackgroundGain = 200;
constexpr EndPointId BlackoutAffects = 201;
constexpr EndPointId Enabled = 202;
constexpr EndPointId FramesEnabledOn = 203;
constexpr EndPointId Mode = 204;
constexpr EndPointId RedSpyDistance = 312;
constexpr EndPointId RedSpySize = 313;
constexpr EndPointId RedSpyGain = 314;
constexpr EndPointId RedSpySeed = 315;
// The StarTracker colour blocks: five ids each, blue first, then green, then red.
constexpr EndPointId StarTrackerFirst = 324;
// The last id is inclusive: three blocks of five starting at 324 end at 324 + 15 - 1 = 338.
constexpr EndPointId StarTrackerLast = 338;
} // namespace MarkerId

// The fields of a StarTracker colour block, in the order of their ids.
enum class MarkerBlockField { Enabled, Distance, Size, Gain, Seed };

const QString &markerFeature()
{
    static const QString name = QStringLiteral("Hidden markers");
    return name;
}

const QString &receivedFileName()
{
    static const QString name = QStringLiteral("--file received from Remote API--");
    return name;
}

Colour markerColourOf(quint8 channel)
{
    // Every channel other than 0 and 1 comes out as blue, so callers test isColourChannel before
    // they get here.
    return channel == 0 ? Colour::Red : channel == 1 ? Colour::Green : Colour::Blue;
}

// None means that the request may go ahead. The project is tested before the platform, so with no
// project loaded the answer is NoProjectLoaded whatever the platform supports.
std::optional<TransactionResult> markerRefusal()
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    if (!hasPlatformFeature(PlatformFeature::FrameRemapping))
        return transactionNotSupportedOnPlatform(markerFeature());
    return std::nullopt;
}

// A whole number a value stands for, held exactly; none for a text or number that is not one.
std::optional<double> markerWholeNumberOf(const QVariant &value)
{
    const std::optional<double> number = numberOf(value);
    // The finite test is needed beside the floor test, because infinity equals its own floor and
    // would otherwise count as whole. A value of 2.5 fails, since its floor is 2.
    if (!number || !std::isfinite(*number) || std::floor(*number) != *number)
        return std::nullopt;
    return number;
}

// A 32-bit integer setting: not a whole number is 9; one beyond 32 bits is 10, never cut.
std::optional<EndPointResult> markerIntegerOf(const QVariant &value, qint32 &out)
{
    const std::optional<double> number = markerWholeNumberOf(value);
    if (!number)
        return statusResult(Code::BadParameterType);
    // A double holds both 32-bit limits exactly, so the comparison has no rounding: 2147483647
    // passes and 2147483648 is refused. The test must come before the cast, which is undefined for
    // a double out of range. The output argument stays untouched on a refusal.
    if (*number < double(std::numeric_limits<qint32>::min()) || *number > double(std::numeric_limits<qint32>::max()))
        return statusResult(Code::BadParameterValue);
    out = qint32(*number);
    return std::nullopt;
}

// A 16-bit seed: outside 0..65535 is 10, never wrapped.
std::optional<EndPointResult> markerSeedOf(const QVariant &value, quint16 &out)
{
    const std::optional<double> number = markerWholeNumberOf(value);
    if (!number)
        return statusResult(Code::BadParameterType);
    // The range is tested on the double, before narrowing, because converting an out-of-range
    // double to a 16-bit integer is undefined. 65535 is accepted and 65536 is refused.
    if (*number < 0 || *number > 65535)
        return statusResult(Code::BadParameterValue);
    out = quint16(*number);
    return std::nullopt;
}

// The integer, seed, distance and boolean setters share one pattern: parse, compare with the
// stored value, then hand the new value to the factory. The factory is a command function already
// bound to its target, so these helpers need not know which setting they change.
EndPointResult markerSetInteger(qint32 stored, const QVariant &value, const std::function<bool(int)> &factory)
{
    qint32 number = 0;
    if (std::optional<EndPointResult> refusal = markerIntegerOf(value, number))
        return *refusal;
    // An equal value is a success that never reaches the factory, so repeating a write adds no
    // undo step.
    if (number == stored)
        return statusResult(Code::Ok);
    return pushedResult(factory(number));
}

EndPointResult markerSetSeed(quint16 stored, const QVariant &value, const std::function<bool(unsigned short)> &factory)
{
    quint16 seed = 0;
    if (std::optional<EndPointResult> refusal = markerSeedOf(value, seed))
        return *refusal;
    if (seed == stored)
        return statusResult(Code::Ok);
    return pushedResult(factory(seed));
}

EndPointResult markerSetDistance(double stored, const QVariant &value, const std::function<bool(double)> &factory)
{
    const std::optional<double> number = numberOf(value);
    // NaN and the infinities are refused as a wrong type here, ahead of the comparison. No range
    // is applied to a finite distance.
    if (!number || !std::isfinite(*number))
        return statusResult(Code::BadParameterType);
    // Distances are compared with a tolerance, so a value that differs from the stored one by mere
    // rounding counts as unchanged and pushes nothing.
    if (nearlyEqual(*number, stored))
        return statusResult(Code::Ok);
    return pushedResult(factory(*number));
}

EndPointResult markerSetBool(bool stored, const QVariant &value, const std::function<bool(bool)> &factory)
{
    // QVariant::toBool does not report failure, so this setter has no refusal of its own. A text
    // is false when it is empty, "0" or "false", and true otherwise; a type with no boolean form
    // reads as false.
    const bool flag = value.toBool();
    if (flag == stored)
        return statusResult(Code::Ok);
    return pushedResult(factory(flag));
}

QVariantList markerFrameList(const Bitvector &frames)
{
    QVariantList list;
    // Bits count from 0 and frame numbers from 1, so bit 2 is listed as frame 3. markerSetFrames
    // takes the same 1 off again, and both must change together.
    for (const uint32_t bit : frames)
        list.append(QVariant(uint(bit) + 1));
    return list;
}

// Every element a frame number of 1 to the model's maximum; a refused element changes nothing.
EndPointResult markerSetFrames(const Bitvector &stored, const QVariant &value)
{
    const std::shared_ptr<const PlatformDefinition> platform = currentPlatform();
    // With no current platform the maximum falls back to 1, which leaves frame 1 as the one number
    // accepted.
    const quint32 maximum = platform ? platform->maximumFrameRateMultiplier() : 1;
    if (!value.canConvert<QVariantList>())
        return statusResult(Code::BadParameterType);
    // The frames are gathered in a local set, and the command is pushed after the loop has
    // accepted them all. A repeated number sets the same bit twice, so [1, 1, 3] equals [1, 3],
    // and an empty list gives a set with no bits.
    Bitvector frames;
    for (const QVariant &element : value.toList()) {
        const std::optional<double> number = markerWholeNumberOf(element);
        // Fractions, texts that are not numbers and negative numbers are type errors, while whole
        // numbers outside the range get the message below. With a maximum of 4, -1 and 2.5 give
        // BadParameterType, and 0 and 5 give BadParameterValue.
        if (!number || *number < 0)
            return statusResult(Code::BadParameterType);
        if (*number == 0 || *number > double(maximum)) {
            return statusResult(Code::BadParameterValue,
                                QStringLiteral("Frame %1 outside of range allowed on this platform: [1,%2]")
                                    .arg(QString::number(*number, 'f', 0))
                                    .arg(maximum));
        }
        // Zero has been refused by now, which matters because subtracting 1 from an unsigned 0
        // would wrap to a huge bit index.
        frames.set(size_t(*number) - 1, true);
    }
    if (frames == stored)
        return statusResult(Code::Ok);
    return pushedResult(HiddenMarker::Command::setOutputFrames(frames));
}

EndPointResult markerSetMode(HiddenMarker::MarkersMode stored, const QVariant &value)
{
    const int name = EnumNames<HiddenMarkersMode>::fromString(value.toString());
    // The sign is tested before the narrowing, since -1 as a quint8 would become 255 and look like
    // a real index. A known name can still lack a counterpart in the model, and then ends in the
    // same refusal as an unknown one.
    const std::optional<HiddenMarker::MarkersMode> mode =
        name < 0 ? std::nullopt : fromApiHiddenMarkersMode(quint8(name));
    if (!mode)
        return statusResult(Code::BadParameterValue, QStringLiteral("Unrecognised hidden markers mode"));
    if (*mode == stored)
        return statusResult(Code::Ok);
    return pushedResult(HiddenMarker::Command::setMarkersMode(*mode));
}

EndPointResult markerSetScaling(Vortan::ScaleMode stored, const QVariant &value)
{
    const int name = EnumNames<ImageScalingMode>::fromString(value.toString());
    // An unknown name, being negative, must not reach the conversion to quint8 here either. The
    // result is compared in the model's own enumeration, so the text a client sent plays no part
    // in deciding whether anything changed.
    const std::optional<Vortan::ScaleMode> mode = name < 0 ? std::nullopt : fromApiImageScalingMode(quint8(name));
    if (!mode)
        return statusResult(Code::BadParameterValue, QStringLiteral("Unrecognised custom markers scaling"));
    if (*mode == stored)
        return statusResult(Code::Ok);
    return pushedResult(HiddenMarker::Command::setScalingMode(*mode));
}

// The StarTracker colour block of a channel, and the field of an id of 324 to 338.
const HiddenMarkerParameters::StarTrackerColourControls &markerBlockOf(const HiddenMarkerParameters &parameters,
                                                                       quint8 channel)
{
    // The channel indexes the array with no check here; callers must have passed it through
    // isColourChannel.
    return parameters.starTracker[channel];
}

MarkerBlockField markerBlockFieldOf(EndPointId id)
{
    // The remainder picks the field whatever the colour: id 331 gives 7 % 5 = 2, which is Size,
    // and 338 gives 14 % 5 = 4, which is Seed. This relies on the order of the enumerators and on
    // an id already accepted by isStarTrackerBlockId.
    return MarkerBlockField((id - MarkerId::StarTrackerFirst) % 5);
}

bool isStarTrackerBlockId(EndPointId id)
{
    return id >= MarkerId::StarTrackerFirst && id <= MarkerId::StarTrackerLast;
}

// Reads one setting from the parameters without changing anything. An id with no case gives an
// empty EndPointResult, which means not handled and is different from a result holding an empty
// value.
EndPointResult markerGet(const HiddenMarkerParameters &parameters, EndPointId id)
{
    // The channel is worked out for each id but used just by the colour blocks and the custom
    // gains, and both test it before indexing with it.
    const quint8 channel = colourOfEndPoint(toZentavoEndPointId(id));
    if (isStarTrackerBlockId(id)) {
        if (!isColourChannel(channel))
            return EndPointResult();
        const auto &block = markerBlockOf(parameters, channel);
        switch (markerBlockFieldOf(id)) {
        case MarkerBlockField::Enabled:
            return valueResult(block.enabled);
        case MarkerBlockField::Distance:
            return valueResult(block.trackerDistance);
        case MarkerBlockField::Size:
            return valueResult(block.markerSize);
        case MarkerBlockField::Gain:
            return valueResult(block.markerGain);
        case MarkerBlockField::Seed:
            return valueResult(uint(block.markerSeed));
        }
        return EndPointResult();
    }
    switch (id) {
    case MarkerId::Enabled:
        return valueResult(parameters.controlsEnabled);
    case MarkerId::Mode:
        return valueResult(EnumNames<HiddenMarkersMode>::toString(toApiHiddenMarkersMode(parameters.markersMode)));
    case MarkerId::FramesEnabledOn:
        return valueResult(markerFrameList(parameters.outputFrames));
    case MarkerId::BackgroundGain:
        return valueResult(parameters.backgroundGain);
    case MarkerId::BlackoutAffects:
        return valueResult(parameters.blackoutHidesMarkers);
    case MarkerId::ClosedShutter:
        return valueResult(parameters.closedShutterMarkers);
    case MarkerId::CustomData:
        // The image bytes are not sent back: reading this endpoint gives an empty text whether or
        // not an image is stored. The file name below is what a client can read about the image.
        return valueResult(QString());
    case MarkerId::CustomFileName:
        return valueResult(parameters.imageFile.name);
    case MarkerId::CustomScaling:
        return valueResult(EnumNames<ImageScalingMode>::toString(toApiImageScalingMode(parameters.scalingMode)));
    case MarkerId::CustomGainRed:
    case MarkerId::CustomGainGreen:
    case MarkerId::CustomGainBlue:
        // The three gain ids share this line because the channel, not the case label, selects the
        // array element.
        return isColourChannel(channel) ? valueResult(parameters.customMarkerColourGain[channel]) : EndPointResult();
    case MarkerId::RedSpyDistance:
        return valueResult(parameters.redSpy.trackerDistance);
    case MarkerId::RedSpySize:
        return valueResult(parameters.redSpy.markerSize);
    case MarkerId::RedSpyGain:
        return valueResult(parameters.redSpy.markerGain);
    case MarkerId::RedSpySeed:
        return valueResult(uint(parameters.redSpy.markerSeed));
    default:
        return EndPointResult();
    }
}

// Takes the block settings apart twice: the channel gives the colour, and the remainder of the id
// gives the field. The stored value is read by channel while the command is addressed by colour,
// so markerColourOf has to keep the two in step.
EndPointResult markerSetBlock(const HiddenMarkerParameters &parameters, EndPointId id, const QVariant &value)
{
    namespace HMC = HiddenMarker::Command;
    const quint8 channel = colourOfEndPoint(toZentavoEndPointId(id));
    if (!isColourChannel(channel))
        return EndPointResult();
    const Colour colour = markerColourOf(channel);
    const auto &block = markerBlockOf(parameters, channel);
    switch (markerBlockFieldOf(id)) {
    case MarkerBlockField::Enabled:
        // Each lambda captures the colour by value and so turns a two-argument command function
        // into the one-argument factory the setters expect.
        return markerSetBool(block.enabled, value,
                             [colour](bool v) { return HMC::setStarTrackerColourControlsEnabled(colour, v); });
    case MarkerBlockField::Distance:
        return markerSetDistance(block.trackerDistance, value,
                                 [colour](double v) { return HMC::setStarTrackerColourTrackerDistance(colour, v); });
    case MarkerBlockField::Size:
        return markerSetInteger(block.markerSize, value,
                                [colour](int v) { return HMC::setStarTrackerColourMarkerSize(colour, v); });
    case MarkerBlockField::Gain:
        return markerSetInteger(block.markerGain, value,
                                [colour](int v) { return HMC::setStarTrackerColourMarkerGain(colour, v); });
    case MarkerBlockField::Seed:
        return markerSetSeed(block.markerSeed, value,
                             [colour](unsigned short v) { return HMC::setStarTrackerColourMarkerSeed(colour, v); });
    }
    return EndPointResult();
}

EndPointResult markerSet(const HiddenMarkerParameters &parameters, EndPointId id, const QVariant &value)
{
    namespace HMC = HiddenMarker::Command;
    // Block ids are sent off before the switch because their fields are found by arithmetic on the
    // id, and none of them has a case below.
    if (isStarTrackerBlockId(id))
        return markerSetBlock(parameters, id, value);
    switch (id) {
    case MarkerId::Enabled:
        return markerSetBool(parameters.controlsEnabled, value, HMC::setControlsEnabled);
    case MarkerId::Mode:
        return markerSetMode(parameters.markersMode, value);
    case MarkerId::FramesEnabledOn:
        return markerSetFrames(parameters.outputFrames, value);
    case MarkerId::BackgroundGain:
        return markerSetInteger(parameters.backgroundGain, value, HMC::setBackgroundGain);
    case MarkerId::BlackoutAffects:
        return markerSetBool(parameters.blackoutHidesMarkers, value, HMC::setBlackoutHidesMarkers);
    case MarkerId::ClosedShutter:
        return markerSetBool(parameters.closedShutterMarkers, value, HMC::setClosedShutterMarkers);
    case MarkerId::CustomData: {
        // The received bytes carry no file name, so a fixed text is stored and is what
        // CustomFileName reads afterwards. The image is not compared with the stored one, so
        // sending the same bytes again pushes the command again. A value with no byte form gives
        // an empty array.
        CustomMarkersImage image;
        image.name = receivedFileName();
        image.data = value.toByteArray();
        return pushedResult(HMC::setImageFile(image));
    }
    case MarkerId::CustomScaling:
        return markerSetScaling(parameters.scalingMode, value);
    case MarkerId::CustomGainRed:
    case MarkerId::CustomGainGreen:
    case MarkerId::CustomGainBlue: {
        const quint8 channel = colourOfEndPoint(toZentavoEndPointId(id));
        if (!isColourChannel(channel))
            return EndPointResult();
        const Colour colour = markerColourOf(channel);
        // The stored gain is looked up by channel and the command by colour; for green that is
        // element 1 and Colour::Green.
        return markerSetInteger(parameters.customMarkerColourGain[channel], value,
                                [colour](int v) { return HMC::setCustomMarkerColourGain(colour, v); });
    }
    case MarkerId::RedSpyDistance:
        return markerSetDistance(parameters.redSpy.trackerDistance, value, HMC::setRedSpyTrackerDistance);
    case MarkerId::RedSpySize:
        return markerSetInteger(parameters.redSpy.markerSize, value, HMC::setRedSpyMarkerSize);
    case MarkerId::RedSpyGain:
        return markerSetInteger(parameters.redSpy.markerGain, value, HMC::setRedSpyMarkerGain);
    case MarkerId::RedSpySeed:
        return markerSetSeed(parameters.redSpy.markerSeed, value, HMC::setRedSpyMarkerSeed);
    // CustomFileName ends up here: it can be read through markerGet, but a write to it is left
    // unhandled.
    default:
        return EndPointResult();
    }
}

// The result of the twins filed under the older ids again.
TransactionResult markerUnderOlderIds(const TransactionResult &twins)
{
    // The code and messages are carried over as they are, so a refusal of the whole request, which
    // has no records, still reaches the client of the older paths.
    TransactionResult result;
    result.code = twins.code;
    result.messages = twins.messages;
    // An id with no star-tracker twin keeps its own number, so no record is dropped by the
    // translation.
    for (const auto &[id, record] : twins.results)
        result.setEndPointResult(starTrackerAliasOf(id).value_or(id), record);
    return result;
}

// An older id without a twin is answered as no handler's.
void markerFileUnhandled(TransactionResult &result, EndPointId id)
{
    // The record is passed to checkHandled while still unset, just as a handler without a case for
    // the id would leave it.
    EndPointResult record;
    checkHandled(id, record);
    result.setEndPointResult(id, record);
}

} // namespace

TransactionResult getHiddenMarkersSettings(const QVariant & /*key*/, const EndPointIdSet &ids)
{
    if (std::optional<TransactionResult> refusal = markerRefusal())
        return *refusal;
    // Passing markerRefusal does not prove that the video properties can be had, so the pointer is
    // tested separately and its absence is answered like a missing project.
    const std::shared_ptr<const VideoProperties> video = committedAs<VideoProperties>(videoPropertiesRef);
    if (!video)
        return TransactionResult(Code::NoProjectLoaded);
    const HiddenMarkerParameters &parameters = video->hiddenMarkers;
    // The lambda refers to parameters inside the object that the shared pointer keeps alive, so it
    // must not be kept beyond this call.
    return fetchSettings(ids, [&parameters](ZentavoEndPointId id) { return markerGet(parameters, EndPointId(id)); });
}

TransactionResult setHiddenMarkersSettings(const QVariant & /*key*/, const EndPointValueMap &values)
{
    // Refusing here, before any value is looked at, means that no command is pushed for any part
    // of the request.
    if (std::optional<TransactionResult> refusal = markerRefusal())
        return *refusal;
    const std::shared_ptr<const VideoProperties> video = committedAs<VideoProperties>(videoPropertiesRef);
    if (!video)
        return TransactionResult(Code::NoProjectLoaded);
    // Every comparison is with the values read when the request began.
    const HiddenMarkerParameters parameters = video->hiddenMarkers;
    // The lambda works on the local copy, so markerSet is given the same stored values for each
    // entry even after an earlier entry has pushed a command.
    return applySettings(values, [&parameters](ZentavoEndPointId id, const QVariant &value) {
        return markerSet(parameters, EndPointId(id), value);
    });
}

// Translates the older ids, reads the twins through getHiddenMarkersSettings and translates the
// records back. The older paths therefore need no reading code of their own and give the same
// values as the newer ones.
TransactionResult getStarTrackerSettings(const QVariant & /*key*/, const EndPointIdSet &ids)
{
    EndPointIdSet twins;
    EndPointIdSet strays;
    for (const EndPointId id : ids) {
        if (const std::optional<EndPointId> twin = hiddenMarkersAliasOf(id))
            twins.insert(*twin);
        else
            strays.insert(id);
    }
    // The inner function does not read its key, so an empty one will do. It is called even when no
    // id had a twin, so the project and platform checks still decide the overall code.
    TransactionResult result = markerUnderOlderIds(getHiddenMarkersSettings(QVariant(), twins));
    // Strays are added after the translation because markerUnderOlderIds starts a fresh result.
    // They get their records even when the inner call was refused.
    for (const EndPointId id : strays)
        markerFileUnhandled(result, id);
    return result;
}

// Writes take the same route as reads, so an older path has the same value checks and the same
// comparison with the stored value as its twin.
TransactionResult setStarTrackerSettings(const QVariant & /*key*/, const EndPointValueMap &values)
{
    EndPointValueMap twins;
    EndPointIdSet strays;
    for (const auto &[id, value] : values) {
        // The alias table is one to one, so two older ids cannot land on the same twin and
        // overwrite each other's value.
        if (const std::optional<EndPointId> twin = hiddenMarkersAliasOf(id))
            twins[*twin] = value;
        else
            strays.insert(id);
    }
    TransactionResult result = markerUnderOlderIds(setHiddenMarkersSettings(QVariant(), twins));
    // A stray id does not hold back the others: by now the values with a twin have already been
    // through the setter.
    for (const EndPointId id : strays)
        markerFileUnhandled(result, id);
    return result;
}

} // namespace RemoteApi
