/*
 * Applies one colour value to the default parameters or to a set of groups or fixtures, as
 * undoable commands. A command keeps a map from target key to value; apply opens the edit preset,
 * resolves each key to a reference and lets the concrete class swap its value with the preset's,
 * so the map then holds what undo needs. Parameter commands swap inside the ColourParameters found
 * for the target, while gain commands may also create an entry and must take it away again on
 * undo. The concrete commands at the end differ mainly in undo text and in the member or gain they
 * select.
 */
#include "commands/ColourParameterCommands.h"

#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/ColourSpace.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The undo texts, translated at use.
constexpr char gammaText[] = QT_TRANSLATE_NOOP("QObject", "Set Gamma");
constexpr char temperatureText[] = QT_TRANSLATE_NOOP("QObject", "Set Colour Temperature");
constexpr char luminanceText[] = QT_TRANSLATE_NOOP("QObject", "Set Luminance");
constexpr char overdriveText[] = QT_TRANSLATE_NOOP("QObject", "Set Overdrive Enabled");
constexpr char limitEnabledText[] = QT_TRANSLATE_NOOP("QObject", "Set Brightness Limit Enabled");
constexpr char limitValueText[] = QT_TRANSLATE_NOOP("QObject", "Set Brightness Limit Value");
constexpr char lowEndBoostText[] = QT_TRANSLATE_NOOP("QObject", "Set Zez Odi Duroz");
constexpr char umbrelText[] = QT_TRANSLATE_NOOP("QObject", "Set Umbrel Enabled");
constexpr char extendedBitDepthText[] = QT_TRANSLATE_NOOP("QObject", "Set Extended Bit Depth Enabled");
constexpr char calvioText[] = QT_TRANSLATE_NOOP("QObject", "Set Calvio Enabled");
constexpr char redGainText[] = QT_TRANSLATE_NOOP("QObject", "Set Red Gain");
constexpr char greenGainText[] = QT_TRANSLATE_NOOP("QObject", "Set Green Gain");
constexpr char blueGainText[] = QT_TRANSLATE_NOOP("QObject", "Set Blue Gain");
constexpr char intensityGainText[] = QT_TRANSLATE_NOOP("QObject", "Set Intensity Gain");

} // namespace

namespace ColourCommands {

// DefaultsKey gives a null reference whatever the array id is, and the preset lookups are handed
// that reference for the default values.
Archive::ObjectRef targetRef(Archive::ArrayId arrayId, qint32 key)
{
    if (key == DefaultsKey)
        return Archive::ObjectRef(Archive::CURRENT_DATABASE, Archive::INVALID_ID, Archive::INVALID_OBJECT);
    return Archive::ObjectRef(Archive::CURRENT_DATABASE, arrayId, Archive::ObjectId(key));
}

// The result lives inside the object in holder, so holder must outlive it. It is null if the
// object is no Preset or has no colour part.
const ColourPreset *committedColourPreset(Archive::ConstObjectPtr &holder)
{
    holder = Archive::getObject(editPresetRef);
    const auto *preset = holder.as<Preset>();
    return preset ? preset->colourPreset.get() : nullptr;
}

// The same lookup on the editable object; changes made through the result belong to the object in
// holder.
ColourPreset *editedColourPreset(Archive::ObjectPtr &holder)
{
    holder = Archive::editObject(editPresetRef);
    auto *preset = holder.as<Preset>();
    return preset ? preset->colourPreset.get() : nullptr;
}

} // namespace ColourCommands

// The defaults are stored as a map with the single key DefaultsKey, so apply and mergeWith need no
// case of their own for them.
template<class Value>
ColourTargetCommand<Value>::ColourTargetCommand(const TextProvider &text, const Value &value, quint32 mergeKey)
    : ArchiveCommand(text),
      m_arrayId(Archive::INVALID_ID),
      m_values{{ColourCommands::DefaultsKey, value}},
      m_mergeKey(mergeKey)
{ }

template<class Value>
ColourTargetCommand<Value>::ColourTargetCommand(const TextProvider &text, Archive::ArrayId arrayId,
                                                const Bitvector &targetIds, const Value &value, quint32 mergeKey)
    : ArchiveCommand(text), m_arrayId(arrayId), m_mergeKey(mergeKey)
{
    // Every target gets its own copy of the value, because after the first apply each entry holds
    // what that target had before. An empty target set leaves the map empty, and apply then
    // changes nothing.
    for (uint32_t objectId : targetIds)
        m_values.emplace_hint(m_values.end(), qint32(objectId), value);
}

template<class Value> bool ColourTargetCommand<Value>::mergeWith(const QUndoCommand *other)
{
    const auto *newer = dynamic_cast<const ColourTargetCommand<Value> *>(other);
    // The cast alone lets a red gain command meet a green one, as both are
    // ColourTargetCommand<quint16>; the id comparison is there to tell them apart. The targets
    // must match too: edits of groups 1 and 2 do not merge with an edit of groups 1 and 3.
    if (!newer || newer->id() != id() || newer->m_mergeKey != m_mergeKey || newer->m_arrayId != m_arrayId ||
        newer->m_values.size() != m_values.size())
        return false;
    // The values are not compared: this command keeps the ones it replaced first.
    return std::equal(m_values.begin(), m_values.end(), newer->m_values.begin(),
                      [](const auto &a, const auto &b) { return a.first == b.first; });
}

// Null means that the target takes no part in the duplicate check of apply and is always
// exchanged.
template<class Value> const void *ColourTargetCommand<Value>::storageOf(ColourPreset &, const Archive::ObjectRef &)
{
    return nullptr;
}

template<class Value> void ColourTargetCommand<Value>::apply()
{
    const Archive::ObjectPtr edited = Archive::editObject(editPresetRef);
    auto *preset = edited.template as<Preset>();
    if (!preset || !preset->colourPreset)
        return;
    // Targets that resolve to one storage (groups without an override all edit the defaults) are
    // exchanged once: a second exchange would put the old value back.
    std::set<const void *> exchanged;
    // Say groups 4 and 7 both fall back to a default of 100 and the command sets 80. Redo swaps
    // for 4 only, whose entry then holds 100, while the entry of 7 keeps 80. Undo meets 4 first
    // again, because the map is ordered, and restores 100; without the skip, 7 would put 80 back.
    for (auto &[key, value] : m_values) {
        const Archive::ObjectRef target = ColourCommands::targetRef(m_arrayId, key);
        // The address serves only as an identity and is never read through. insert reports false
        // when an earlier target already had this storage.
        if (const void *storage = storageOf(*preset->colourPreset, target);
            storage && !exchanged.insert(storage).second)
            continue;
        exchange(*preset->colourPreset, target, value);
    }
}

template<class Value>
void ColourParametersCommand<Value>::exchange(ColourPreset &preset, const Archive::ObjectRef &target, Value &value)
{
    exchangeIn(preset.editableParametersFor(target), value);
}

// Uses the same lookup as exchange, so two targets share an address exactly when exchange would
// edit the same object for both.
template<class Value>
const void *ColourParametersCommand<Value>::storageOf(ColourPreset &preset, const Archive::ObjectRef &target)
{
    return &preset.editableParametersFor(target);
}

// The true becomes the colour space's flag on the first apply; the flag that was there before
// comes back on undo.
SetColourSpaceParamCommand<unsigned short>::SetColourSpaceParamCommand(const TextProvider &text, Member member,
                                                                       quint16 value, quint32 mergeKey)
    : ColourParametersCommand(text, ColourSpaceValue{value, true}, mergeKey), m_member(member)
{ }

SetColourSpaceParamCommand<unsigned short>::SetColourSpaceParamCommand(const TextProvider &text, Member member,
                                                                       Archive::ArrayId arrayId,
                                                                       const Bitvector &targetIds, quint16 value,
                                                                       quint32 mergeKey)
    : ColourParametersCommand(text, arrayId, targetIds, ColourSpaceValue{value, true}, mergeKey), m_member(member)
{ }

// Value and flag travel together: with 10 and false stored and 20 and true in the command, one
// call stores 20 and true and keeps 10 and false.
void SetColourSpaceParamCommand<unsigned short>::exchangeIn(ColourParameters &parameters, ColourSpaceValue &value)
{
    std::swap(parameters.colourSpace.*m_member, value.value);
    std::swap(parameters.colourSpace.flag, value.modified);
}

// The white point is worked out once here and then only swapped, so a redo puts back the stored
// coordinates without computing them again.
ColourTemperatureValue ColourTemperatureValue::forTemperature(quint16 temperatureK)
{
    const FixedDaylightXy white = colourTemperatureToFixedXy(temperatureK);
    return ColourTemperatureValue{temperatureK, white.x, white.y, true};
}

// Temperature, white point and flag are swapped as a unit. Undo therefore returns the exact
// earlier coordinates, even if they did not come from the earlier temperature.
void ColourTemperatureCommand::exchangeIn(ColourParameters &parameters, ColourTemperatureValue &value)
{
    ColourSpace &space = parameters.colourSpace;
    std::swap(space.temperature, value.temperatureK);
    std::swap(space.whiteX, value.whiteX);
    std::swap(space.whiteY, value.whiteY);
    std::swap(space.flag, value.modified);
}

namespace {

// Returns a reference into gains, so that exchange can swap through it. Intensity leaves the
// switch for the final return, which also gives any other value a defined result.
quint16 &gainOf(ColourGains &gains, SetColourGainCommand::Gain gain)
{
    switch (gain) {
    case SetColourGainCommand::Gain::Red:
        return gains.red;
    case SetColourGainCommand::Gain::Green:
        return gains.green;
    case SetColourGainCommand::Gain::Blue:
        return gains.blue;
    case SetColourGainCommand::Gain::Intensity:
        break;
    }
    return gains.intensity;
}

// Tells whether a write would change existing gains or create an entry. The defaults, and targets
// of arrays other than fixtures and groups, count as having their own, so no created entry is
// recorded for them.
bool hasOwnGains(const ColourPreset &preset, const Archive::ObjectRef &target)
{
    if (target.isNull())
        return true;
    if (target.arrayId == FIXTURE_ARRAY_ID)
        return preset.fixtureGains.count(target.objectId) != 0;
    if (target.arrayId == GROUP_ARRAY_ID)
        return preset.groupGains.count(target.objectId) != 0;
    return true;
}

} // namespace

SetColourGainCommand::SetColourGainCommand(const TextProvider &text, Gain gain, quint16 value, quint32 mergeKey)
    : ColourTargetCommand(text, value, mergeKey), m_gain(gain)
{ }

SetColourGainCommand::SetColourGainCommand(const TextProvider &text, Gain gain, Archive::ArrayId arrayId,
                                           const Bitvector &targetIds, quint16 value, quint32 mergeKey)
    : ColourTargetCommand(text, arrayId, targetIds, value, mergeKey), m_gain(gain)
{ }

SetColourGainCommand::~SetColourGainCommand() = default;

void SetColourGainCommand::redoApply()
{
    // Set before the base call, because exchange reads it to tell a redo, which may create
    // entries, from an undo, which may remove them.
    m_redoing = true;
    ColourTargetCommand::redoApply();
}

void SetColourGainCommand::undoApply()
{
    m_redoing = false;
    ColourTargetCommand::undoApply();
}

// Take a fixture without an entry whose group gives red 900 and green 800, and a command for red
// 700. Redo records the fixture, stores an entry with red 700 and green 800, and keeps 900. Undo
// removes the whole entry and keeps 700, ready for the next redo.
void SetColourGainCommand::exchange(ColourPreset &preset, const Archive::ObjectRef &target, quint16 &value)
{
    const qint32 key = target.isNull() ? ColourCommands::DefaultsKey : qint32(target.objectId);
    // erase runs only on undo, and its result tells whether this command made the entry. It also
    // forgets the key, so a later redo has to record it afresh.
    if (!m_redoing && m_createdEntries.erase(key)) {
        // The entry exists only because of this command: taking it away restores the gains that
        // applied before, and later changes of the group's or the default gains reach the target
        // again.
        ColourGains own = preset.gainsFor(target);
        // Read before the entry is removed, since afterwards gainsFor would give the gains of the
        // group or the defaults.
        value = gainOf(own, m_gain);
        preset.removeGains(target);
        return;
    }
    // Has to be asked before setGains below, which gives the target an entry and would make the
    // answer true.
    if (m_redoing && !hasOwnGains(preset, target))
        m_createdEntries.insert(key);
    // Works on a copy of all the gains that apply to the target, so a new entry takes over the
    // other gains unchanged and only the selected one differs.
    ColourGains gains = preset.gainsFor(target);
    std::swap(gainOf(gains, m_gain), value);
    preset.setGains(target, gains);
}

SetLuminanceCommand::SetLuminanceCommand(std::optional<quint16> value, quint32 mergeKey)
    : SetColourParameterCommand(translatedUndoText<luminanceText>, &ColourParameters::luminance, value, mergeKey)
{ }

SetLuminanceCommand::SetLuminanceCommand(Archive::ArrayId arrayId, const Bitvector &targetIds,
                                         std::optional<quint16> value, quint32 mergeKey)
    : SetColourParameterCommand(translatedUndoText<luminanceText>, &ColourParameters::luminance, arrayId, targetIds,
                                value, mergeKey)
{ }

bool SetLuminanceCommand::prepare()
{
    // An empty target set leaves no values, and the command is then refused even if the base would
    // accept it.
    return SetColourParameterCommand::prepare() && !values().empty();
}

// The two constructors of a concrete command: its undo text and what it edits (Selector, the
// member or gain argument of its base), merge key given or -1.
#define CORVANE_DEFINE_COLOUR_COMMAND(Name, ValueArg, Text, Selector)                                                  \
    Name::Name(ValueArg value, quint32 mergeKey) : Base(translatedUndoText<Text>, Selector, value, mergeKey) { }       \
    Name::Name(Archive::ArrayId arrayId, const Bitvector &targetIds, ValueArg value, quint32 mergeKey)                 \
        : Base(translatedUndoText<Text>, Selector, arrayId, targetIds, value, mergeKey)                                \
    { }
// These constructors take no merge key from the caller and always pass NoMergeKey.
#define CORVANE_DEFINE_UNMERGED_COLOUR_COMMAND(Name, ValueArg, Text, Selector)                                         \
    Name::Name(ValueArg value) : Base(translatedUndoText<Text>, Selector, value, ColourCommands::NoMergeKey) { }       \
    Name::Name(Archive::ArrayId arrayId, const Bitvector &targetIds, ValueArg value)                                   \
        : Base(translatedUndoText<Text>, Selector, arrayId, targetIds, value, ColourCommands::NoMergeKey)              \
    { }

// Base and an unqualified Gain::Red are looked up in the scope of the command being defined, so
// the same macro serves members and gains. The macros end in function bodies, hence no semicolons
// here.
CORVANE_DEFINE_COLOUR_COMMAND(SetColourSpaceGammaCommand, quint16, gammaText, &ColourSpace::gamma)
CORVANE_DEFINE_COLOUR_COMMAND(SetLowEndBoostCommand, quint16, lowEndBoostText, &ColourParameters::lowEndBoost)
CORVANE_DEFINE_COLOUR_COMMAND(SetUmbrelEnabledCommand, bool, umbrelText, &ColourParameters::umbrelEnabled)
CORVANE_DEFINE_COLOUR_COMMAND(SetExtendedBitDepthEnabledCommand, bool, extendedBitDepthText,
                              &ColourParameters::extendedBitDepthEnabled)
CORVANE_DEFINE_COLOUR_COMMAND(SetCalvioEnabledCommand, bool, calvioText, &ColourParameters::calvioEnabled)
CORVANE_DEFINE_COLOUR_COMMAND(SetRedGainCommand, quint16, redGainText, Gain::Red)
CORVANE_DEFINE_COLOUR_COMMAND(SetGreenGainCommand, quint16, greenGainText, Gain::Green)
CORVANE_DEFINE_COLOUR_COMMAND(SetBlueGainCommand, quint16, blueGainText, Gain::Blue)
CORVANE_DEFINE_COLOUR_COMMAND(SetIntensityGainCommand, quint16, intensityGainText, Gain::Intensity)
CORVANE_DEFINE_UNMERGED_COLOUR_COMMAND(SetOverdriveEnabledCommand, bool, overdriveText, &ColourParameters::overdrive)
CORVANE_DEFINE_UNMERGED_COLOUR_COMMAND(SetBrightnessLimitEnabledCommand, bool, limitEnabledText,
                                       &ColourParameters::brightnessLimitEnabled)
CORVANE_DEFINE_UNMERGED_COLOUR_COMMAND(SetBrightnessLimitValueCommand, quint16, limitValueText,
                                       &ColourParameters::brightnessLimit)

#undef CORVANE_DEFINE_COLOUR_COMMAND
#undef CORVANE_DEFINE_UNMERGED_COLOUR_COMMAND

SetColourSpaceTemperatureCommand::SetColourSpaceTemperatureCommand(quint16 temperatureK, quint32 mergeKey)
    : ColourTemperatureCommand(translatedUndoText<temperatureText>,
                               ColourTemperatureValue::forTemperature(temperatureK), mergeKey)
{ }

// Written out by hand because the kelvin value must first be turned into a ColourTemperatureValue,
// and there is no selector to pass. All targets start from the same computed white point.
SetColourSpaceTemperatureCommand::SetColourSpaceTemperatureCommand(Archive::ArrayId arrayId, const Bitvector &targetIds,
                                                                   quint16 temperatureK, quint32 mergeKey)
    : ColourTemperatureCommand(translatedUndoText<temperatureText>, arrayId, targetIds,
                               ColourTemperatureValue::forTemperature(temperatureK), mergeKey)
{ }

// The template members are defined in this source file, so other sources can link only against the
// value types instantiated here. A command with a new value type needs its own line.
template class ColourTargetCommand<bool>;
template class ColourTargetCommand<quint16>;
template class ColourTargetCommand<std::optional<quint16>>;
template class ColourTargetCommand<ColourSpaceValue>;
template class ColourTargetCommand<ColourTemperatureValue>;
// Commands that edit ColourParameters need this second instantiation as well, since exchange and
// storageOf are defined above for ColourParametersCommand.
template class ColourParametersCommand<bool>;
template class ColourParametersCommand<quint16>;
template class ColourParametersCommand<std::optional<quint16>>;
template class ColourParametersCommand<ColourSpaceValue>;
template class ColourParametersCommand<ColourTemperatureValue>;
