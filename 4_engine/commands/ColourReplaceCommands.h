#pragma once
// The undoable edits of one member of the current preset's colour replace settings or of its
// fourteen-way colour correction. Each command holds the member's new value and exchanges it with
// the preset's, so one function serves redo and undo; most also switch the block on (and their
// undo back off). The mergeable classes merge runs with an equal merge key, whatever the key
// (-1 included); the others never merge. A command that repeats the current value, or a project
// without the edit preset's colour part, refuses silently. Main thread only.

#include "commands/ExchangeCommand.h"

#include "zentavo_objects/ColourCorrection.h"
#include "zentavo_objects/ColourReplace.h"

#include <QColor>

#include <vector>

struct ColourPreset;

// One member of a block of the colour preset (ColourReplace or ColourCorrection).
template<class Block, class Value> class ColourBlockCommand : public ExchangeCommand
{
public:
    using Member = Value Block::*;

    bool prepare() override;

protected:
    ColourBlockCommand(const TextProvider &text, Member member, const Value &value, bool alsoEnable);

    void exchange() override;

private:
    bool m_alsoEnable;
    bool m_enabledValue;
    Value m_value;
    Member m_member;
};

template<class Value> using SetColourReplaceCommand = ColourBlockCommand<ColourReplace, Value>;
template<class Value> using SetColourCorrectionCommand = ColourBlockCommand<ColourCorrection, Value>;

// A mergeable member command: equal merge keys merge, and nothing is taken over from the newer
// command (the older one keeps the values from before the run).
template<class Block, class Value> class MergingColourBlockCommand : public ColourBlockCommand<Block, Value>
{
public:
    quint32 mergeKey() const { return m_mergeKey; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *newer = dynamic_cast<const MergingColourBlockCommand *>(other);
        return newer && newer->id() == this->id() && newer->m_mergeKey == m_mergeKey;
    }

protected:
    MergingColourBlockCommand(const ArchiveCommand::TextProvider &text,
                              typename ColourBlockCommand<Block, Value>::Member member, const Value &value,
                              quint32 mergeKey)
        : ColourBlockCommand<Block, Value>(text, member, value, true), m_mergeKey(mergeKey)
    { }

private:
    quint32 m_mergeKey;
};

#define CORVANE_MERGING_BLOCK_COMMAND(Name, Block, Value, ValueArg)                                                    \
    class Name : public MergingColourBlockCommand<Block, Value>                                                        \
    {                                                                                                                  \
    public:                                                                                                            \
        Name(ValueArg value, quint32 mergeKey);                                                                        \
        int id() const override { return mergeIdOf<Name>(); }                                                          \
    };
#define CORVANE_BLOCK_COMMAND(Name, Block, Value)                                                                      \
    class Name : public ColourBlockCommand<Block, Value>                                                               \
    {                                                                                                                  \
    public:                                                                                                            \
        explicit Name(Value value);                                                                                    \
    };

CORVANE_MERGING_BLOCK_COMMAND(SetColourReplaceSourceCommand, ColourReplace, QColor, const QColor &)
CORVANE_MERGING_BLOCK_COMMAND(SetColourReplaceTargetCommand, ColourReplace, QColor, const QColor &)
CORVANE_MERGING_BLOCK_COMMAND(SetColourReplaceColourToleranceCommand, ColourReplace, qint16, qint16)
CORVANE_MERGING_BLOCK_COMMAND(SetColourReplaceBrightnessCommand, ColourReplace, qint16, qint16)
CORVANE_MERGING_BLOCK_COMMAND(SetColourReplaceSoftnessCommand, ColourReplace, qint16, qint16)
CORVANE_MERGING_BLOCK_COMMAND(SetColourReplaceStrengthCommand, ColourReplace, qint16, qint16)
CORVANE_MERGING_BLOCK_COMMAND(SetColourCorrectionSpectrumCommand, ColourCorrection,
                              std::vector<ColourCorrection::ColourData>,
                              const std::vector<ColourCorrection::ColourData> &)
CORVANE_MERGING_BLOCK_COMMAND(SetColourCorrectionRgbCommand, ColourCorrection,
                              std::vector<ColourCorrection::RgbOffsets>,
                              const std::vector<ColourCorrection::RgbOffsets> &)
// The mode and the four switches also switch colour replace on; the enabled switches do not.
CORVANE_BLOCK_COMMAND(SetColourReplaceModeCommand, ColourReplace, qint16)
CORVANE_BLOCK_COMMAND(SetColourReplaceEnabledCommand, ColourReplace, bool)
CORVANE_BLOCK_COMMAND(SetColourReplaceEnableHueChangeCommand, ColourReplace, bool)
CORVANE_BLOCK_COMMAND(SetColourReplaceEnableSaturationChangeCommand, ColourReplace, bool)
CORVANE_BLOCK_COMMAND(SetColourReplaceEnableBrightnessChangeCommand, ColourReplace, bool)
CORVANE_BLOCK_COMMAND(SetColourReplaceViewMatteCommand, ColourReplace, bool)
CORVANE_BLOCK_COMMAND(SetColourCorrectionEnabledCommand, ColourCorrection, bool)

#undef CORVANE_MERGING_BLOCK_COMMAND
#undef CORVANE_BLOCK_COMMAND
