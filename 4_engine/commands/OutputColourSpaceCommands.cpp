/*
 * Builds the output colour space commands in two steps: a constructor picks the fixture types and
 * values from the committed preset, and each later apply works on the edited preset. The target
 * commands only bind an edit to a value and leave the rest to their base. The fraction and reset
 * commands keep one map that is input before a step and holds the replaced state after it, so redo
 * and undo must alternate. An empty map means opposite things: the fraction command is refused,
 * while the reset is still pushed.
 */
#include "commands/OutputColourSpaceCommands.h"

#include "command_helpers/ColourSpaceTargetEdits.h"

#include "vortan_core/BindFront.h"

#include <QCoreApplication>

using Vortan::Detail::BindFront;

namespace {

constexpr char outputTargetsTypeText[] = QT_TRANSLATE_NOOP("QObject", "Set Output Colour Space Targets Type");
constexpr char outputRedTypeText[] = QT_TRANSLATE_NOOP("QObject", "Set Output Colour Space Red Target Type");
constexpr char outputRedXText[] = QT_TRANSLATE_NOOP("QObject", "Set Output Colour Space Red Target X");
constexpr char outputRedYText[] = QT_TRANSLATE_NOOP("QObject", "Set Output Colour Space Red Target Y");
constexpr char outputRedText[] = QT_TRANSLATE_NOOP("QObject", "Set Output Colour Space Red Target");
constexpr char outputGreenTypeText[] = QT_TRANSLATE_NOOP("QObject", "Set Output Colour Space Green Target Type");
constexpr char outputGreenXText[] = QT_TRANSLATE_NOOP("QObject", "Set Output Colour Space Green Target X");
constexpr char outputGreenYText[] = QT_TRANSLATE_NOOP("QObject", "Set Output Colour Space Green Target Y");
constexpr char outputGreenText[] = QT_TRANSLATE_NOOP("QObject", "Set Output Colour Space Green Target");
constexpr char outputBlueTypeText[] = QT_TRANSLATE_NOOP("QObject", "Set Output Colour Space Blue Target Type");
constexpr char outputBlueXText[] = QT_TRANSLATE_NOOP("QObject", "Set Output Colour Space Blue Target X");
constexpr char outputBlueYText[] = QT_TRANSLATE_NOOP("QObject", "Set Output Colour Space Blue Target Y");
constexpr char outputBlueText[] = QT_TRANSLATE_NOOP("QObject", "Set Output Colour Space Blue Target");
constexpr char outputFractionText[] = QT_TRANSLATE_NOOP("QObject", "Set Spectrel Luma Only Fraction");
constexpr char outputResetText[] = QT_TRANSLATE_NOOP("QObject", "Reset Output Colour Space To Defaults");

} // namespace

// A concrete target command: its undo text and the edit bound to its value (Edit, an expression
// of `value`).
#define CORVANE_DEFINE_OUTPUT_TARGET_COMMAND(Name, ValueArg, Text, Edit)                                               \
    Name::Name(const FixTemplateKeys &templates, ValueArg value, QUndoCommand *parent)                                 \
        : SetOutputColourSpaceTargetsCommand(ColourSpaceCommands::keysIfFinite(templates, value), Edit,                \
                                             translatedUndoText<Text>, parent)                                         \
    { }

// The word value in each last argument is no variable here: the macro pastes the expression into
// the constructor, where it names the parameter. BindFront fixes the leading arguments, so value
// comes first and then the primary, and the command supplies what is left when it applies the
// edit.
CORVANE_DEFINE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceTargetsTypeCommand, Spectrel::RgbTargets,
                                     outputTargetsTypeText, BindFront(setTargetGamut, value))
CORVANE_DEFINE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceRedTargetTypeCommand, Spectrel::RgbTargets, outputRedTypeText,
                                     BindFront(setTargetPrimaryMode, value, ColourSpaceCommands::Red))
CORVANE_DEFINE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceRedTargetXCommand, double, outputRedXText,
                                     BindFront(setTargetPrimaryX, value, ColourSpaceCommands::Red))
CORVANE_DEFINE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceRedTargetYCommand, double, outputRedYText,
                                     BindFront(setTargetPrimaryY, value, ColourSpaceCommands::Red))
CORVANE_DEFINE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceRedTargetCommand, const QPointF &, outputRedText,
                                     BindFront(setTargetPrimary, value, ColourSpaceCommands::Red))
CORVANE_DEFINE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceGreenTargetTypeCommand, Spectrel::RgbTargets,
                                     outputGreenTypeText,
                                     BindFront(setTargetPrimaryMode, value, ColourSpaceCommands::Green))
CORVANE_DEFINE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceGreenTargetXCommand, double, outputGreenXText,
                                     BindFront(setTargetPrimaryX, value, ColourSpaceCommands::Green))
CORVANE_DEFINE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceGreenTargetYCommand, double, outputGreenYText,
                                     BindFront(setTargetPrimaryY, value, ColourSpaceCommands::Green))
CORVANE_DEFINE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceGreenTargetCommand, const QPointF &, outputGreenText,
                                     BindFront(setTargetPrimary, value, ColourSpaceCommands::Green))
CORVANE_DEFINE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceBlueTargetTypeCommand, Spectrel::RgbTargets,
                                     outputBlueTypeText,
                                     BindFront(setTargetPrimaryMode, value, ColourSpaceCommands::Blue))
CORVANE_DEFINE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceBlueTargetXCommand, double, outputBlueXText,
                                     BindFront(setTargetPrimaryX, value, ColourSpaceCommands::Blue))
CORVANE_DEFINE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceBlueTargetYCommand, double, outputBlueYText,
                                     BindFront(setTargetPrimaryY, value, ColourSpaceCommands::Blue))
CORVANE_DEFINE_OUTPUT_TARGET_COMMAND(SetOutputColourSpaceBlueTargetCommand, const QPointF &, outputBlueText,
                                     BindFront(setTargetPrimary, value, ColourSpaceCommands::Blue))

#undef CORVANE_DEFINE_OUTPUT_TARGET_COMMAND

SetSpectrelLumaOnlyFractionCommand::SetSpectrelLumaOnlyFractionCommand(const FixTemplateKeys &templates,
                                                                       unsigned char fraction, QUndoCommand *parent)
    : ArchiveCommand(translatedUndoText<outputFractionText>, parent)
{
    // Declared outside the call so that the holder lives as long as the raw pointer is in use.
    Archive::ConstObjectPtr holder;
    const SpectrelPreset *spectrel = ColourSpaceCommands::committedSpectrelPreset(holder);
    // Without a preset m_fractions stays empty, and prepare() then refuses the command.
    if (!spectrel)
        return;
    for (const FixTemplateKey &key : templates) {
        const Spectrel::OutputTargets *entry = spectrel->findOutput(key);
        // A missing entry counts as a change even for fraction 0, the default: with 0 a type
        // holding 0 is skipped, but a type without an entry is listed and gets one. The true is a
        // placeholder, as existed is read only on undo, after a redo has replaced the slot. The
        // end hint fits because the set yields its keys in the map's order.
        if (!entry || entry->lumaOnlyFraction != fraction)
            m_fractions.emplace_hint(m_fractions.end(), key, Fraction{true, fraction});
    }
}

// Works because this command has been redone and its slots hold the fractions from before the run.
// With 10 changed to 20 and then 30, the slot holds 10; undo writes 10 and stores 30, and redo
// writes 30. The keys must match, or a type that only the newer command changed would lose its
// undo: if A already has 20, setting A and B to 20 lists only B, and 30 then lists both, so the
// two stay separate.
bool SetSpectrelLumaOnlyFractionCommand::mergeWith(const QUndoCommand *other)
{
    const auto *newer = dynamic_cast<const SetSpectrelLumaOnlyFractionCommand *>(other);
    return newer && ColourSpaceCommands::sameKeys(m_fractions, newer->m_fractions);
}

// Swaps each slot with the preset's state. For a type without an entry and fraction 40, the slot
// starts as {true, 40}; redo creates the entry and leaves {false, 0}, undo removes it and leaves
// {true, 40}, ready for the next redo.
void SetSpectrelLumaOnlyFractionCommand::apply(bool undoing)
{
    Archive::ObjectPtr holder;
    SpectrelPreset *spectrel = ColourSpaceCommands::editedSpectrelPreset(holder);
    if (!spectrel)
        return;
    for (auto &[key, slot] : m_fractions) {
        const Spectrel::OutputTargets *current = spectrel->findOutput(key);
        // Taken before the edit, because current points at the preset's own entry, which the calls
        // below replace or remove. The 0 for a missing entry is never written back, since undo
        // removes that entry instead.
        const Fraction before{current != nullptr, current ? current->lumaOnlyFraction : quint8(0)};
        if (undoing && !slot.existed) {
            // The entry exists only because of this command's redo.
            spectrel->removeOutput(key);
        } else {
            // Starting from the whole entry keeps its colour targets; a new entry starts from the
            // default, so the type's target stays what it was without one.
            Spectrel::OutputTargets entry = current ? *current : Spectrel::defaultOutputTargets();
            entry.lumaOnlyFraction = slot.fraction;
            spectrel->setOutput(key, entry);
        }
        // Must come last, as the branches above still read the slot's old contents.
        slot = before;
    }
}

ResetOutputColourSpaceToDefaultsCommand::ResetOutputColourSpaceToDefaultsCommand(const FixTemplateKeys &templates,
                                                                                 QUndoCommand *parent)
    : ExchangeCommand(translatedUndoText<outputResetText>, parent)
{
    Archive::ConstObjectPtr holder;
    const SpectrelPreset *spectrel = ColourSpaceCommands::committedSpectrelPreset(holder);
    if (!spectrel)
        return;
    // Kept apart from m_entries so that prepare() can tell a missing preset, which refuses the
    // command, from a preset with nothing to reset.
    m_presetFound = true;
    const Spectrel::OutputTargets &defaults = Spectrel::defaultOutputTargets();
    for (const FixTemplateKey &key : templates) {
        const Spectrel::OutputTargets *entry = spectrel->findOutput(key);
        // An entry equal to the default is left in place, as removing it would not change what the
        // type reproduces. The nullopt stands for no entry, the state that the first exchange
        // gives the type.
        if (entry && *entry != defaults)
            m_entries.emplace_hint(m_entries.end(), key, std::nullopt);
    }
}

void ResetOutputColourSpaceToDefaultsCommand::exchange()
{
    // A reset with nothing to reset leaves the preset alone rather than writing an equal copy.
    if (m_entries.empty())
        return;
    // Redo and undo share this call: the first exchange leaves the removed entries in m_entries,
    // and the next one puts them back and leaves nullopt again.
    Archive::ObjectPtr holder;
    if (SpectrelPreset *spectrel = ColourSpaceCommands::editedSpectrelPreset(holder))
        exchangeColourSpaceEntries<OutputTargetMap>(*spectrel, m_entries);
}
