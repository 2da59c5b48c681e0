#pragma once
// The undoable edits of the colour parameters and gains of the current preset (the edit preset,
// object 0 of the preset array). A command is built either for the preset's default values (array
// id -1, one entry under the key -1) or for targets: groups (array 3) or, for gains, fixtures
// (array 2), one entry per set bit. Each entry holds the value to put in place; applying exchanges
// it with the stored value, so one function serves redo and undo.
//
// A group without an override of its own edits the preset's default parameters; storage that
// several targets resolve to is exchanged once per step. A gain edit of a target without its own
// entry creates one (a copy of the gains that applied); its undo removes the entry again.
//
// Runs of one class with the same merge key, array id and target keys merge into one undo step;
// the key -1 takes part like any other. Main thread only.

#include "commands/ArchiveCommand.h"

#include "zentavo_objects/ColourGains.h"
#include "zentavo_objects/ColourParameters.h"

#include "archive/ArchiveTypes.h"
#include "archive/ObjectHandle.h"
#include "archive/ObjectRef.h"
#include "os/util/Bitvector.h"

#include <map>
#include <optional>
#include <set>

struct ColourPreset;

namespace ColourCommands {

// The key of the preset's default values, and the merge key of one-off edits.
constexpr qint32 DefaultsKey = -1;
constexpr quint32 NoMergeKey = 0xFFFFFFFFu;

// {0, array id, key}; the key -1 gives the null reference of the default values.
Archive::ObjectRef targetRef(Archive::ArrayId arrayId, qint32 key);

// The colour part of the committed edit preset, kept alive by holder; null when the project has
// no edit preset or it has no colour part (a damaged or foreign file): the colour commands then
// refuse silently in prepare.
const ColourPreset *committedColourPreset(Archive::ConstObjectPtr &holder);
// The colour part of the edit preset as edited in the open transaction, kept alive by holder;
// null when there is none.
ColourPreset *editedColourPreset(Archive::ObjectPtr &holder);

} // namespace ColourCommands

// The frame of the family: targets, the value map, the merge key and the merge rule.
template<class Value> class ColourTargetCommand : public ArchiveCommand
{
public:
    using ValueMap = std::map<qint32, Value>;

    Archive::ArrayId arrayId() const { return m_arrayId; }
    const ValueMap &values() const { return m_values; }
    quint32 mergeKey() const { return m_mergeKey; }

    // Same class (the callers compare ids), same merge key, array id and keys in order.
    bool mergeWith(const QUndoCommand *other) override;

protected:
    // The default form.
    ColourTargetCommand(const TextProvider &text, const Value &value, quint32 mergeKey);
    // The target form; an empty bit set gives an empty map.
    ColourTargetCommand(const TextProvider &text, Archive::ArrayId arrayId, const Bitvector &targetIds,
                        const Value &value, quint32 mergeKey);

    void redoApply() override { apply(); }
    void undoApply() override { apply(); }

    // Exchanges the entry's value with the stored one.
    virtual void exchange(ColourPreset &preset, const Archive::ObjectRef &target, Value &value) = 0;
    // What the target's value is stored in, to exchange shared storage only once per step; null
    // when every target has storage of its own.
    virtual const void *storageOf(ColourPreset &preset, const Archive::ObjectRef &target);

private:
    void apply();

    Archive::ArrayId m_arrayId;
    ValueMap m_values;
    quint32 m_mergeKey;
};

// Edits the ColourParameters a target resolves to: a group's override, else the preset's
// defaults. Fixture targets are refused (parameters exist per group only), silently.
template<class Value> class ColourParametersCommand : public ColourTargetCommand<Value>
{
public:
    bool prepare() override { return this->arrayId() != FixtureTargetArray; }

protected:
    static constexpr Archive::ArrayId FixtureTargetArray = 2;
    using ColourTargetCommand<Value>::ColourTargetCommand;

    // Exchanges the entry's value with the parameters' own.
    virtual void exchangeIn(ColourParameters &parameters, Value &value) = 0;

    void exchange(ColourPreset &preset, const Archive::ObjectRef &target, Value &value) override;
    const void *storageOf(ColourPreset &preset, const Archive::ObjectRef &target) override;
};

// Edits one member of ColourParameters.
template<class Value> class SetColourParameterCommand : public ColourParametersCommand<Value>
{
protected:
    using Member = Value ColourParameters::*;

    SetColourParameterCommand(const ArchiveCommand::TextProvider &text, Member member, const Value &value,
                              quint32 mergeKey)
        : ColourParametersCommand<Value>(text, value, mergeKey), m_member(member)
    { }
    SetColourParameterCommand(const ArchiveCommand::TextProvider &text, Member member, Archive::ArrayId arrayId,
                              const Bitvector &targetIds, const Value &value, quint32 mergeKey)
        : ColourParametersCommand<Value>(text, arrayId, targetIds, value, mergeKey), m_member(member)
    { }

    void exchangeIn(ColourParameters &parameters, Value &value) override { std::swap(parameters.*m_member, value); }

private:
    Member m_member;
};

// A value of the colour-space block with its modified flag.
struct ColourSpaceValue
{
    quint16 value = 0;
    bool modified = true;
};

// Edits one member of the colour-space block and its modified flag.
template<class Value> class SetColourSpaceParamCommand;
template<> class SetColourSpaceParamCommand<unsigned short> : public ColourParametersCommand<ColourSpaceValue>
{
protected:
    using Member = quint16 ColourSpace::*;
    SetColourSpaceParamCommand(const TextProvider &text, Member member, quint16 value, quint32 mergeKey);
    SetColourSpaceParamCommand(const TextProvider &text, Member member, Archive::ArrayId arrayId,
                               const Bitvector &targetIds, quint16 value, quint32 mergeKey);
    void exchangeIn(ColourParameters &parameters, ColourSpaceValue &value) override;

private:
    Member m_member;
};

// The temperature of the colour space with its daylight white point.
struct ColourTemperatureValue
{
    quint16 temperatureK = 0;
    quint16 whiteX = 0;
    quint16 whiteY = 0;
    bool modified = true;

    // The white point of the temperature on the daylight locus.
    static ColourTemperatureValue forTemperature(quint16 temperatureK);
};

// The temperature, white point and modified flag of the colour space, exchanged together.
class ColourTemperatureCommand : public ColourParametersCommand<ColourTemperatureValue>
{
protected:
    using ColourParametersCommand::ColourParametersCommand;
    void exchangeIn(ColourParameters &parameters, ColourTemperatureValue &value) override;
};

// Edits one gain of the ColourGains of a target (the preset's, a group's or a fixture's).
class SetColourGainCommand : public ColourTargetCommand<quint16>
{
public:
    enum class Gain { Red, Green, Blue, Intensity };
    ~SetColourGainCommand() override;

protected:
    SetColourGainCommand(const TextProvider &text, Gain gain, quint16 value, quint32 mergeKey);
    SetColourGainCommand(const TextProvider &text, Gain gain, Archive::ArrayId arrayId, const Bitvector &targetIds,
                         quint16 value, quint32 mergeKey);

    void redoApply() override;
    void undoApply() override;
    void exchange(ColourPreset &preset, const Archive::ObjectRef &target, quint16 &value) override;

private:
    Gain m_gain;
    bool m_redoing = false;
    // The targets whose own entry the last redo created; its undo removes them.
    std::set<qint32> m_createdEntries;
};

// The concrete commands. Each has a default form (value, merge key) and a target form (array id,
// target ids, value, merge key); the three that never merge take no merge key.
#define CORVANE_COLOUR_COMMAND(Name, BaseClass, ValueArg)                                                              \
    class Name : public BaseClass                                                                                      \
    {                                                                                                                  \
    public:                                                                                                            \
        Name(ValueArg value, quint32 mergeKey);                                                                        \
        Name(Archive::ArrayId arrayId, const Bitvector &targetIds, ValueArg value, quint32 mergeKey);                  \
        int id() const override { return mergeIdOf<Name>(); }                                                          \
                                                                                                                       \
    private:                                                                                                           \
        using Base = BaseClass;                                                                                        \
    };
#define CORVANE_UNMERGED_COLOUR_COMMAND(Name, BaseClass, ValueArg)                                                     \
    class Name : public BaseClass                                                                                      \
    {                                                                                                                  \
    public:                                                                                                            \
        explicit Name(ValueArg value);                                                                                 \
        Name(Archive::ArrayId arrayId, const Bitvector &targetIds, ValueArg value);                                    \
                                                                                                                       \
    private:                                                                                                           \
        using Base = BaseClass;                                                                                        \
    };

CORVANE_COLOUR_COMMAND(SetColourSpaceGammaCommand, SetColourSpaceParamCommand<unsigned short>, quint16)
CORVANE_COLOUR_COMMAND(SetColourSpaceTemperatureCommand, ColourTemperatureCommand, quint16)
CORVANE_COLOUR_COMMAND(SetLowEndBoostCommand, SetColourParameterCommand<quint16>, quint16)
CORVANE_COLOUR_COMMAND(SetUmbrelEnabledCommand, SetColourParameterCommand<bool>, bool)
CORVANE_COLOUR_COMMAND(SetExtendedBitDepthEnabledCommand, SetColourParameterCommand<bool>, bool)
CORVANE_COLOUR_COMMAND(SetCalvioEnabledCommand, SetColourParameterCommand<bool>, bool)
CORVANE_COLOUR_COMMAND(SetRedGainCommand, SetColourGainCommand, quint16)
CORVANE_COLOUR_COMMAND(SetGreenGainCommand, SetColourGainCommand, quint16)
CORVANE_COLOUR_COMMAND(SetBlueGainCommand, SetColourGainCommand, quint16)
CORVANE_COLOUR_COMMAND(SetIntensityGainCommand, SetColourGainCommand, quint16)
CORVANE_UNMERGED_COLOUR_COMMAND(SetOverdriveEnabledCommand, SetColourParameterCommand<bool>, bool)
CORVANE_UNMERGED_COLOUR_COMMAND(SetBrightnessLimitEnabledCommand, SetColourParameterCommand<bool>, bool)
CORVANE_UNMERGED_COLOUR_COMMAND(SetBrightnessLimitValueCommand, SetColourParameterCommand<quint16>, quint16)

#undef CORVANE_COLOUR_COMMAND
#undef CORVANE_UNMERGED_COLOUR_COMMAND

// The luminance (absent: the common achievable luminance); refused also without any target.
class SetLuminanceCommand : public SetColourParameterCommand<std::optional<quint16>>
{
public:
    SetLuminanceCommand(std::optional<quint16> value, quint32 mergeKey);
    SetLuminanceCommand(Archive::ArrayId arrayId, const Bitvector &targetIds, std::optional<quint16> value,
                        quint32 mergeKey);
    bool prepare() override;
    int id() const override { return mergeIdOf<SetLuminanceCommand>(); }
};
