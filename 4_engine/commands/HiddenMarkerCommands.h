#pragma once
// The undoable edits of the hidden-marker settings of the video properties: one parameter of the
// global set or of the override sets of groups (SetHiddenMarkerParamCommand), switching group
// overrides on and off, and putting parameter sets back to their defaults; with the factories
// through which the hidden-marker panels and the remote endpoints run them.
//
// The global set is VideoProperties::hiddenMarkers; a group's override set is its entry of
// VideoProperties::hiddenMarkerOverrides (a group has an override exactly when the map holds its
// id). Value tables are keyed by group id, GlobalKey standing for the global set. Each entry holds
// the value to put in place; applying exchanges it with the stored one, so one routine serves redo
// and undo. Groups without an override are skipped silently. Nothing sets an error text: a refused
// command is dropped without a message. Main thread only.

#include "command_helpers/HiddenMarkerGroupSettings.h"
#include "commands/ArchiveCommand.h"

#include "zentavo_objects/HiddenMarkerParameters.h"
#include "zentavo_objects/ModuleNames.h"

#include "os/util/Bitvector.h"

#include <QtGlobal>

#include <map>

namespace HiddenMarker {

// The key of the global set in value tables; sorts after every group id.
constexpr quint32 GlobalKey = 0xFFFFFFFFu;
// The size of the group sets of the override switch (the capacity of the group directory).
constexpr size_t GroupCapacity = 200;

} // namespace HiddenMarker

// The field a parameter command addresses.
struct HiddenMarkerParamSelector
{
    enum class Kind : quint8 { ParameterSet, RedSpy, StarTrackerColour, CustomColourGain };
    enum class Field : quint8 {
        // Fields of the set itself.
        MarkersMode,
        ScalingMode,
        ImageFile,
        ControlsEnabled,
        OutputFrames,
        BackgroundGain,
        BlackoutHidesMarkers,
        ClosedShutterMarkers,
        // Fields of the RedSpy and StarTracker controls (ControlsEnabled as well).
        TrackerDistance,
        MarkerSize,
        MarkerGain,
        MarkerSeed,
        // The element of the custom colour gains.
        Gain,
    };

    // A field of the set itself, of the RedSpy controls, of a StarTracker colour, or a custom gain.
    static HiddenMarkerParamSelector set(Field field) { return {Colour::Invalid, Kind::ParameterSet, field}; }
    static HiddenMarkerParamSelector redSpy(Field field) { return {Colour::Invalid, Kind::RedSpy, field}; }
    static HiddenMarkerParamSelector starTracker(Colour colour, Field field)
    {
        return {colour, Kind::StarTrackerColour, field};
    }
    static HiddenMarkerParamSelector customGain(Colour colour) { return {colour, Kind::CustomColourGain, Field::Gain}; }

    bool operator==(const HiddenMarkerParamSelector &other) const
    {
        return colour == other.colour && kind == other.kind && field == other.field;
    }
    bool operator!=(const HiddenMarkerParamSelector &other) const { return !(*this == other); }

    // Red, Green or Blue for the colour kinds, Colour::Invalid for the others.
    Colour colour = Colour::Invalid;
    Kind kind = Kind::ParameterSet;
    Field field = Field::MarkersMode;
};

// True for Red, Green and Blue, the colours of the StarTracker controls and custom gains.
bool isHiddenMarkerColour(Colour colour);

// The field of the set that the selector names when it is a field of type T; null otherwise
// (another type, or a colour other than Red, Green and Blue).
template<class T> T *hiddenMarkerField(HiddenMarkerParameters &parameters, const HiddenMarkerParamSelector &selector);
template<class T>
const T *hiddenMarkerField(const HiddenMarkerParameters &parameters, const HiddenMarkerParamSelector &selector)
{
    return hiddenMarkerField<T>(const_cast<HiddenMarkerParameters &>(parameters), selector);
}

// One parameter, set globally or in the override sets of groups. Instantiated for
// HiddenMarker::MarkersMode, Vortan::ScaleMode, CustomMarkersImage, bool, Bitvector, int, double
// and unsigned short, each with its own id.
template<class T> class SetHiddenMarkerParamCommand : public ArchiveCommand
{
public:
    using ValueMap = std::map<quint32, T>;

    // The global set.
    SetHiddenMarkerParamCommand(const TextProvider &text, const T &value, const HiddenMarkerParamSelector &selector);
    // The override sets of the groups (one entry per set bit).
    SetHiddenMarkerParamCommand(const TextProvider &text, const Bitvector &groupIds, const T &value,
                                const HiddenMarkerParamSelector &selector);

    int id() const override { return mergeIdOf<SetHiddenMarkerParamCommand>(); }
    // Same selector and the same scope (global or groups): the other's entries for keys this
    // table lacks move over; the rest are dropped with the other.
    bool mergeWith(const QUndoCommand *other) override;
    // True when some target with an override differs from its entry.
    bool prepare() override;

    const HiddenMarkerParamSelector &selector() const { return m_selector; }
    const ValueMap &values() const { return m_values; }

protected:
    void redoApply() override { apply(); }
    void undoApply() override { apply(); }

private:
    void apply();

    HiddenMarkerParamSelector m_selector;
    ValueMap m_values;
};

// Switches the overrides of groups on (a copy of the global set) or off.
class HiddenMarkerOverrideEnabledCommand : public ArchiveCommand
{
public:
    HiddenMarkerOverrideEnabledCommand(const Bitvector &groupIds, bool enable);

    int id() const override { return mergeIdOf<HiddenMarkerOverrideEnabledCommand>(); }
    bool mergeWith(const QUndoCommand *other) override;
    // True when some group's state changes.
    bool prepare() override;

    const HiddenMarkerOverrideChange &change() const { return m_change; }

protected:
    void redoApply() override { apply(); }
    void undoApply() override { apply(); }

private:
    void apply();

    HiddenMarkerOverrideChange m_change;
};

// Puts the global set, or the override sets of groups, back to the default parameter set.
class ResetHiddenMarkerControlsCommand : public ArchiveCommand
{
public:
    ResetHiddenMarkerControlsCommand();
    explicit ResetHiddenMarkerControlsCommand(const Bitvector &groupIds);

    int id() const override { return mergeIdOf<ResetHiddenMarkerControlsCommand>(); }
    bool mergeWith(const QUndoCommand *other) override;
    // True when there is an entry; the current values are not compared.
    bool prepare() override { return !m_values.empty(); }

protected:
    void redoApply() override { apply(); }
    void undoApply() override { apply(); }

private:
    void apply();

    std::map<quint32, HiddenMarkerParameters> m_values;
};

// The entry points of the hidden-marker panels and remote endpoints: each runs one command through
// the executor and returns whether it was pushed. The set... functions edit the global set, the
// override... functions the override sets of the groups. A colour other than Red, Green and Blue,
// and a tracker distance that is not finite, are refused (false).
namespace HiddenMarker::Command {

bool setMarkersMode(HiddenMarker::MarkersMode value);
bool overrideMarkersMode(const Bitvector &groupIds, HiddenMarker::MarkersMode value);
bool setScalingMode(Vortan::ScaleMode value);
bool overrideScalingMode(const Bitvector &groupIds, Vortan::ScaleMode value);
bool setImageFile(const CustomMarkersImage &value);
bool overrideImageFile(const Bitvector &groupIds, const CustomMarkersImage &value);
bool setControlsEnabled(bool value);
bool overrideControlsEnabled(const Bitvector &groupIds, bool value);
bool setOutputFrames(const Bitvector &value);
bool overrideOutputFrames(const Bitvector &groupIds, const Bitvector &value);
bool setBackgroundGain(int value);
bool overrideBackgroundGain(const Bitvector &groupIds, int value);
bool setBlackoutHidesMarkers(bool value);
bool overrideBlackoutHidesMarkers(const Bitvector &groupIds, bool value);
bool setClosedShutterMarkers(bool value);
bool overrideClosedShutterMarkers(const Bitvector &groupIds, bool value);

bool setRedSpyTrackerDistance(double value);
bool overrideRedSpyTrackerDistance(const Bitvector &groupIds, double value);
bool setRedSpyMarkerSize(int value);
bool overrideRedSpyMarkerSize(const Bitvector &groupIds, int value);
bool setRedSpyMarkerGain(int value);
bool overrideRedSpyMarkerGain(const Bitvector &groupIds, int value);
bool setRedSpyMarkerSeed(unsigned short value);
bool overrideRedSpyMarkerSeed(const Bitvector &groupIds, unsigned short value);

bool setStarTrackerColourControlsEnabled(Colour colour, bool value);
bool overrideStarTrackerColourControlsEnabled(const Bitvector &groupIds, Colour colour, bool value);
bool setStarTrackerColourTrackerDistance(Colour colour, double value);
bool overrideStarTrackerColourTrackerDistance(const Bitvector &groupIds, Colour colour, double value);
bool setStarTrackerColourMarkerSize(Colour colour, int value);
bool overrideStarTrackerColourMarkerSize(const Bitvector &groupIds, Colour colour, int value);
bool setStarTrackerColourMarkerGain(Colour colour, int value);
bool overrideStarTrackerColourMarkerGain(const Bitvector &groupIds, Colour colour, int value);
bool setStarTrackerColourMarkerSeed(Colour colour, unsigned short value);
bool overrideStarTrackerColourMarkerSeed(const Bitvector &groupIds, Colour colour, unsigned short value);
bool setCustomMarkerColourGain(Colour colour, int value);
bool overrideCustomMarkerColourGain(const Bitvector &groupIds, Colour colour, int value);

bool overrideEnabled(const Bitvector &groupIds, bool enable);
bool resetControls(const Bitvector &groupIds);
bool resetGlobalControls();

} // namespace HiddenMarker::Command
