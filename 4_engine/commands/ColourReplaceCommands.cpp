/*
 * Changes one member of the colour replace or colour correction settings by swapping it with a
 * value held in the command, so the same swap serves redo and undo. The constructors at the end
 * bind each concrete command to an undo text, a member pointer and a choice about the block's
 * enabled flag; the template does the rest. A step first runs prepare against the committed
 * preset, then exchange against the preset being edited. After each exchange the command holds
 * what the preset held before it, so exchanges have to alternate strictly between redo and undo.
 */
#include "commands/ColourReplaceCommands.h"

#include "commands/ColourParameterCommands.h"

#include "zentavo_objects/ColourPreset.h"

#include <QCoreApplication>

#include <utility>

namespace {

// These arrays serve as template arguments of translatedUndoText, which needs objects with static
// storage and not plain string literals. QT_TRANSLATE_NOOP only marks the text for extraction and
// leaves it untranslated here.
constexpr char replaceSourceText[] = QT_TRANSLATE_NOOP("QObject", "Set Colour Replace Source Colour");
constexpr char replaceTargetText[] = QT_TRANSLATE_NOOP("QObject", "Set Colour Replace Target Colour");
constexpr char replaceColourToleranceText[] = QT_TRANSLATE_NOOP("QObject", "Set Colour Replace Colour Tolerance");
constexpr char replaceBrightnessToleranceText[] =
    QT_TRANSLATE_NOOP("QObject", "Set Colour Replace Brightness Tolerance");
constexpr char replaceSoftnessText[] = QT_TRANSLATE_NOOP("QObject", "Set Colour Replace Softness");
constexpr char replaceStrengthText[] = QT_TRANSLATE_NOOP("QObject", "Set Colour Replace Strength");
constexpr char replaceModeText[] = QT_TRANSLATE_NOOP("QObject", "Set Colour Replace Mode");
constexpr char replaceEnabledText[] = QT_TRANSLATE_NOOP("QObject", "Set Colour Replace Enabled");
constexpr char replaceHueText[] = QT_TRANSLATE_NOOP("QObject", "Set Colour Replace Hue Enabled");
constexpr char replaceSaturationText[] = QT_TRANSLATE_NOOP("QObject", "Set Colour Replace Saturation Enabled");
constexpr char replaceBrightnessText[] = QT_TRANSLATE_NOOP("QObject", "Set Colour Replace Brightness Enabled");
constexpr char replaceViewMatteText[] = QT_TRANSLATE_NOOP("QObject", "Set Colour Replace View Matte");
// Shared by the spectrum and the RGB offset commands, so both show the same undo text although
// they edit different lists.
constexpr char replaceCorrectionText[] = QT_TRANSLATE_NOOP("QObject", "Set Colour Correction");
constexpr char replaceCorrectionEnabledText[] = QT_TRANSLATE_NOOP("QObject", "Set Colour Correction Enabled");

// The unnamed pointer is never read, so callers pass null; its type alone picks the overload. This
// lets the template reach the right block of the preset from its Block parameter.
ColourReplace &blockOf(ColourPreset &preset, const ColourReplace *)
{
    return preset.replace;
}
ColourCorrection &blockOf(ColourPreset &preset, const ColourCorrection *)
{
    return preset.correction;
}
// The const pair serves prepare, which sees the committed preset and must not change it.
const ColourReplace &blockOf(const ColourPreset &preset, const ColourReplace *)
{
    return preset.replace;
}
const ColourCorrection &blockOf(const ColourPreset &preset, const ColourCorrection *)
{
    return preset.correction;
}

} // namespace

// The held enabled value starts as true when the block is to be switched on. With alsoEnable false
// it is never used.
template<class Block, class Value>
ColourBlockCommand<Block, Value>::ColourBlockCommand(const TextProvider &text, Member member, const Value &value,
                                                     bool alsoEnable)
    : ExchangeCommand(text), m_alsoEnable(alsoEnable), m_enabledValue(alsoEnable), m_value(value), m_member(member)
{ }

// The null check comes first, so the member is read only when a colour part exists. Negating ==
// means a value type needs no != of its own; for the lists, a different length already counts as a
// change.
template<class Block, class Value> bool ColourBlockCommand<Block, Value>::prepare()
{
    Archive::ConstObjectPtr holder;
    const ColourPreset *colour = ColourCommands::committedColourPreset(holder);
    // The enable switch plays no part: repeating the value is refused also while the block is off.
    return colour && !(blockOf(*colour, static_cast<const Block *>(nullptr)).*m_member == m_value);
}

template<class Block, class Value> void ColourBlockCommand<Block, Value>::exchange()
{
    Archive::ObjectPtr holder;
    ColourPreset *colour = ColourCommands::editedColourPreset(holder);
    // Without a colour part nothing is swapped, so the command keeps its value unchanged.
    if (!colour)
        return;
    Block &block = blockOf(*colour, static_cast<const Block *>(nullptr));
    // Lists exchange their storage; nothing is copied element by element.
    std::swap(block.*m_member, m_value);
    // The former flag is kept and not assumed to be off. If the block was off, redo stores true
    // and keeps false, and undo swaps them back; if it was already on, undo leaves it on.
    if (m_alsoEnable)
        std::swap(block.enabled, m_enabledValue);
}

// The merging base passes true for alsoEnable, so every command defined through this macro also
// switches its block on. In a merged run 10, 20, 30 the first command holds 10; undo puts 10 back
// and picks up 30 from the preset, which redo then restores.
#define CORVANE_DEFINE_MERGING_BLOCK_COMMAND(Name, ValueArg, Text, Member)                                             \
    Name::Name(ValueArg value, quint32 mergeKey)                                                                       \
        : MergingColourBlockCommand(translatedUndoText<Text>, Member, value, mergeKey)                                 \
    { }
// AlsoEnable has to be false when Member is the enabled flag itself. Otherwise switching off would
// fail: the first swap stores false, and the second would put true straight back.
#define CORVANE_DEFINE_BLOCK_COMMAND(Name, Value, Text, Member, AlsoEnable)                                            \
    Name::Name(Value value) : ColourBlockCommand(translatedUndoText<Text>, Member, value, AlsoEnable) { }

CORVANE_DEFINE_MERGING_BLOCK_COMMAND(SetColourReplaceSourceCommand, const QColor &, replaceSourceText,
                                     &ColourReplace::source)
CORVANE_DEFINE_MERGING_BLOCK_COMMAND(SetColourReplaceTargetCommand, const QColor &, replaceTargetText,
                                     &ColourReplace::target)
CORVANE_DEFINE_MERGING_BLOCK_COMMAND(SetColourReplaceColourToleranceCommand, qint16, replaceColourToleranceText,
                                     &ColourReplace::colourTolerance)
CORVANE_DEFINE_MERGING_BLOCK_COMMAND(SetColourReplaceBrightnessCommand, qint16, replaceBrightnessToleranceText,
                                     &ColourReplace::brightnessTolerance)
CORVANE_DEFINE_MERGING_BLOCK_COMMAND(SetColourReplaceSoftnessCommand, qint16, replaceSoftnessText,
                                     &ColourReplace::softness)
CORVANE_DEFINE_MERGING_BLOCK_COMMAND(SetColourReplaceStrengthCommand, qint16, replaceStrengthText,
                                     &ColourReplace::strength)
CORVANE_DEFINE_MERGING_BLOCK_COMMAND(SetColourCorrectionSpectrumCommand,
                                     const std::vector<ColourCorrection::ColourData> &, replaceCorrectionText,
                                     &ColourCorrection::colours)
CORVANE_DEFINE_MERGING_BLOCK_COMMAND(SetColourCorrectionRgbCommand, const std::vector<ColourCorrection::RgbOffsets> &,
                                     replaceCorrectionText, &ColourCorrection::rgbOffsets)
CORVANE_DEFINE_BLOCK_COMMAND(SetColourReplaceModeCommand, qint16, replaceModeText, &ColourReplace::method, true)
CORVANE_DEFINE_BLOCK_COMMAND(SetColourReplaceEnabledCommand, bool, replaceEnabledText, &ColourReplace::enabled, false)
CORVANE_DEFINE_BLOCK_COMMAND(SetColourReplaceEnableHueChangeCommand, bool, replaceHueText, &ColourReplace::applyToHue,
                             true)
CORVANE_DEFINE_BLOCK_COMMAND(SetColourReplaceEnableSaturationChangeCommand, bool, replaceSaturationText,
                             &ColourReplace::applyToSaturation, true)
CORVANE_DEFINE_BLOCK_COMMAND(SetColourReplaceEnableBrightnessChangeCommand, bool, replaceBrightnessText,
                             &ColourReplace::applyToBrightness, true)
CORVANE_DEFINE_BLOCK_COMMAND(SetColourReplaceViewMatteCommand, bool, replaceViewMatteText, &ColourReplace::viewMatte,
                             true)
CORVANE_DEFINE_BLOCK_COMMAND(SetColourCorrectionEnabledCommand, bool, replaceCorrectionEnabledText,
                             &ColourCorrection::enabled, false)

#undef CORVANE_DEFINE_MERGING_BLOCK_COMMAND
#undef CORVANE_DEFINE_BLOCK_COMMAND

template class ColourBlockCommand<ColourReplace, QColor>;
// The template members are defined in this source file, so other translation units rely on these
// instantiations. A command with a new pair of block and value type needs its own line here.
template class ColourBlockCommand<ColourReplace, qint16>;
// One instantiation serves all the switches of colour replace; the member pointer tells them
// apart.
template class ColourBlockCommand<ColourReplace, bool>;
template class ColourBlockCommand<ColourCorrection, std::vector<ColourCorrection::ColourData>>;
template class ColourBlockCommand<ColourCorrection, std::vector<ColourCorrection::RgbOffsets>>;
template class ColourBlockCommand<ColourCorrection, bool>;
