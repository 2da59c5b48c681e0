/*
 * Reads and writes the colour elements of one video input port for the remote API. The get and set
 * entry points route an element by one test, either to the port's settings record or to the
 * input's Spectrel targets. A read copies the committed data and converts one value to an API name
 * or number. A write parses the value, compares it with the committed one and issues a command if
 * they differ: a target element has its own command, while a settings element goes out as a whole
 * changed record. Nothing but constant texts is kept between calls.
 */
#include "remote_api/endpoints/VideoInputHandlers.h"

#include "remote_api/endpoints/EnumConversions.h"
#include "remote_api/endpoints/HandlerServices.h"
#include "remote_api/registry/Enumerations.h"

#include "commands/InputColourSpaceCommands.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <memory>

// The colour elements of a video input port: the colour space and the Spectrel targets of the
// input (the edit preset's input target map, changed through the target commands), and the
// colour format, quantisation range and HDR controls of the port's settings record (changed as
// one undoable record write). An equal value answers 3 and makes no command.

namespace RemoteApi {
namespace {

// Shared by the colour space, primary gamut and white gamut refusals, so all three answer in the
// same words. The static is built on the first call and returned by reference after that.
const QString &unrecognisedColourSpace()
{
    static const QString text = QStringLiteral("Unrecognised colour space");
    return text;
}

// The feature name in the not-supported answer. The read and write paths both use it, so a port
// without HDR video is refused alike in each.
const QString &hdrVideoFeature()
{
    static const QString text = QStringLiteral("HDR video");
    return text;
}

// The port's target as the committed edit preset holds it, or the default target when the preset
// holds none for the input. Null (code 6 or 11 in refusal) without an edit preset or without its
// colour-space part, which the target commands need.
std::optional<Spectrel::InputTargets> committedInputTarget(const VideoInputKey &key, EndPointResult &refusal)
{
    // This shared pointer keeps the preset alive while the pointer from findInput is in use. The
    // function returns a copy, so callers hold nothing that points into the preset.
    const std::shared_ptr<const EditPreset> preset = committedAs<EditPreset>(editPresetRef);
    if (!preset) {
        refusal = statusResult(Code::NoProjectLoaded);
        return std::nullopt;
    }
    if (!preset->spectrelPreset) {
        refusal = statusResult(Code::InternalError, QStringLiteral("No signal information for this input"));
        return std::nullopt;
    }
    // Because the defaults stand in for a missing entry, writing a value equal to the default is
    // answered Ok and stores no entry.
    const Spectrel::InputTargets *stored = preset->spectrelPreset->findInput(key);
    return stored ? *stored : Spectrel::defaultInputTargets();
}

// Converts to the API enumeration first and takes the name from there. It is the counterpart of
// colourSpaceOf, which goes from name to API number to target mode.
QString colourSpaceName(Spectrel::RgbTargets target)
{
    return EnumNames<InputColourSpace>::toString(toApiInputColourSpace(target));
}

// An unknown name gives a negative number, which has to be stopped before the cast: -1 as a quint8
// would be 255 and would reach the conversion as if it were an API value.
std::optional<Spectrel::RgbTargets> colourSpaceOf(const QVariant &value)
{
    const int api = EnumNames<InputColourSpace>::fromString(value.toString());
    if (api < 0)
        return std::nullopt;
    return fromApiInputColourSpace(quint8(api));
}

// Takes the same steps as colourSpaceOf but through the white point's own enumeration, so names
// for primaries and names for white are looked up in separate lists.
std::optional<Spectrel::WhiteTargets> whiteGamutOf(const QVariant &value)
{
    const int api = EnumNames<SpectrelInputWhiteGamut>::fromString(value.toString());
    if (api < 0)
        return std::nullopt;
    return fromApiSpectrelInputWhiteGamut(quint8(api));
}

// The primary a target element belongs to; White for the white elements.
Spectrel::TargetColour colourOfElement(InputElement element)
{
    switch (element) {
    case InputElement::RedGamut:
    case InputElement::RedX:
    case InputElement::RedY:
        return Spectrel::TargetColour::Red;
    case InputElement::GreenGamut:
    case InputElement::GreenX:
    case InputElement::GreenY:
        return Spectrel::TargetColour::Green;
    case InputElement::BlueGamut:
    case InputElement::BlueX:
    case InputElement::BlueY:
        return Spectrel::TargetColour::Blue;
    // Elements with no colour of their own, such as ColourSpace, also land here. The callers work
    // out the colour up front but use it for primary gamuts and coordinates, so the result is
    // ignored for the others.
    default:
        return Spectrel::TargetColour::White;
    }
}

// White counts here too. Together with isYElement this covers the eight chromaticity coordinates,
// and both the read and the write of a coordinate rely on the pair to choose the axis.
bool isXElement(InputElement element)
{
    return element == InputElement::RedX || element == InputElement::GreenX || element == InputElement::BlueX ||
        element == InputElement::WhiteX;
}

bool isYElement(InputElement element)
{
    return element == InputElement::RedY || element == InputElement::GreenY || element == InputElement::BlueY ||
        element == InputElement::WhiteY;
}

// WhiteGamut is not part of this group: its value is a WhiteTargets mode with its own names and
// command, while these three share RgbTargets.
bool isPrimaryGamut(InputElement element)
{
    return element == InputElement::RedGamut || element == InputElement::GreenGamut ||
        element == InputElement::BlueGamut;
}

// The elements that need a port with HDR video. Both the read and the write path refuse them
// otherwise. An element added here also becomes a settings element through isSettingsElement.
bool isHdrControl(InputElement element)
{
    switch (element) {
    case InputElement::HdrFormat:
    case InputElement::PqAutoBrighten:
    case InputElement::PqGain:
    case InputElement::MaxCllOverrideEnabled:
    case InputElement::MaxCllLuminance:
        return true;
    default:
        return false;
    }
}

// Decides the route in both entry points: true leads to the settings record, false to the target
// map. A settings element missing from this test would reach the target functions, which have no
// branch for it and return a default result.
bool isSettingsElement(InputElement element)
{
    return isHdrControl(element) || element == InputElement::DviColourFormat ||
        element == InputElement::HdmiColourFormat || element == InputElement::QuantisationRange;
}

// Picks one value out of a target that the caller has already fetched. An element that matches no
// test gets a default-constructed result.
EndPointResult getTargetElement(InputElement element, const Spectrel::InputTargets &target)
{
    const Spectrel::TargetColour colour = colourOfElement(element);
    if (element == InputElement::ColourSpace)
        return valueResult(colourSpaceName(target.gamut));
    if (element == InputElement::InfoFrameOverride)
        return valueResult(target.overridesTargets);
    // The overall colour space comes from gamut, a primary's from its own mode: GreenGamut gives
    // the colour Green and so reads primaryMode(Green).
    if (isPrimaryGamut(element))
        return valueResult(colourSpaceName(target.primaryMode(colour)));
    if (element == InputElement::WhiteGamut)
        return valueResult(
            EnumNames<SpectrelInputWhiteGamut>::toString(toApiSpectrelInputWhiteGamut(target.whiteMode)));
    if (element == InputElement::WhiteTemperature)
        return valueResult(int(target.temperature));
    // The colour picks the point and the element picks the axis: BlueX reads primary(Blue).x(),
    // and WhiteX reads primary(White).x().
    if (isXElement(element))
        return valueResult(target.primary(colour).x());
    if (isYElement(element))
        return valueResult(target.primary(colour).y());
    return EndPointResult();
}

EndPointResult getSettingsElement(InputElement element, const VideoInputPreset &settings)
{
    switch (element) {
    // DVI and HDMI read the same stored field, hdmiColourFormat. The difference is the API
    // enumeration that names the value.
    case InputElement::DviColourFormat:
        return valueResult(
            EnumNames<DviInputColourFormat>::toString(toApiDviInputColourFormat(settings.hdmiColourFormat)));
    case InputElement::HdmiColourFormat:
        return valueResult(
            EnumNames<HdmiInputColourFormat>::toString(toApiHdmiInputColourFormat(settings.hdmiColourFormat)));
    case InputElement::QuantisationRange:
        return valueResult(EnumNames<HdmiInputQuantisationRange>::toString(
            toApiHdmiInputQuantisationRange(settings.quantisationRange)));
    // The stored value is cast to HdrFormat before the conversion. The leading :: selects the
    // global type, whatever names RemoteApi may hold.
    case InputElement::HdrFormat:
        return valueResult(
            EnumNames<InputHdrFormatOverride>::toString(toApiInputHdrFormatOverride(::HdrFormat(settings.hdrFormat))));
    case InputElement::PqAutoBrighten:
        return valueResult(settings.pq.capToContent);
    case InputElement::PqGain:
        return valueResult(settings.pq.scale);
    case InputElement::MaxCllOverrideEnabled:
        return valueResult(settings.pq.overrideMaxCll);
    case InputElement::MaxCllLuminance:
        return valueResult(int(settings.pq.maxCll));
    default:
        return EndPointResult();
    }
}

// Command cannot be deduced and is named at each call, while Value follows from the argument. The
// commands take a list of inputs, and a request changes one port, hence the list with a single
// key.
template<class Command, class Value> EndPointResult runTargetCommand(const VideoInputKey &key, Value value)
{
    return commandResult(std::make_unique<Command>(VideoInputKeys{key}, value));
}

// The caller checks isPrimaryGamut first, so the default case stands for Blue. A call with White
// would change the blue target.
EndPointResult runPrimaryModeCommand(Spectrel::TargetColour colour, const VideoInputKey &key, Spectrel::RgbTargets mode)
{
    switch (colour) {
    case Spectrel::TargetColour::Red:
        return runTargetCommand<SetInputColourSpaceRedTargetTypeCommand>(key, mode);
    case Spectrel::TargetColour::Green:
        return runTargetCommand<SetInputColourSpaceGreenTargetTypeCommand>(key, mode);
    default:
        return runTargetCommand<SetInputColourSpaceBlueTargetTypeCommand>(key, mode);
    }
}

// The default case stands for WhiteY, because the caller lets through nothing but X and Y
// elements. Any other element passed here would move the white point.
EndPointResult runCoordinateCommand(InputElement element, const VideoInputKey &key, double value)
{
    switch (element) {
    case InputElement::RedX:
        return runTargetCommand<SetInputColourSpaceRedTargetXCommand>(key, value);
    case InputElement::RedY:
        return runTargetCommand<SetInputColourSpaceRedTargetYCommand>(key, value);
    case InputElement::GreenX:
        return runTargetCommand<SetInputColourSpaceGreenTargetXCommand>(key, value);
    case InputElement::GreenY:
        return runTargetCommand<SetInputColourSpaceGreenTargetYCommand>(key, value);
    case InputElement::BlueX:
        return runTargetCommand<SetInputColourSpaceBlueTargetXCommand>(key, value);
    case InputElement::BlueY:
        return runTargetCommand<SetInputColourSpaceBlueTargetYCommand>(key, value);
    case InputElement::WhiteX:
        return runTargetCommand<SetInputColourSpaceWhiteTargetXCommand>(key, value);
    default:
        return runTargetCommand<SetInputColourSpaceWhiteTargetYCommand>(key, value);
    }
}

// The committed target is fetched before the value is parsed, so a missing project is reported
// ahead of a bad value. Each branch then keeps one order: parse, answer Ok when equal, else run
// the command.
EndPointResult setTargetElement(InputElement element, const VideoInputKey &key, const QVariant &value)
{
    EndPointResult refusal;
    const std::optional<Spectrel::InputTargets> target = committedInputTarget(key, refusal);
    if (!target)
        return refusal;
    const Spectrel::TargetColour colour = colourOfElement(element);

    if (element == InputElement::ColourSpace || isPrimaryGamut(element)) {
        const std::optional<Spectrel::RgbTargets> mode = colourSpaceOf(value);
        if (!mode)
            return statusResult(Code::BadParameterValue, unrecognisedColourSpace());
        if (element == InputElement::ColourSpace) {
            if (*mode == target->gamut)
                return statusResult(Code::Ok);
            return runTargetCommand<SetInputColourSpaceTargetsTypeCommand>(key, *mode);
        }
        // A primary is compared with its own mode and not with the overall gamut, which belongs to
        // the ColourSpace element handled above.
        if (*mode == target->primaryMode(colour))
            return statusResult(Code::Ok);
        return runPrimaryModeCommand(colour, key, *mode);
    }
    if (element == InputElement::WhiteGamut) {
        const std::optional<Spectrel::WhiteTargets> mode = whiteGamutOf(value);
        if (!mode)
            return statusResult(Code::BadParameterValue, unrecognisedColourSpace());
        if (*mode == target->whiteMode)
            return statusResult(Code::Ok);
        return runTargetCommand<SetInputColourSpaceWhiteTargetTypeCommand>(key, *mode);
    }
    if (element == InputElement::WhiteTemperature) {
        bool ok = false;
        // Text such as "warm" clears ok and is refused as a wrong type. With 6500 stored, 6500
        // answers Ok and 5600 goes on to the command.
        const uint kelvin = value.toUInt(&ok);
        if (!ok)
            return statusResult(Code::BadParameterType);
        if (uint(target->temperature) == kelvin)
            return statusResult(Code::Ok);
        return runTargetCommand<SetInputColourSpaceWhiteTemperatureCommand>(key, static_cast<unsigned short>(kelvin));
    }
    if (element == InputElement::InfoFrameOverride) {
        const bool enabled = value.toBool();
        if (enabled == target->overridesTargets)
            return statusResult(Code::Ok);
        return commandResult(std::make_unique<SetInputOverridesTargetsCommand>(VideoInputKeys{key}, enabled));
    }
    if (isXElement(element) || isYElement(element)) {
        bool ok = false;
        const double coordinate = value.toDouble(&ok);
        if (!ok)
            return statusResult(Code::BadParameterType);
        // For GreenY the stored point is the green primary and its y is compared. The comparison
        // is exact: 0.6 over 0.6 answers Ok, while 0.601 makes a command.
        const QPointF stored = target->primary(colour);
        // A NaN never equals: the command refuses it.
        if (coordinate == (isXElement(element) ? stored.x() : stored.y()))
            return statusResult(Code::Ok);
        return runCoordinateCommand(element, key, coordinate);
    }
    return EndPointResult();
}

// An enumeration name through its conversion into the record's byte; none for an unknown name.
template<class Enum, class Back> std::optional<quint8> settingsByteOf(const QVariant &value, Back back)
{
    // Either step can fail: the name may be unknown, or the API value may have no counterpart in
    // the record. Both give an empty result, and the caller adds the message that fits its
    // element.
    const int api = EnumNames<Enum>::fromString(value.toString());
    if (api < 0)
        return std::nullopt;
    const auto converted = back(quint8(api));
    if (!converted)
        return std::nullopt;
    return quint8(*converted);
}

// Parses enumeration names first, then changes one field in a copy of the committed record, then
// compares the copy with the original. The whole record is written back, so starting from the
// committed one is what preserves the other fields.
EndPointResult setSettingsElement(InputElement element, EndPointId id, const InputPort &port, const QVariant &value)
{
    // Tested before the value is looked at, so an HDR control on a port without HDR video answers
    // not supported even if the value is bad as well.
    if (isHdrControl(element) && !port.hdrVideo)
        return notSupportedOnPlatform(hdrVideoFeature());
    std::optional<quint8> byte;
    switch (element) {
    case InputElement::DviColourFormat:
        byte = settingsByteOf<DviInputColourFormat>(value, fromApiDviInputColourFormat);
        if (!byte)
            return statusResult(Code::BadParameterValue, QStringLiteral("Unrecognised DVI colour format"));
        break;
    case InputElement::HdmiColourFormat:
        byte = settingsByteOf<HdmiInputColourFormat>(value, fromApiHdmiInputColourFormat);
        if (!byte)
            return statusResult(Code::BadParameterValue, QStringLiteral("Unrecognised colour format"));
        break;
    case InputElement::QuantisationRange:
        byte = settingsByteOf<HdmiInputQuantisationRange>(value, fromApiHdmiInputQuantisationRange);
        if (!byte)
            return statusResult(Code::BadParameterValue, QStringLiteral("Unrecognised quantisation range"));
        break;
    case InputElement::HdrFormat:
        byte = settingsByteOf<InputHdrFormatOverride>(value, fromApiInputHdrFormatOverride);
        if (!byte)
            return statusResult(Code::BadParameterValue, QStringLiteral("Unrecognised HDR format"));
        break;
    // The remaining elements carry a flag or a number. They leave byte empty and are converted in
    // the second switch.
    default:
        break;
    }

    EndPointResult refusal;
    std::optional<VideoInputPreset> settings = committedInputSettings(port.key, refusal);
    if (!settings)
        return refusal;
    const VideoInputPreset before = *settings;
    switch (element) {
    case InputElement::DviColourFormat:
    case InputElement::HdmiColourFormat:
        // The byte is set here, since the first switch returned if parsing failed for these
        // elements. A new case that reads it needs a parsing case above, because reading an empty
        // optional is undefined.
        settings->hdmiColourFormat = *byte;
        break;
    case InputElement::QuantisationRange:
        settings->quantisationRange = *byte;
        break;
    case InputElement::HdrFormat:
        settings->hdrFormat = *byte;
        break;
    case InputElement::PqAutoBrighten:
        settings->pq.capToContent = value.toBool();
        break;
    case InputElement::PqGain:
        settings->pq.scale = value.toDouble();
        break;
    case InputElement::MaxCllOverrideEnabled:
        settings->pq.overrideMaxCll = value.toBool();
        break;
    case InputElement::MaxCllLuminance:
        settings->pq.maxCll = quint16(value.toInt());
        break;
    default:
        return EndPointResult();
    }
    // One comparison of whole records serves all the elements: just one field was assigned, so
    // equal records mean that the value was already stored.
    if (*settings == before)
        return statusResult(Code::Ok);
    return inputSettingsCommandResult(*settings, id);
}

} // namespace

// A write uses the id to name the endpoint when its command fails. A read runs no command and
// leaves it unused.
EndPointResult getInputColourEndPoint(InputElement element, EndPointId /*id*/, const InputPort &port)
{
    if (isSettingsElement(element)) {
        // Refused before the record is fetched, in the same order as the write path, so the
        // missing feature is reported ahead of a missing project.
        if (isHdrControl(element) && !port.hdrVideo)
            return notSupportedOnPlatform(hdrVideoFeature());
        EndPointResult refusal;
        const std::optional<VideoInputPreset> settings = committedInputSettings(port.key, refusal);
        if (!settings)
            return refusal;
        return getSettingsElement(element, *settings);
    }
    EndPointResult refusal;
    const std::optional<Spectrel::InputTargets> target = committedInputTarget(port.key, refusal);
    if (!target)
        return refusal;
    return getTargetElement(element, *target);
}

// A settings write needs the whole port for its HDR flag and the id for the failure text. A target
// write needs no more than the port's key.
EndPointResult setInputColourEndPoint(InputElement element, EndPointId id, const InputPort &port, const QVariant &value)
{
    if (isSettingsElement(element))
        return setSettingsElement(element, id, port, value);
    return setTargetElement(element, port.key, value);
}

} // namespace RemoteApi
