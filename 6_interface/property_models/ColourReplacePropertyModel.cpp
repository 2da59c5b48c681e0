/*
 * Presents the colour replace settings of the preset editor as numbered properties and as actions.
 * Reads come from the cached copy m_replace, while edits are checked in setValue and handed to the
 * editor without touching that copy. refreshFromEditor then fetches the editor's settings,
 * announces the properties that differ and updates the enable switch. Following the editor starts
 * in reload and ends in detach. Switching the stage on or off takes another path, a command run
 * through ColourStage::execute.
 */
#include "property_models/ColourReplacePropertyModel.h"

#include "property_models/ColourStageActions.h"
#include "property_models/PropertyValues.h"

#include "appengine/tools/PresetEditor.h"
#include "appengine/tools/VideoFrameEyeDropper.h"
#include "commands/ColourReplaceCommands.h"
#include "vortan_widgets/ToggleControlAction.h"

#include <QAction>

namespace {

// The part of the editor's change flags that names colour replace.
constexpr PresetEditor::ChangeFlags ReplaceChanged = 0x10;

// The ranges the properties panel offers, in tenths of a percent.
struct ReplaceRange
{
    qlonglong lowest;
    qlonglong highest;
};
// Shared by the colour and the brightness tolerance: 100 to 1000 stands for 10 % to 100 %.
constexpr ReplaceRange ToleranceRange{100, 1000};
constexpr ReplaceRange SoftnessRange{60, 1000};
constexpr ReplaceRange StrengthRange{0, 1000};
// Not a percentage but a choice between method 0 and method 1, put through the same range check as
// the others.
constexpr ReplaceRange MethodRange{0, 1};

bool readColour(const QVariant &value, QColor &colour)
{
    // Being convertible is not enough: a string converts to QColor by type, yet text that names no
    // colour gives an invalid one. The final isValid test rejects that case. The output may
    // already be overwritten when the answer is false, so callers must look at the result first.
    if (!value.canConvert<QColor>())
        return false;
    colour = value.value<QColor>();
    return colour.isValid();
}

// A field of the settings as its property shows it; invalid for another id.
QVariant fieldValue(const ColourReplace &replace, int property)
{
    // Both value and refreshFromEditor read fields through this switch, so a change is judged on
    // exactly what the property shows. A new property needs a case here, or it reads as invalid
    // and its changes are never announced.
    switch (property) {
    case ColourReplacePropertyModel::ReplaceColourTolerance:
        return int(replace.colourTolerance);
    case ColourReplacePropertyModel::ReplaceBrightnessTolerance:
        return int(replace.brightnessTolerance);
    case ColourReplacePropertyModel::ReplaceSoftness:
        return int(replace.softness);
    case ColourReplacePropertyModel::ReplaceStrength:
        return int(replace.strength);
    case ColourReplacePropertyModel::ReplaceSourceColour:
        return replace.source;
    case ColourReplacePropertyModel::ReplaceTargetColour:
        return replace.target;
    case ColourReplacePropertyModel::ReplaceApplyToHue:
        return replace.applyToHue;
    case ColourReplacePropertyModel::ReplaceApplyToSaturation:
        return replace.applyToSaturation;
    case ColourReplacePropertyModel::ReplaceApplyToBrightness:
        return replace.applyToBrightness;
    case ColourReplacePropertyModel::ReplaceViewMatte:
        return replace.viewMatte;
    case ColourReplacePropertyModel::ReplaceMethod:
        return int(replace.method);
    default:
        return QVariant();
    }
}

} // namespace

ColourReplacePropertyModel::ColourReplacePropertyModel(PresetEditor *editor, QObject *parent)
    : ColourStageModel(StackGroup::ColourReplace, parent),
      m_editor(editor),
      m_enableAction(ColourStageActions::createEnableSwitch(QStringLiteral("colourReplaceToggle"), this)),
      m_resetAction(ColourStageActions::createIconAction(this)),
      m_copySourceToTargetAction(
          ColourStageActions::createIconAction(this, QStringLiteral(":/icons/arrow_right_16x16.png"))),
      m_copyTargetToSourceAction(
          ColourStageActions::createIconAction(this, QStringLiteral(":/icons/arrow_left_16x16.png")))
{
    connect(m_enableAction, &QAction::toggled, this, &ColourReplacePropertyModel::setEnabled);
    connect(m_resetAction, &QAction::triggered, this, &ColourReplacePropertyModel::resetToDefaults);
    connect(m_copySourceToTargetAction, &QAction::triggered, this, &ColourReplacePropertyModel::copySourceToTarget);
    connect(m_copyTargetToSourceAction, &QAction::triggered, this, &ColourReplacePropertyModel::copyTargetToSource);
    // Comes last because it sets texts on all four actions, which must exist by then.
    retranslate();
}

ColourReplacePropertyModel::~ColourReplacePropertyModel() = default;

QString ColourReplacePropertyModel::title() const
{
    return tr("Colour Replace");
}

QVariant ColourReplacePropertyModel::value(int property) const
{
    // The replace properties form one unbroken run of ids from ReplaceColourTolerance to
    // ReplaceMethod; ids on either side belong to the stacking base. setValue and the loop in
    // refreshFromEditor rely on the same bounds.
    if (property < ReplaceColourTolerance || property > ReplaceMethod)
        return StackingPropertyModel::value(property);
    return fieldValue(m_replace, property);
}

bool ColourReplacePropertyModel::setValue(int property, const QVariant &value)
{
    if (property < ReplaceColourTolerance || property > ReplaceMethod)
        return StackingPropertyModel::setValue(property, value);
    // True from this method means that the editor was given the value, not that m_replace has
    // changed. A read straight afterwards can still return the old value until refreshFromEditor
    // has run.
    if (!m_editor)
        return false;
    PresetEditor &editor = *m_editor;
    quint32 number = 0;
    bool flag = false;
    QColor colour;
    // Checks the value against a range and leaves the result in number. Each range ends at 1000 or
    // lower, so the later casts to qint16 lose nothing.
    auto numberIn = [&](const ReplaceRange &range) {
        return PropertyValues::readNumber(value, range.lowest, range.highest, number);
    };
    switch (property) {
    case ReplaceColourTolerance:
        if (!numberIn(ToleranceRange))
            return false;
        editor.setColourReplaceColourTolerance(qint16(number));
        return true;
    case ReplaceBrightnessTolerance:
        if (!numberIn(ToleranceRange))
            return false;
        editor.setColourReplaceBrightnessTolerance(qint16(number));
        return true;
    case ReplaceSoftness:
        if (!numberIn(SoftnessRange))
            return false;
        editor.setColourReplaceSoftness(qint16(number));
        return true;
    case ReplaceStrength:
        if (!numberIn(StrengthRange))
            return false;
        editor.setColourReplaceStrength(qint16(number));
        return true;
    case ReplaceMethod:
        if (!numberIn(MethodRange))
            return false;
        editor.setColourReplaceMode(qint16(number));
        return true;
    case ReplaceSourceColour:
    case ReplaceTargetColour:
        // The colour is checked before either setter is chosen, so an unusable value leaves both
        // source and target as they were.
        if (!readColour(value, colour))
            return false;
        if (property == ReplaceSourceColour)
            editor.setColourReplaceSource(colour);
        else
            editor.setColourReplaceTarget(colour);
        return true;
    default:
        break;
    }
    // Only the four on/off properties get this far, since every other id in the run has returned
    // from the switch above.
    if (!PropertyValues::readBool(value, flag))
        return false;
    using Setter = void (PresetEditor::*)(bool);
    // Indexed by the distance from ReplaceApplyToHue, so the hue, saturation, brightness and view
    // matte ids must stay consecutive and in this order. The id two above ReplaceApplyToHue, for
    // example, picks setColourReplaceBrightnessEnabled. Another id added among them without a case
    // in the switch would call the wrong setter or read past the table.
    static constexpr Setter switches[] = {
        &PresetEditor::setColourReplaceHueEnabled, &PresetEditor::setColourReplaceSaturationEnabled,
        &PresetEditor::setColourReplaceBrightnessEnabled, &PresetEditor::setColourReplaceViewMatte};
    (editor.*switches[property - ReplaceApplyToHue])(flag);
    return true;
}

QAction *ColourReplacePropertyModel::action(int number)
{
    switch (number) {
    case EnableAction:
        return m_enableAction;
    case ResetAction:
        return m_resetAction;
    case PickSourceAction:
        // The two pick actions come from the eye dropper and are not members of this model, so
        // retranslate leaves their texts alone.
        return VideoFrameEyeDropper::sourceAction();
    case PickTargetAction:
        return VideoFrameEyeDropper::targetAction();
    case CopySourceToTargetAction:
        return m_copySourceToTargetAction;
    case CopyTargetToSourceAction:
        return m_copyTargetToSourceAction;
    default:
        return nullptr;
    }
}

void ColourReplacePropertyModel::retranslate()
{
    // tr looks a text up in the language installed at the time of the call, so the texts must be
    // set again after a language change.
    ColourStageActions::setTexts(m_enableAction, tr("Enable"), tr("Enable Colour Replace"));
    const QString resetTip = tr("Reset the colour replace settings to defaults");
    ColourStageActions::setTexts(m_resetAction, tr("Reset To Defaults"), resetTip, resetTip);
    const QString toTarget = tr("Copy the source colour to the target colour");
    ColourStageActions::setTexts(m_copySourceToTargetAction, toTarget, toTarget, toTarget);
    const QString toSource = tr("Copy the target colour to the source colour");
    ColourStageActions::setTexts(m_copyTargetToSourceAction, toSource, toSource, toSource);
}

void ColourReplacePropertyModel::reload()
{
    StackingPropertyModel::reload();
    // The callback captures this, so it must not run once the model is gone. ReplaceChanged limits
    // the reaction to the editor changes that concern colour replace.
    ColourStage::followEditor(m_editor, this, ReplaceChanged, [this] { refreshFromEditor(); });
}

void ColourReplacePropertyModel::detach()
{
    ColourStage::stopFollowing(m_editor, this);
}

void ColourReplacePropertyModel::refreshFromEditor()
{
    if (!m_editor)
        return;
    // The old settings are copied and the cache replaced before the first signal, so a receiver
    // that calls value during the loop already sees the complete new state. If only the softness
    // went from 100 to 200, just that one property is announced.
    const ColourReplace old = m_replace;
    m_replace = m_editor->colourSettings().replace;
    // Every property 4 to 14, in order, whose value differs (colours as QColor values).
    for (int property = ReplaceColourTolerance; property <= ReplaceMethod; ++property) {
        if (fieldValue(old, property) != fieldValue(m_replace, property))
            emitValueChanged(property);
    }
    // The enabled state has no property id in the run, so the loop cannot report it and the switch
    // is set separately.
    ColourStageActions::setChecked(m_enableAction, m_replace.enabled);
}

bool ColourReplacePropertyModel::setEnabled(bool enabled)
{
    // m_replace.enabled is not touched here; it follows when refreshFromEditor next reads the
    // settings. The answer is whatever execute returns.
    return ColourStage::execute(std::make_unique<SetColourReplaceEnabledCommand>(enabled));
}

void ColourReplacePropertyModel::resetToDefaults()
{
    if (m_editor)
        m_editor->resetColourReplace();
}

void ColourReplacePropertyModel::copySourceToTarget()
{
    // Takes the cached source colour through setValue, so the usual checks apply: without an
    // editor, or with an invalid source colour, the target stays unchanged. The result is dropped,
    // so such a refusal goes unreported.
    setValue(ReplaceTargetColour, value(ReplaceSourceColour));
}

void ColourReplacePropertyModel::copyTargetToSource()
{
    setValue(ReplaceSourceColour, value(ReplaceTargetColour));
}
