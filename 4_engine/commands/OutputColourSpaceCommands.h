#pragma once
// The undoable edits of the colour space that the current preset has the panels of each fixture
// type reproduce (the output target map of its SpectrelPreset): one field of the target, the
// luma-only fraction, and the reset to the default (Match Input), each for a set of fixture types
// in one undo step.
//
// A fixture type without an entry stands for the default output target (Match Input, fraction 0).
// The target commands are the twins of the input commands (InputColourSpaceCommands.h) with these
// differences: there are no white-point commands (an output's white follows its gamut), an apply
// writes only the fixture types that the project's fixtures use (the others are pushed and change
// nothing), and an entry keeps its luma-only fraction. The fraction command creates missing
// entries and merges; the reset removes the entries that differ from the default and is pushed
// even when there are none. A non-finite coordinate or point edits nothing: the command is
// refused. Nothing sets an error text. Main thread only.

#include "commands/ColourSpaceTargetsCommand.h"

#include <QPointF>
#include <QtGlobal>

#include <map>
#include <optional>
#include <set>

using FixTemplateKeys = std::set<FixTemplateKey>;

// The base of the thirteen target commands; a subclass binds one edit to its value.
class SetOutputColourSpaceTargetsCommand : public ColourSpaceTargetsCommand<OutputTargetMap>
{
public:
    int id() const override = 0;

protected:
    using ColourSpaceTargetsCommand::ColourSpaceTargetsCommand;
};

#define CORVANE_OUTPUT_TARGET_COMMAND(Name, ValueArg)                                                                  \
    class Name : public SetOutputColourSpaceTargetsCommand                                                             \
    {                                                                                                                  \
    public:                                                                                                            \
        Name(const FixTemplateKeys &templates, ValueArg value, QUndoCommand *parent = nullptr);                        \
        int id() const override { return mergeIdOf<Name>(); }                                                          \
    };

CORVANE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceTargetsTypeCommand, Spectrel::RgbTargets)
CORVANE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceRedTargetTypeCommand, Spectrel::RgbTargets)
CORVANE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceRedTargetXCommand, double)
CORVANE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceRedTargetYCommand, double)
CORVANE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceRedTargetCommand, const QPointF &)
CORVANE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceGreenTargetTypeCommand, Spectrel::RgbTargets)
CORVANE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceGreenTargetXCommand, double)
CORVANE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceGreenTargetYCommand, double)
CORVANE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceGreenTargetCommand, const QPointF &)
CORVANE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceBlueTargetTypeCommand, Spectrel::RgbTargets)
CORVANE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceBlueTargetXCommand, double)
CORVANE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceBlueTargetYCommand, double)
CORVANE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceBlueTargetCommand, const QPointF &)

#undef CORVANE_OUTPUT_TARGET_COMMAND

// Sets the luma-only fraction of each fixture type whose entry holds another fraction; a type
// without an entry gets a default (Match Input) entry carrying the fraction, which undo removes.
// Refused when no type changes; successive fractions for the same types merge.
class SetSpectrelLumaOnlyFractionCommand : public ArchiveCommand
{
public:
    // What the type gets, and after an apply what it had (existed: whether it had an entry).
    struct Fraction
    {
        bool existed = true;
        quint8 fraction = 0;
    };
    using FractionMap = std::map<FixTemplateKey, Fraction>;

    SetSpectrelLumaOnlyFractionCommand(const FixTemplateKeys &templates, unsigned char fraction,
                                       QUndoCommand *parent = nullptr);

    int id() const override { return mergeIdOf<SetSpectrelLumaOnlyFractionCommand>(); }
    // The newer command with the same types is dropped: this one keeps the fractions from before.
    bool mergeWith(const QUndoCommand *other) override;
    bool prepare() override { return !m_fractions.empty(); }
    const FractionMap &fractions() const { return m_fractions; }

protected:
    void redoApply() override { apply(false); }
    void undoApply() override { apply(true); }

private:
    void apply(bool undoing);

    FractionMap m_fractions;
};

// Removes the entries that differ from the default, so that the types fall back to it; undo puts
// them back whole. Pushed also when nothing is to reset (its steps then change nothing); refused
// only when the project lacks the current preset's SpectrelPreset. Never merges.
class ResetOutputColourSpaceToDefaultsCommand : public ExchangeCommand
{
public:
    using EntryMap = std::map<FixTemplateKey, std::optional<Spectrel::OutputTargets>>;

    explicit ResetOutputColourSpaceToDefaultsCommand(const FixTemplateKeys &templates, QUndoCommand *parent = nullptr);

    bool prepare() override { return m_presetFound; }
    const EntryMap &entries() const { return m_entries; }

protected:
    void exchange() override;

private:
    EntryMap m_entries;
    bool m_presetFound = false;
};
