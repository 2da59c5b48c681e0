/*
 * Presents the colour targets of a selection as properties and turns edits of them into commands.
 * Incoming targets are merged into a ColourTargetsSummary, which setTargets stores and compares
 * with the previous one to announce what changed; value and flags then read the stored summary. In
 * the other direction, setValue parses the input into an Edit, asks commandFor for a command and
 * executes it, without touching the summary itself. The arithmetic on property numbers relies on
 * each primary's mode, x and y being consecutive, with red, green and blue following one another.
 */
#include "property_models/ColourTargetsPropertyModel.h"

#include "property_models/PropertyValues.h"

#include "commands/CommandExecutor.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using Spectrel::RgbTargets;
using Spectrel::WhiteTargets;

constexpr int PrimaryCount = 3;

// The property of a primary's mode; x and y follow it.
constexpr int modeProperty(int colour)
{
    return ColourTargetsPropertyModel::RedTargetType + 3 * colour;
}

// A summary that is not single has no one value to show and reads as an invalid QVariant.
template<class T> QVariant summaryValue(const SelectionSummary<T> &summary)
{
    return summary.isSingle() ? QVariant::fromValue(summary.value()) : QVariant();
}

} // namespace

// Each field is merged on its own, so a selection can agree on red's x while its y values differ.
// Call it once for each selected object's targets.
void ColourTargetsSummary::merge(const Spectrel::Targets &targets)
{
    gamut.merge(targets.gamut);
    for (int colour = 0; colour < PrimaryCount; ++colour) {
        const auto targetColour = Spectrel::TargetColour(colour);
        primaryMode[colour].merge(targets.primaryMode(targetColour));
        primaryX[colour].merge(targets.primary(targetColour).x());
        primaryY[colour].merge(targets.primary(targetColour).y());
    }
    whiteMode.merge(targets.whiteMode);
    whiteX.merge(targets.white.x());
    whiteY.merge(targets.white.y());
    temperature.merge(targets.temperature);
}

ColourTargetsPropertyModel::ColourTargetsPropertyModel(StackGroup group, QObject *parent)
    : StackingPropertyModel(group, parent), m_resetAction(new QAction(this))
{
    registerTypes();
    m_resetAction->setIcon(iconFromFiles({QStringLiteral(":/icons/reset_to_defaults_16x16.png")}));
    // The action stays disabled until updateResetAction finds targets to reset.
    m_resetAction->setEnabled(false);
    connect(m_resetAction, &QAction::triggered, this, [this] { resetToDefaults(); });
    // Called within a constructor, this runs the version of this class and never a subclass's
    // override. It needs the reset action to exist already.
    retranslate();
}

ColourTargetsPropertyModel::ColourTargetsPropertyModel(QObject *parent)
    : ColourTargetsPropertyModel(StackGroup(255), parent)
{ }

ColourTargetsPropertyModel::~ColourTargetsPropertyModel() = default;

// Without an override that builds a command, setValue answers false for every property from
// TargetsType to ExtraProperty.
std::unique_ptr<ArchiveCommand> ColourTargetsPropertyModel::commandFor(const Edit &) const
{
    return nullptr;
}

void ColourTargetsPropertyModel::registerTypes()
{
    // The static initialiser registers the types on the first call only, however many models are
    // created.
    static const bool registered = [] {
        qRegisterMetaType<Spectrel::RgbTargets>("Spectrel::RgbTargets");
        qRegisterMetaType<Spectrel::WhiteTargets>("Spectrel::WhiteTargets");
        return true;
    }();
    Q_UNUSED(registered);
}

QVariant ColourTargetsPropertyModel::value(int property) const
{
    if (property == TargetsType)
        return summaryValue(m_targets.gamut);
    if (property >= RedTargetType && property <= BlueTargetY) {
        // The quotient picks the colour and the remainder the field: an offset of 4 from
        // RedTargetType gives colour 1 and remainder 1, which is green's x.
        const int colour = (property - RedTargetType) / 3;
        switch ((property - RedTargetType) % 3) {
        case 0:
            return summaryValue(m_targets.primaryMode[colour]);
        case 1:
            return summaryValue(m_targets.primaryX[colour]);
        default:
            return summaryValue(m_targets.primaryY[colour]);
        }
    }
    switch (property) {
    case WhiteTargetType:
        return summaryValue(m_targets.whiteMode);
    case WhiteTargetX:
        return summaryValue(m_targets.whiteX);
    case WhiteTargetY:
        return summaryValue(m_targets.whiteY);
    case WhiteTemperature:
        return m_targets.temperature.isSingle() ? QVariant::fromValue<ushort>(m_targets.temperature.value())
                                                : QVariant();
    default:
        return StackingPropertyModel::value(property);
    }
}

bool ColourTargetsPropertyModel::readEdit(int property, const QVariant &value, Edit &edit) const
{
    edit.property = property;
    quint32 number = 0;
    if (property == TargetsType || property == RedTargetType || property == GreenTargetType ||
        property == BlueTargetType)
        return PropertyValues::readEnum(value, quint32(RgbTargets::AcesAp1), edit.rgb);
    if (property == WhiteTargetType)
        return PropertyValues::readEnum(value, quint32(WhiteTargets::Aces), edit.white);
    // This range also spans the mode properties, so it must be tested after them; otherwise a mode
    // would be read as a coordinate.
    if (property > TargetsType && property < WhiteTemperature)
        return PropertyValues::readDouble(value, edit.coordinate);
    if (property == WhiteTemperature) {
        // The limits are those of quint16, so the cast below loses nothing.
        if (!PropertyValues::readNumber(value, 0, 0xFFFF, number))
            return false;
        edit.temperature = quint16(number);
        return true;
    }
    if (property == ExtraProperty)
        return readExtra(value, edit);
    return false;
}

bool ColourTargetsPropertyModel::setValue(int property, const QVariant &value)
{
    if (property < TargetsType || property > ExtraProperty)
        return StackingPropertyModel::setValue(property, value);
    Edit edit;
    if (!readEdit(property, value, edit))
        return false;
    std::unique_ptr<ArchiveCommand> command = commandFor(edit);
    return command && executeCommand(command);
}

// Starts from what the selection allows and narrows it by gamut and white mode. With a gamut of
// MatchInput and a white mode of ColourTemperature, the white x and y are hidden while the
// temperature is visible but not enabled. With another single gamut the temperature is enabled
// too.
AbstractPropertyModel::Flags ColourTargetsPropertyModel::flags(int property) const
{
    const Flags base = hasTargets() ? Flags(Visible | Enabled) : Flags(Visible);
    // The gamut choice returns before the input rule applies; otherwise choosing MatchInput would
    // disable the very property needed to leave it.
    if (property <= TargetsType || property >= ExtraProperty)
        return base;
    const auto &gamut = m_targets.gamut;
    // A mixed gamut counts as following the input, so the targets below it cannot be edited until
    // one gamut is chosen for all.
    const bool followsInput = !gamut.isSingle() || gamut.value() == RgbTargets::MatchInput;
    Flags flags = followsInput ? Flags(Visible) : base;
    const bool temperatureMode =
        m_targets.whiteMode.isSingle() && m_targets.whiteMode.value() == WhiteTargets::ColourTemperature;
    if ((property == WhiteTargetX || property == WhiteTargetY) && temperatureMode)
        flags &= ~Flags(Visible);
    if (property == WhiteTemperature && !(hasTargets() && temperatureMode))
        flags &= ~Flags(Visible);
    return flags;
}

QAction *ColourTargetsPropertyModel::action(int property)
{
    return property == 0 ? m_resetAction : nullptr;
}

void ColourTargetsPropertyModel::retranslate()
{
    m_resetAction->setText(tr("Reset To Defaults"));
}

void ColourTargetsPropertyModel::reload()
{
    // The base reloads first because the reset action's state depends on the targets and the stack
    // state. The handlers below keep the same order.
    StackingPropertyModel::reload();
    updateResetAction();
}

void ColourTargetsPropertyModel::handleSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    onSelectionChanged(deselected, selected);
    updateResetAction();
}

void ColourTargetsPropertyModel::onStackingPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    StackingPropertyModel::onStackingPropertiesChanged(change);
    updateResetAction();
}

void ColourTargetsPropertyModel::onStackingMemberStateChanged(const Archive::ObjectChangeSignal &change)
{
    StackingPropertyModel::onStackingMemberStateChanged(change);
    updateResetAction();
}

void ColourTargetsPropertyModel::updateResetAction()
{
    m_resetAction->setEnabled(hasTargets() && !isStackFollower());
}

// If red's mode and x both change, the mode, x and y values are queued, then the flags of x and y;
// the later request for x's value is dropped as a duplicate.
void ColourTargetsPropertyModel::setTargets(const ColourTargetsSummary &summary)
{
    // The whole summary is stored first, so that every announced value and flag reads the new
    // state; each signal goes out once, in the order of the fields.
    const ColourTargetsSummary old = m_targets;
    m_targets = summary;
    std::vector<std::pair<bool, int>> announced;
    auto announce = [&announced](bool isFlag, int property) {
        const std::pair<bool, int> entry(isFlag, property);
        // A linear search in a vector keeps the order of first announcement, which a sorted set
        // would lose.
        if (std::find(announced.begin(), announced.end(), entry) == announced.end())
            announced.push_back(entry);
    };
    // The flags of the targets depend on whether the gamut follows the input, so a new gamut
    // announces the whole range, values and flags.
    if (summary.gamut != old.gamut) {
        for (int property = TargetsType; property <= WhiteTemperature; ++property) {
            announce(false, property);
            announce(true, property);
        }
    }
    for (int colour = 0; colour < PrimaryCount; ++colour) {
        const int mode = modeProperty(colour);
        if (summary.primaryMode[colour] != old.primaryMode[colour]) {
            for (int property = mode; property <= mode + 2; ++property)
                announce(false, property);
            announce(true, mode + 1);
            announce(true, mode + 2);
        }
        if (summary.primaryX[colour] != old.primaryX[colour])
            announce(false, mode + 1);
        if (summary.primaryY[colour] != old.primaryY[colour])
            announce(false, mode + 2);
    }
    if (summary.whiteMode != old.whiteMode) {
        for (int property = WhiteTargetType; property <= WhiteTargetY; ++property)
            announce(false, property);
        // The white mode decides whether x and y or the temperature is shown, so the flags of all
        // three are announced. The temperature's value is announced only when it differs itself.
        for (int property = WhiteTargetX; property <= WhiteTemperature; ++property)
            announce(true, property);
    }
    if (summary.whiteX != old.whiteX)
        announce(false, WhiteTargetX);
    if (summary.whiteY != old.whiteY)
        announce(false, WhiteTargetY);
    if (summary.temperature != old.temperature)
        announce(false, WhiteTemperature);
    // The list is local, so a listener that calls setTargets again does not disturb this loop.
    for (const auto &[isFlag, property] : announced) {
        if (isFlag)
            emitFlagsChanged(property);
        else
            emitValueChanged(property);
    }
}
