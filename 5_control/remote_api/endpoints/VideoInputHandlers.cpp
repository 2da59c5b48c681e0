/*
 * Answers get, set and list requests for the video input ports and for the active input. A port
 * request resolves its key against the platform, maps each endpoint id to an element through one
 * table, and lets the element pick the source: settings record, timing state, detected signal or
 * colour handlers. A port setting is written by changing a copy of the committed record and
 * sending the whole copy in a command. The active input works differently: its type and number are
 * merged into one key, which a single command applies. The request functions check for a loaded
 * project before doing any of this.
 */
#include "remote_api/endpoints/VideoInputHandlers.h"

#include "remote_api/controller/EndPointRegistry.h"
#include "remote_api/endpoints/EndPointHandlers.h"
#include "remote_api/endpoints/EnumConversions.h"
#include "remote_api/endpoints/HandlerServices.h"
#include "remote_api/registry/EndPointDescriptor.h"
#include "remote_api/registry/Enumerations.h"

#include "commands/CommandExecutor.h"
#include "commands/VideoInputCommands.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>

// The active video input (input/active) and the port trees input/ports/{dvi,hdmi,sdi}/{number}:
// the port resolution against the running model, the processing amplifier, the detected signal,
// and the port listings. The colour elements of a port are answered in VideoInputColourHandlers.
// Every write is an undoable command handed to the application's executor.

namespace RemoteApi {
namespace {

// One element with its endpoint id under each port type. The ids differ by type: BlackLevel is 100
// on DVI, 181 on HDMI and 281 on SDI, so an id has to be looked up together with the port kind.
struct InputElementIds
{
    InputElement element;
    EndPointId dvi;
    EndPointId hdmi;
    EndPointId sdi;
};

// 0: the port type has no such endpoint.
constexpr std::array<InputElementIds, 39> inputElementIds{{
    {InputElement::BlackLevel, 100, 181, 281},
    {InputElement::Contrast, 103, 184, 283},
    {InputElement::Hue, 104, 187, 285},
    {InputElement::Saturation, 108, 193, 289},
    {InputElement::ShadowRed, 110, 199, 295},
    {InputElement::ShadowGreen, 99, 178, 280},
    {InputElement::ShadowBlue, 84, 163, 265},
    {InputElement::HighlightRed, 109, 198, 294},
    {InputElement::HighlightGreen, 98, 177, 279},
    {InputElement::HighlightBlue, 83, 162, 264},
    {InputElement::RefreshRate, 105, 189, 286},
    {InputElement::Width, 107, 191, 288},
    {InputElement::Height, 106, 190, 287},
    {InputElement::BitDepth, 0, 180, 0},
    {InputElement::Sampling, 0, 192, 0},
    {InputElement::HdrMetaFormat, 0, 185, 0},
    {InputElement::ColourSpace, 102, 183, 282},
    {InputElement::InfoFrameOverride, 0, 179, 0},
    {InputElement::DviColourFormat, 101, 0, 0},
    {InputElement::HdmiColourFormat, 0, 182, 0},
    {InputElement::QuantisationRange, 0, 188, 0},
    {InputElement::HdrFormat, 0, 186, 284},
    {InputElement::PqAutoBrighten, 0, 194, 290},
    {InputElement::PqGain, 0, 195, 291},
    {InputElement::MaxCllOverrideEnabled, 0, 196, 292},
    {InputElement::MaxCllLuminance, 0, 197, 293},
    {InputElement::RedGamut, 91, 170, 272},
    {InputElement::RedX, 92, 171, 273},
    {InputElement::RedY, 93, 172, 274},
    {InputElement::GreenGamut, 88, 167, 269},
    {InputElement::GreenX, 89, 168, 270},
    {InputElement::GreenY, 90, 169, 271},
    {InputElement::BlueGamut, 85, 164, 266},
    {InputElement::BlueX, 86, 165, 267},
    {InputElement::BlueY, 87, 166, 268},
    {InputElement::WhiteGamut, 94, 173, 275},
    {InputElement::WhiteTemperature, 95, 174, 276},
    {InputElement::WhiteX, 96, 175, 277},
    {InputElement::WhiteY, 97, 176, 278},
}};

// The processing amplifier elements, in the order of the record's values.
constexpr std::array<InputElement, 10> procAmpElements{
    InputElement::BlackLevel,     InputElement::Contrast,     InputElement::Hue,        InputElement::Saturation,
    InputElement::ShadowRed,      InputElement::ShadowGreen,  InputElement::ShadowBlue, InputElement::HighlightRed,
    InputElement::HighlightGreen, InputElement::HighlightBlue};

// The position in the array is also the index into the record's procAmp values, so the two orders
// must stay in step: Hue is third and gives index 2. An empty result tells the callers that the
// element belongs elsewhere.
std::optional<std::size_t> procAmpIndexOf(InputElement element)
{
    const auto found = std::find(procAmpElements.begin(), procAmpElements.end(), element);
    if (found == procAmpElements.end())
        return std::nullopt;
    return std::size_t(found - procAmpElements.begin());
}

const QString &noSignalInformation()
{
    static const QString text = QStringLiteral("No signal information for this input");
    return text;
}

// Shared by the port requests and the active input's setter, so a port that the platform lacks
// gets the same text from both.
const QString &invalidPortNumber()
{
    static const QString text = QStringLiteral("Invalid port number");
    return text;
}

const QString &noActiveInput()
{
    static const QString text = QStringLiteral("No active input");
    return text;
}

// The returned pointer keeps the preset alive. Code that takes a raw pointer out of the preset has
// to hold on to it for as long as that pointer is used.
std::shared_ptr<const EditPreset> committedEditPreset()
{
    return committedAs<EditPreset>(editPresetRef);
}

// The detected signal of the input; null when the tracker gives it no state object.
std::shared_ptr<const VideoInputState> inputStateOf(const VideoInputKey &key)
{
    const std::shared_ptr<const VideoInputUsageTracker> tracker =
        committedAs<VideoInputUsageTracker>(videoInputUsageTrackerRef);
    if (!tracker)
        return nullptr;
    // The slot serves as the object id within the video input array: slot 4 names object 4 there.
    // A negative slot means that the input has no state object, and it must not reach the ObjectId
    // cast.
    const qint32 slot = tracker->inputSlot(key);
    if (slot < 0)
        return nullptr;
    return committedAs<VideoInputState>(
        Archive::ObjectRef(Archive::CURRENT_DATABASE, VIDEO_INPUT_ARRAY_ID, Archive::ObjectId(slot)));
}

// Without a committed timing state this gives -1.0, so a refresh rate read then returns that
// number, where the detected signal elements return an error.
double inputFrameRateOf(const VideoInputKey &key)
{
    const std::shared_ptr<const VideoTimingState> timing = committedAs<VideoTimingState>(videoTimingStateRef);
    return timing ? timing->inputFrameRate(key) : -1.0;
}

// A property of the whole platform and not of a single port, so each port resolved on the same
// model carries the same flag.
bool platformHasHdrVideo()
{
    return hasPlatformFeature(PlatformFeature::Hdr);
}

EndPointResult getSignalElement(InputElement element, const InputPort &port)
{
    const std::shared_ptr<const VideoInputState> state = inputStateOf(port.key);
    // Tested before the state's null check, so a platform without HDR video answers not supported
    // whether or not a signal state exists.
    if (element == InputElement::HdrMetaFormat && !port.hdrVideo)
        return notSupportedOnPlatform(QStringLiteral("HDR video"));
    if (!state)
        return statusResult(Code::InternalError, noSignalInformation());
    switch (element) {
    case InputElement::Width:
        return valueResult(int(state->resolution.width()));
    case InputElement::Height:
        return valueResult(int(state->resolution.height()));
    // The signal format keeps codes, not plain values: byte 1 is the colour depth code, turned
    // into bits per component here, and byte 0 is the sampling code used below.
    case InputElement::BitDepth:
        return valueResult(VideoInputState::bitsPerComponentOfColourDepthCode(state->signalFormat.bytes[1]));
    case InputElement::Sampling:
        return valueResult(
            EnumNames<HdmiInputSampling>::toString(toApiHdmiInputSampling(state->signalFormat.bytes[0])));
    case InputElement::HdrMetaFormat:
        return valueResult(
            EnumNames<HdmiInputHdrFormat>::toString(toApiHdmiInputHdrFormat(::HdrFormat(state->hdrStatus.format))));
    default:
        return EndPointResult();
    }
}

// Tries the processing amplifier first, then the timing and signal elements, and hands whatever is
// left to the colour handlers. An id that the port type lacks gets a default result.
EndPointResult getPortEndPoint(EndPointId id, const InputPort &port)
{
    const std::optional<InputElement> element = inputElementOf(id, port.key.kind);
    if (!element)
        return EndPointResult();
    // The index found here addresses the record directly, so a ShadowBlue read becomes procAmp[6]
    // without a case for each element.
    if (const std::optional<std::size_t> index = procAmpIndexOf(*element)) {
        EndPointResult refusal;
        const std::optional<VideoInputPreset> settings = committedInputSettings(port.key, refusal);
        if (!settings)
            return refusal;
        return valueResult(int(settings->procAmp[*index]));
    }
    switch (*element) {
    case InputElement::RefreshRate:
        return valueResult(inputFrameRateOf(port.key));
    case InputElement::Width:
    case InputElement::Height:
    case InputElement::BitDepth:
    case InputElement::Sampling:
    case InputElement::HdrMetaFormat:
        return getSignalElement(*element, port);
    // A new element that is no colour element needs its own case above. Otherwise it ends up in
    // the colour handlers, which do not know it.
    default:
        return getInputColourEndPoint(*element, id, port);
    }
}

// A processing amplifier value: 9 when it is no number, 3 and no command when it is stored
// already, else one command with the new value.
EndPointResult setProcAmpValue(std::size_t index, EndPointId id, const VideoInputKey &key, const QVariant &value)
{
    bool ok = false;
    // The conversion is checked before the record is fetched, so text such as "abc" is reported as
    // a wrong type even when no settings are available.
    const int number = value.toInt(&ok);
    if (!ok)
        return statusResult(Code::BadParameterType);
    EndPointResult refusal;
    std::optional<VideoInputPreset> settings = committedInputSettings(key, refusal);
    if (!settings)
        return refusal;
    // With 50 stored, sending 50 ends here with Ok. Sending 51 changes this one entry in the copy,
    // and the command then carries the complete record.
    if (int(settings->procAmp[index]) == number)
        return statusResult(Code::Ok);
    settings->procAmp[index] = qint16(number);
    return inputSettingsCommandResult(*settings, id);
}

// Writing follows the same split as reading: processing amplifier elements by index, all others
// through the colour handlers.
EndPointResult setPortEndPoint(EndPointId id, const InputPort &port, const QVariant &value)
{
    const std::optional<InputElement> element = inputElementOf(id, port.key.kind);
    if (!element)
        return EndPointResult();
    if (const std::optional<std::size_t> index = procAmpIndexOf(*element))
        return setProcAmpValue(*index, id, port.key, value);
    // The detected signal is read-only; the set operation refuses it before it comes here.
    return setInputColourEndPoint(*element, id, port, value);
}

// The port a request's key names on the running model, with the model's HDR video flag.
std::optional<InputPort> resolvePortKey(const QVariant &key, quint32 kind)
{
    if (!key.isValid())
        return std::nullopt;
    const int number = key.toInt();
    // The unsigned cast covers both ends of the range in one test: -1 becomes 4294967295 and is
    // refused like 256. Without the test, the quint8 below would turn 256 into port 0.
    if (unsigned(number) > 255)
        return std::nullopt;
    // The key is used as the port's index just as it comes, with no subtraction. The active
    // input's port number, by contrast, is one higher than the index.
    const VideoInputKey input{kind, quint8(number)};
    const std::shared_ptr<const PlatformDefinition> platform = currentPlatform();
    // Without a platform there is nothing to check the port against, so the key is refused in the
    // same way as a port that the model lacks.
    if (!platform || !platform->isVideoInputSupported(input))
        return std::nullopt;
    return InputPort{input, platformHasHdrVideo()};
}

// The project is checked before the key, so a bad port number without a project still answers
// NoProjectLoaded. A bad key fails the whole request before any element is read.
TransactionResult getPort(const QVariant &key, quint32 kind, const EndPointIdSet &ids)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    const std::optional<InputPort> port = resolvePortKey(key, kind);
    if (!port)
        return TransactionResult(Code::BadParameterValue, invalidPortNumber());
    // The port is resolved once for all the requested ids. The lambda refers to the local
    // optional, which lives until fetchSettings returns.
    return fetchSettings(ids, [&port](ZentavoEndPointId id) { return getPortEndPoint(EndPointId(id), *port); });
}

TransactionResult setPort(const QVariant &key, quint32 kind, const EndPointValueMap &values)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    const std::optional<InputPort> port = resolvePortKey(key, kind);
    if (!port)
        return TransactionResult(Code::BadParameterValue, invalidPortNumber());
    // Each value goes through setPortEndPoint by itself and fetches the committed data again. No
    // copy of the record is carried from one value to the next.
    return applySettings(values, [&port](ZentavoEndPointId id, const QVariant &value) {
        return setPortEndPoint(EndPointId(id), *port, value);
    });
}

namespace ActiveId {
constexpr EndPointId PortType = 207;
constexpr EndPointId PortNumber = 208;
} // namespace ActiveId

// The active input has a port type and a port number only when it is one of the ports.
bool isPortInput(const VideoInputKey &key)
{
    // The conversion needs somewhere to put the source, but just its success matters here. Indexes
    // 0 and 1 pass, which the API reports as port numbers 1 and 2.
    quint8 source = 0;
    return toApiVideoSource(key, source) && key.index <= 1;
}

EndPointResult getActiveInputEndPoint(EndPointId id, const VideoInputKey &key)
{
    if (id != ActiveId::PortType && id != ActiveId::PortNumber)
        return EndPointResult();
    // The Internal kind with index 255 marks that no input is active. It is tested ahead of both
    // ids, so type and number give the same error.
    if (key.kind == VideoInputKey::Internal && key.index == 255)
        return statusResult(Code::InternalError, noActiveInput());
    if (id == ActiveId::PortType) {
        quint8 source = 0;
        if (!toApiVideoSource(key, source))
            return statusResult(Code::InternalError, QStringLiteral("Missing internal mapping for VideoSource"));
        return valueResult(EnumNames<VideoSource>::toString(int(source)));
    }
    // The type can be answered for a source that is not a numbered port, but the number cannot.
    // The stricter test therefore stands here and not before the type.
    if (!isPortInput(key))
        return statusResult(Code::InternalError, noActiveInput());
    // Index 0 is reported as port 1. setInputSettings takes the 1 off again, so the two functions
    // have to change together.
    return valueResult(int(key.index) + 1);
}

} // namespace

std::optional<InputElement> inputElementOf(EndPointId id, quint32 kind)
{
    // The table uses 0 for an endpoint that a port type lacks, so a lookup of 0 would match the
    // first such row. This test prevents that.
    if (id == 0)
        return std::nullopt;
    for (const InputElementIds &row : inputElementIds) {
        // Picks the id column for the port kind: 184 with HDMI finds Contrast, while 184 with DVI
        // finds nothing. Any other kind compares against 0, which an id that passed the test above
        // cannot equal.
        const EndPointId ofKind = kind == VideoInputKey::Dvi ? row.dvi
            : kind == VideoInputKey::Hdmi                    ? row.hdmi
            : kind == VideoInputKey::Sdi                     ? row.sdi
                                                             : 0;
        if (ofKind == id)
            return row.element;
    }
    return std::nullopt;
}

std::optional<VideoInputPreset> committedInputSettings(const VideoInputKey &key, EndPointResult &refusal)
{
    const std::shared_ptr<const EditPreset> preset = committedEditPreset();
    // This raw pointer leads into the preset, which the local shared pointer keeps alive. The
    // record is returned by value, so callers can edit their copy without touching committed data.
    const VideoInputPreset *settings = preset ? preset->videoInputPreset(key) : nullptr;
    // A missing preset and a preset without settings for this input are answered alike, with
    // NoProjectLoaded.
    if (!settings) {
        refusal = statusResult(Code::NoProjectLoaded);
        return std::nullopt;
    }
    return *settings;
}

EndPointResult inputSettingsCommandResult(const VideoInputPreset &record, EndPointId id)
{
    const EndPointResult result = commandResult(std::make_unique<SetInputPropertiesCommand>(record, 0xFFFFFFFFu));
    if (result.code != Code::OperationFailed)
        return result;
    // A general failure is replaced by one that carries the endpoint's title, so the client can
    // see which setting failed. An id without a descriptor gives an empty text. Results with other
    // codes pass through unchanged above.
    const EndPointDescriptor *descriptor = findEndPoint(id);
    return statusResult(Code::OperationFailed, descriptor ? descriptor->title : QString());
}

TransactionResult getInputSettings(const QVariant & /*key*/, const EndPointIdSet &ids)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    const std::shared_ptr<const EditPreset> preset = committedEditPreset();
    if (!preset)
        return TransactionResult(Code::NoProjectLoaded);
    // The key is copied out once, so all the ids of a request describe the same input.
    const VideoInputKey active = preset->videoInput;
    return fetchSettings(ids,
                         [&active](ZentavoEndPointId id) { return getActiveInputEndPoint(EndPointId(id), active); });
}

TransactionResult setInputSettings(const QVariant & /*key*/, const EndPointValueMap &values)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    const std::shared_ptr<const EditPreset> preset = committedEditPreset();
    if (!preset)
        return TransactionResult(Code::NoProjectLoaded);
    const VideoInputKey current = preset->videoInput;
    // Starts as the current input, so a part that the request leaves out keeps its present value.
    // The original stays in current for the comparison further down.
    VideoInputKey key = current;
    TransactionResult result;
    bool failed = false;

    const auto type = values.find(ActiveId::PortType);
    if (type != values.end()) {
        const int source = EnumNames<VideoSource>::fromString(type->second.toString());
        if (source < 0) {
            result.setEndPointResult(ActiveId::PortType,
                                     statusResult(Code::BadParameterValue, QStringLiteral("Port type not recognised")));
            failed = true;
        } else {
            fromApiVideoSource(quint8(source), key);
            // Ok means here that the type was understood. Nothing has been switched yet, and the
            // request as a whole can still be refused below.
            result.setEndPointResult(ActiveId::PortType, statusResult(Code::Ok));
        }
    }
    const auto number = values.find(ActiveId::PortNumber);
    const bool numberGiven = number != values.end();
    if (numberGiven) {
        bool ok = false;
        const uint port = number->second.toUInt(&ok);
        if (ok) {
            // The API counts ports from 1 and the key from 0, so port 2 becomes index 1.
            key.index = quint8(port - 1);
            result.setEndPointResult(ActiveId::PortNumber, statusResult(Code::Ok));
        } else {
            result.setEndPointResult(ActiveId::PortNumber, statusResult(Code::BadParameterType));
            failed = true;
        }
    }
    // Tested after both values have been parsed, so a request with a bad type and a bad number
    // reports both. No command runs if either is bad.
    if (failed) {
        result.code = Code::BadOperation;
        return result;
    }

    const std::shared_ptr<const PlatformDefinition> platform = currentPlatform();
    // Answers false when there is no platform, so both checks below also cover that case without a
    // separate test.
    const auto supported = [&platform](const VideoInputKey &input) {
        return platform && platform->isVideoInputSupported(input);
    };
    if (!supported(key)) {
        // A port number the model lacks is refused; a new port type alone falls back to the
        // first port of that type.
        if (numberGiven) {
            result.code = Code::BadParameterValue;
            result.messages.append(invalidPortNumber());
            return result;
        }
        // If, say, the key still has index 1 and the new type has one port on this model, the
        // index drops to 0. Whether that port exists is checked again below.
        if (key.index != 0)
            key.index = 0;
    }
    // Compared after the fallback, because the fallback may lead back to the input already in use.
    // In that case no command is made.
    if (key == current) {
        result.code = Code::Ok;
        return result;
    }
    // Needed a second time because the fallback changed the key: a model with no port of the
    // requested type fails here, before a command is built.
    if (!supported(key)) {
        result.code = Code::BadParameterValue;
        return result;
    }
    // Type and number travel in one key and one command, so the input changes in a single step,
    // with no stop at the new type with the old number.
    std::unique_ptr<ArchiveCommand> command = std::make_unique<SetInputSourceCommand>(key);
    result.code = executeCommand(command) ? Code::Ok : Code::OperationFailed;
    return result;
}

// The six functions from here on fix the port kind and pass the rest to getPort or setPort.
// Behaviour common to all port types belongs in those two.
TransactionResult getHdmiPort(const QVariant &key, const EndPointIdSet &ids)
{
    return getPort(key, VideoInputKey::Hdmi, ids);
}

TransactionResult setHdmiPort(const QVariant &key, const EndPointValueMap &values)
{
    return setPort(key, VideoInputKey::Hdmi, values);
}

TransactionResult getSdiPort(const QVariant &key, const EndPointIdSet &ids)
{
    return getPort(key, VideoInputKey::Sdi, ids);
}

TransactionResult setSdiPort(const QVariant &key, const EndPointValueMap &values)
{
    return setPort(key, VideoInputKey::Sdi, values);
}

TransactionResult getDviPort(const QVariant &key, const EndPointIdSet &ids)
{
    return getPort(key, VideoInputKey::Dvi, ids);
}

TransactionResult setDviPort(const QVariant &key, const EndPointValueMap &values)
{
    return setPort(key, VideoInputKey::Dvi, values);
}

// Appends to the caller's list and leaves what is already in it. The code tells an unsupported
// port type apart from success.
TransactionResult listPortNumbers(quint32 kind, QList<QVariant> &keys)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    const std::shared_ptr<const PlatformDefinition> platform = currentPlatform();
    bool any = false;
    if (platform) {
        for (const VideoInputKey &input : platform->videoInputs()) {
            if (input.kind != kind)
                continue;
            // Set for each matching input, even if its number is already in the list. A caller
            // that passes a filled list therefore still gets Ok.
            any = true;
            // The listed number is the plain index, the same form that resolvePortKey expects, so
            // a listed key can be used directly in a port request.
            const QVariant number(int(input.index));
            if (!keys.contains(number))
                keys.append(number);
        }
    }
    // Covers both a platform without ports of this kind and the absence of a platform. The list is
    // left as it was in either case.
    if (!any)
        return TransactionResult(Code::NotSupported, QStringLiteral("Video input type not supported on this platform"));
    return TransactionResult(Code::Ok);
}

} // namespace RemoteApi
