/*
 * Builds the undoable edits of the colour space targets that a SpectrelPreset holds per video
 * input. The target commands are bare constructors stamped out by one macro: each binds its value
 * into an edit function and hands that, with the inputs and an undo text, to
 * SetInputColourSpaceTargetsCommand. The override switch and the reset work from tables instead:
 * the constructor reads the committed preset and records what to put in place for the inputs that
 * need it, and exchange() later applies the table to the edited preset. Without a committed preset
 * the table stays empty.
 */
#include "commands/InputColourSpaceCommands.h"

#include "command_helpers/ColourSpaceTargetEdits.h"

#include "vortan_core/BindFront.h"

#include <QCoreApplication>

using Vortan::Detail::BindFront;

namespace {

// Undo texts have to be named constexpr arrays because they are passed as template arguments to
// translatedUndoText, and a string literal can't be one. QT_TRANSLATE_NOOP leaves the literal as
// it is and only marks it for lupdate under the context QObject, so rewording a text here detaches
// it from its existing translations.
constexpr char inputTargetsTypeText[] = QT_TRANSLATE_NOOP("QObject", "Set Input Colour Space Targets Type");
constexpr char inputRedTypeText[] = QT_TRANSLATE_NOOP("QObject", "Set Input Colour Space Red Target Type");
constexpr char inputRedXText[] = QT_TRANSLATE_NOOP("QObject", "Set Input Colour Space Red Target X");
constexpr char inputRedYText[] = QT_TRANSLATE_NOOP("QObject", "Set Input Colour Space Red Target Y");
// A text naming neither X, Y nor Type belongs to the command that sets both coordinates at once
// from a QPointF.
constexpr char inputRedText[] = QT_TRANSLATE_NOOP("QObject", "Set Input Colour Space Red Target");
constexpr char inputGreenTypeText[] = QT_TRANSLATE_NOOP("QObject", "Set Input Colour Space Green Target Type");
constexpr char inputGreenXText[] = QT_TRANSLATE_NOOP("QObject", "Set Input Colour Space Green Target X");
constexpr char inputGreenYText[] = QT_TRANSLATE_NOOP("QObject", "Set Input Colour Space Green Target Y");
constexpr char inputGreenText[] = QT_TRANSLATE_NOOP("QObject", "Set Input Colour Space Green Target");
constexpr char inputBlueTypeText[] = QT_TRANSLATE_NOOP("QObject", "Set Input Colour Space Blue Target Type");
constexpr char inputBlueXText[] = QT_TRANSLATE_NOOP("QObject", "Set Input Colour Space Blue Target X");
constexpr char inputBlueYText[] = QT_TRANSLATE_NOOP("QObject", "Set Input Colour Space Blue Target Y");
constexpr char inputBlueText[] = QT_TRANSLATE_NOOP("QObject", "Set Input Colour Space Blue Target");
constexpr char inputWhiteTypeText[] = QT_TRANSLATE_NOOP("QObject", "Set Input Colour Space White Target Type");
constexpr char inputWhiteXText[] = QT_TRANSLATE_NOOP("QObject", "Set Input Colour Space White Target X");
constexpr char inputWhiteYText[] = QT_TRANSLATE_NOOP("QObject", "Set Input Colour Space White Target Y");
constexpr char inputWhiteText[] = QT_TRANSLATE_NOOP("QObject", "Set Input Colour Space White Target");
constexpr char inputWhiteTemperatureText[] = QT_TRANSLATE_NOOP("QObject", "Set Input Colour Space White Temperature");
constexpr char inputOverrideText[] = QT_TRANSLATE_NOOP("QObject", "Set HDMI InfoFrames Override Colour Space");
constexpr char inputResetText[] = QT_TRANSLATE_NOOP("QObject", "Reset Input Colour Space To Defaults");

} // namespace

// A concrete target command: its undo text and the edit bound to its value (Edit, an expression
// of `value`).
#define CORVANE_DEFINE_INPUT_TARGET_COMMAND(Name, ValueArg, Text, Edit)                                                \
    Name::Name(const VideoInputKeys &inputs, ValueArg value, QUndoCommand *parent)                                     \
        : SetInputColourSpaceTargetsCommand(ColourSpaceCommands::keysIfFinite(inputs, value), Edit,                    \
                                            translatedUndoText<Text>, parent)                                          \
    { }

// The last macro argument is pasted into the constructor's initialiser, so its `value` is the
// constructor's parameter, and renaming that parameter in the macro breaks every use below. The
// commas inside BindFront(...) don't split the macro argument, since parentheses enclose them.
// BindFront fixes the leading arguments: for the primaries the value comes first and the colour
// index second, while the gamut and white point edits bind the value alone. The remaining
// arguments are supplied when the edit is called.
CORVANE_DEFINE_INPUT_TARGET_COMMAND(SetInputColourSpaceTargetsTypeCommand, Spectrel::RgbTargets, inputTargetsTypeText,
                                    BindFront(setTargetGamut, value))
CORVANE_DEFINE_INPUT_TARGET_COMMAND(SetInputColourSpaceRedTargetTypeCommand, Spectrel::RgbTargets, inputRedTypeText,
                                    BindFront(setTargetPrimaryMode, value, ColourSpaceCommands::Red))
CORVANE_DEFINE_INPUT_TARGET_COMMAND(SetInputColourSpaceRedTargetXCommand, double, inputRedXText,
                                    BindFront(setTargetPrimaryX, value, ColourSpaceCommands::Red))
CORVANE_DEFINE_INPUT_TARGET_COMMAND(SetInputColourSpaceRedTargetYCommand, double, inputRedYText,
                                    BindFront(setTargetPrimaryY, value, ColourSpaceCommands::Red))
CORVANE_DEFINE_INPUT_TARGET_COMMAND(SetInputColourSpaceRedTargetCommand, const QPointF &, inputRedText,
                                    BindFront(setTargetPrimary, value, ColourSpaceCommands::Red))
CORVANE_DEFINE_INPUT_TARGET_COMMAND(SetInputColourSpaceGreenTargetTypeCommand, Spectrel::RgbTargets, inputGreenTypeText,
                                    BindFront(setTargetPrimaryMode, value, ColourSpaceCommands::Green))
CORVANE_DEFINE_INPUT_TARGET_COMMAND(SetInputColourSpaceGreenTargetXCommand, double, inputGreenXText,
                                    BindFront(setTargetPrimaryX, value, ColourSpaceCommands::Green))
CORVANE_DEFINE_INPUT_TARGET_COMMAND(SetInputColourSpaceGreenTargetYCommand, double, inputGreenYText,
                                    BindFront(setTargetPrimaryY, value, ColourSpaceCommands::Green))
CORVANE_DEFINE_INPUT_TARGET_COMMAND(SetInputColourSpaceGreenTargetCommand, const QPointF &, inputGreenText,
                                    BindFront(setTargetPrimary, value, ColourSpaceCommands::Green))
CORVANE_DEFINE_INPUT_TARGET_COMMAND(SetInputColourSpaceBlueTargetTypeCommand, Spectrel::RgbTargets, inputBlueTypeText,
                                    BindFront(setTargetPrimaryMode, value, ColourSpaceCommands::Blue))
CORVANE_DEFINE_INPUT_TARGET_COMMAND(SetInputColourSpaceBlueTargetXCommand, double, inputBlueXText,
                                    BindFront(setTargetPrimaryX, value, ColourSpaceCommands::Blue))
CORVANE_DEFINE_INPUT_TARGET_COMMAND(SetInputColourSpaceBlueTargetYCommand, double, inputBlueYText,
                                    BindFront(setTargetPrimaryY, value, ColourSpaceCommands::Blue))
CORVANE_DEFINE_INPUT_TARGET_COMMAND(SetInputColourSpaceBlueTargetCommand, const QPointF &, inputBlueText,
                                    BindFront(setTargetPrimary, value, ColourSpaceCommands::Blue))
CORVANE_DEFINE_INPUT_TARGET_COMMAND(SetInputColourSpaceWhiteTargetTypeCommand, Spectrel::WhiteTargets,
                                    inputWhiteTypeText, BindFront(setTargetWhitePointMode, value))
CORVANE_DEFINE_INPUT_TARGET_COMMAND(SetInputColourSpaceWhiteTargetXCommand, double, inputWhiteXText,
                                    BindFront(setTargetWhiteX, value))
CORVANE_DEFINE_INPUT_TARGET_COMMAND(SetInputColourSpaceWhiteTargetYCommand, double, inputWhiteYText,
                                    BindFront(setTargetWhiteY, value))
CORVANE_DEFINE_INPUT_TARGET_COMMAND(SetInputColourSpaceWhiteTargetCommand, const QPointF &, inputWhiteText,
                                    BindFront(setTargetWhitePoint, value))
CORVANE_DEFINE_INPUT_TARGET_COMMAND(SetInputColourSpaceWhiteTemperatureCommand, unsigned short,
                                    inputWhiteTemperatureText, BindFront(setTargetWhiteTemperature, value))

#undef CORVANE_DEFINE_INPUT_TARGET_COMMAND

SetInputOverridesTargetsCommand::SetInputOverridesTargetsCommand(const VideoInputKeys &inputs, bool overridesTargets,
                                                                 QUndoCommand *parent)
    : ExchangeCommand(translatedUndoText<inputOverrideText>, parent)
{
    // Declared ahead of the pointer and at function level so that it stays in scope while spectrel
    // is read in the loop below.
    Archive::ConstObjectPtr holder;
    const SpectrelPreset *spectrel = ColourSpaceCommands::committedSpectrelPreset(holder);
    if (!spectrel)
        return;
    // Only HDMI sources signal a colour space; an input without an entry is left to the default.
    for (const VideoInputKey &input : inputs) {
        if (input.kind != VideoInputKey::Hdmi)
            continue;
        const Spectrel::InputTargets *entry = spectrel->findInput(input);
        // An entry that already has the requested flag is left out: asked for true, an input
        // storing false is recorded as On and one storing true is not recorded. The end hint is
        // cheap when the inputs arrive in key order, and an input listed twice still gives one
        // record.
        if (entry && entry->overridesTargets != overridesTargets)
            m_flags.emplace_hint(m_flags.end(), input, overridesTargets ? On : Off);
    }
}

// Swaps each recorded flag with the stored one, so a second run puts back what the first replaced.
// For example, a record of On against a stored false writes true and leaves Off in the table; the
// next run finds true, writes false and leaves On again.
void SetInputOverridesTargetsCommand::exchange()
{
    Archive::ObjectPtr holder;
    SpectrelPreset *spectrel = ColourSpaceCommands::editedSpectrelPreset(holder);
    // Returning here leaves the table untouched, so the recorded flags still describe the change
    // that was not made.
    if (!spectrel)
        return;
    for (auto &[input, flag] : m_flags) {
        const Spectrel::InputTargets *current = spectrel->findInput(input);
        // The old state has to be read before setInput, which writes the entry of this same input.
        const int before = current ? (current->overridesTargets ? On : Off) : NoEntry;
        // Starts from the whole stored entry, because setInput takes a complete one: the targets
        // of the input are carried over and only the flag differs.
        Spectrel::InputTargets entry = current ? *current : Spectrel::defaultInputTargets();
        entry.overridesTargets = flag == On;
        spectrel->setInput(input, entry);
        // The binding is a reference, so this writes into m_flags itself; with a copy, the next
        // run would apply the same flag again.
        flag = before;
    }
}

// Records the full default entry for the inputs to be reset. Unlike the override switch, it takes
// inputs of any kind, not just HDMI.
ResetInputColourSpaceToDefaultsCommand::ResetInputColourSpaceToDefaultsCommand(const VideoInputKeys &inputs,
                                                                               QUndoCommand *parent)
    : ExchangeCommand(translatedUndoText<inputResetText>, parent)
{
    Archive::ConstObjectPtr holder;
    const SpectrelPreset *spectrel = ColourSpaceCommands::committedSpectrelPreset(holder);
    if (!spectrel)
        return;
    const Spectrel::InputTargets &defaults = Spectrel::defaultInputTargets();
    for (const VideoInputKey &input : inputs) {
        const Spectrel::InputTargets *entry = spectrel->findInput(input);
        // The null test comes first, as it guards the dereference. An input with no entry is
        // recorded too, and only one whose entry already equals the defaults is passed over, so
        // resetting inputs that all hold default entries yields an empty table.
        if (!entry || *entry != defaults)
            m_entries.emplace_hint(m_entries.end(), input, defaults);
    }
}

// Leaves the work on the whole table to exchangeColourSpaceEntries. When there is no preset to
// edit, m_entries keeps its contents.
void ResetInputColourSpaceToDefaultsCommand::exchange()
{
    Archive::ObjectPtr holder;
    if (SpectrelPreset *spectrel = ColourSpaceCommands::editedSpectrelPreset(holder))
        exchangeColourSpaceEntries<InputTargetMap>(*spectrel, m_entries);
}
