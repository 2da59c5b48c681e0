#pragma once
// The undoable edits of the colour space that the current preset takes each video input to carry
// (the input target map of its SpectrelPreset): one field of the target, the HDMI InfoFrame
// override, and the reset to the default target, each for a set of inputs in one undo step.
//
// An input without an entry stands for the default input target (Rec. 2020, D65, override off).
// A target command writes the whole target computed when it was built, creating the entry from
// the default when there is none (its undo removes it again) and keeping an entry's override flag;
// successive values of one field for the same inputs merge into one step. A non-finite coordinate
// or point edits no input: the command is refused. Nothing sets an error text: a refused command
// is dropped without a message. Main thread only.

#include "commands/ColourSpaceTargetsCommand.h"

#include <QPointF>
#include <QtGlobal>

#include <map>
#include <optional>
#include <set>

using VideoInputKeys = std::set<VideoInputKey>;

// The base of the eighteen target commands; a subclass binds one edit to its value.
class SetInputColourSpaceTargetsCommand : public ColourSpaceTargetsCommand<InputTargetMap>
{
public:
    int id() const override = 0;

protected:
    using ColourSpaceTargetsCommand::ColourSpaceTargetsCommand;
};

#define CORVANE_INPUT_TARGET_COMMAND(Name, ValueArg)                                                                   \
    class Name : public SetInputColourSpaceTargetsCommand                                                              \
    {                                                                                                                  \
    public:                                                                                                            \
        Name(const VideoInputKeys &inputs, ValueArg value, QUndoCommand *parent = nullptr);                            \
        int id() const override { return mergeIdOf<Name>(); }                                                          \
    };

CORVANE_INPUT_TARGET_COMMAND(SetInputColourSpaceTargetsTypeCommand, Spectrel::RgbTargets)
CORVANE_INPUT_TARGET_COMMAND(SetInputColourSpaceRedTargetTypeCommand, Spectrel::RgbTargets)
CORVANE_INPUT_TARGET_COMMAND(SetInputColourSpaceRedTargetXCommand, double)
CORVANE_INPUT_TARGET_COMMAND(SetInputColourSpaceRedTargetYCommand, double)
CORVANE_INPUT_TARGET_COMMAND(SetInputColourSpaceRedTargetCommand, const QPointF &)
CORVANE_INPUT_TARGET_COMMAND(SetInputColourSpaceGreenTargetTypeCommand, Spectrel::RgbTargets)
CORVANE_INPUT_TARGET_COMMAND(SetInputColourSpaceGreenTargetXCommand, double)
CORVANE_INPUT_TARGET_COMMAND(SetInputColourSpaceGreenTargetYCommand, double)
CORVANE_INPUT_TARGET_COMMAND(SetInputColourSpaceGreenTargetCommand, const QPointF &)
CORVANE_INPUT_TARGET_COMMAND(SetInputColourSpaceBlueTargetTypeCommand, Spectrel::RgbTargets)
CORVANE_INPUT_TARGET_COMMAND(SetInputColourSpaceBlueTargetXCommand, double)
CORVANE_INPUT_TARGET_COMMAND(SetInputColourSpaceBlueTargetYCommand, double)
CORVANE_INPUT_TARGET_COMMAND(SetInputColourSpaceBlueTargetCommand, const QPointF &)
CORVANE_INPUT_TARGET_COMMAND(SetInputColourSpaceWhiteTargetTypeCommand, Spectrel::WhiteTargets)
CORVANE_INPUT_TARGET_COMMAND(SetInputColourSpaceWhiteTargetXCommand, double)
CORVANE_INPUT_TARGET_COMMAND(SetInputColourSpaceWhiteTargetYCommand, double)
CORVANE_INPUT_TARGET_COMMAND(SetInputColourSpaceWhiteTargetCommand, const QPointF &)
CORVANE_INPUT_TARGET_COMMAND(SetInputColourSpaceWhiteTemperatureCommand, unsigned short)

#undef CORVANE_INPUT_TARGET_COMMAND

// Sets whether the targets override the colour space that an HDMI source signals. Only HDMI inputs
// that have an entry whose flag differs take part; refused when there is none. Never merges.
class SetInputOverridesTargetsCommand : public ExchangeCommand
{
public:
    // The values of the flag map: the flag to write, and after an apply the one it replaced
    // (NoEntry: the input had no entry; applying it writes off into an entry from the default).
    enum Flag : int { Off = 0, On = 1, NoEntry = 2 };

    SetInputOverridesTargetsCommand(const VideoInputKeys &inputs, bool overridesTargets,
                                    QUndoCommand *parent = nullptr);

    bool prepare() override { return !m_flags.empty(); }
    const std::map<VideoInputKey, int> &flags() const { return m_flags; }

protected:
    void exchange() override;

private:
    std::map<VideoInputKey, int> m_flags;
};

// Puts the default input target (override off) in place of each input's entry; inputs without an
// entry get an explicit default entry, which undo removes again. Inputs that hold the default are
// skipped; refused when none is left. Never merges.
class ResetInputColourSpaceToDefaultsCommand : public ExchangeCommand
{
public:
    using EntryMap = std::map<VideoInputKey, std::optional<Spectrel::InputTargets>>;

    explicit ResetInputColourSpaceToDefaultsCommand(const VideoInputKeys &inputs, QUndoCommand *parent = nullptr);

    bool prepare() override { return !m_entries.empty(); }
    const EntryMap &entries() const { return m_entries; }

protected:
    void exchange() override;

private:
    EntryMap m_entries;
};
