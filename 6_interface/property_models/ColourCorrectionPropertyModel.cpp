/*
 * Maps the correction's property ids onto the record the preset editor holds, and back. positionOf
 * turns an id into a list, an entry and a component, and componentOf reads that place from a
 * record. An edit goes to the editor only; m_correction changes when the editor's change notice
 * runs refreshFromEditor, which compares the old and new records and announces the ids that
 * differ. Following starts with reload and ends with detach. The enable switch goes round the
 * editor and runs a command of its own.
 */
#include "property_models/ColourCorrectionPropertyModel.h"

#include "property_models/ColourStageActions.h"
#include "property_models/PropertyValues.h"

#include "appengine/tools/PresetEditor.h"
#include "commands/ColourReplaceCommands.h"
#include "vortan_widgets/ToggleControlAction.h"

#include <QAction>

#include <optional>

namespace {

// The part of the editor's change flags that names the colour correction.
constexpr PresetEditor::ChangeFlags CorrectionChanged = 0x20;
constexpr int ComponentsPerEntry = 3;

// Which entry and component a property names: the row or colour index, and 0, 1, 2 for red,
// green, blue or hue, saturation, brightness.
struct EntryPosition
{
    // True selects the record's rgbOffsets list, false its colours list.
    bool offset = false;
    int index = 0;
    int component = 0;
};

// Ids outside 4 to 45 give nullopt, which value and setValue take as the sign to ask the stacking
// base. Property 8 is 4 past WhiteRedOffset, so it is row 1, component 1: black green. Property 17
// is 7 past FirstColourProperty, so it is colour 2, component 1: its saturation.
std::optional<EntryPosition> positionOf(int property)
{
    using Model = ColourCorrectionPropertyModel;
    if (property < Model::WhiteRedOffset || property > Model::LastProperty)
        return std::nullopt;
    if (property < Model::FirstColourProperty) {
        const int offset = property - Model::WhiteRedOffset;
        return EntryPosition{true, offset / ComponentsPerEntry, offset % ComponentsPerEntry};
    }
    const int offset = property - Model::FirstColourProperty;
    return EntryPosition{false, offset / ComponentsPerEntry, offset % ComponentsPerEntry};
}

// The component of the entry, empty when the record's list has no such entry.
std::optional<qint16> componentOf(const ColourCorrection &correction, const EntryPosition &position)
{
    if (position.offset) {
        if (size_t(position.index) >= correction.rgbOffsets.size())
            return std::nullopt;
        const ColourCorrection::RgbOffsets &row = correction.rgbOffsets[size_t(position.index)];
        // The array order has to match the component numbers of positionOf; the remainder of a
        // division by 3 keeps the subscript within 0 to 2.
        const qint16 components[] = {row.red, row.green, row.blue};
        return components[position.component];
    }
    if (size_t(position.index) >= correction.colours.size())
        return std::nullopt;
    const ColourCorrection::ColourData &entry = correction.colours[size_t(position.index)];
    const qint16 components[] = {entry.hue, entry.saturation, entry.brightness};
    return components[position.component];
}

} // namespace

ColourCorrectionPropertyModel::ColourCorrectionPropertyModel(PresetEditor *editor, QObject *parent)
    : ColourStageModel(StackGroup::ColourCorrection, parent),
      m_editor(editor),
      m_enableAction(ColourStageActions::createEnableSwitch(QStringLiteral("colourCorrectToggle"), this)),
      m_resetAction(ColourStageActions::createIconAction(this))
{
    connect(m_enableAction, &QAction::toggled, this, &ColourCorrectionPropertyModel::setEnabled);
    connect(m_resetAction, &QAction::triggered, this, &ColourCorrectionPropertyModel::resetToDefaults);
    retranslate();
}

ColourCorrectionPropertyModel::~ColourCorrectionPropertyModel() = default;

QString ColourCorrectionPropertyModel::title() const
{
    return tr("14-Way Colour Correct");
}

QVariant ColourCorrectionPropertyModel::value(int property) const
{
    const std::optional<EntryPosition> position = positionOf(property);
    if (!position)
        return StackingPropertyModel::value(property);
    // A missing entry gives an empty QVariant, so it can be told apart from a stored 0.
    const std::optional<qint16> component = componentOf(m_correction, *position);
    return component ? QVariant(int(*component)) : QVariant();
}

bool ColourCorrectionPropertyModel::setValue(int property, const QVariant &value)
{
    const std::optional<EntryPosition> position = positionOf(property);
    if (!position)
        return StackingPropertyModel::setValue(property, value);
    // Holds the number only once readNumber has succeeded. A value of -5 arrives here as
    // 4294967291 and becomes -5 again through the casts.
    quint32 bits = 0;
    if (!m_editor || !componentOf(m_correction, *position) || !PropertyValues::readNumber(value, -32768, 32767, bits))
        return false;
    // readNumber hands the number over in 32 bits; the casts take the signed 16-bit value back.
    const auto number = qint16(qint32(bits));
    using Setter = void (PresetEditor::*)(int, qint16);
    // Both tables are indexed by the component number, so their order follows componentOf. They
    // also need the same length, since the conditional below picks between two arrays of one type.
    static constexpr Setter offsetSetters[] = {&PresetEditor::setRgbOffsetRed, &PresetEditor::setRgbOffsetGreen,
                                               &PresetEditor::setRgbOffsetBlue};
    static constexpr Setter colourSetters[] = {&PresetEditor::setColourCorrectionHue,
                                               &PresetEditor::setColourCorrectionSaturation,
                                               &PresetEditor::setColourCorrectionValue};
    const Setter setter = (position->offset ? offsetSetters : colourSetters)[position->component];
    (m_editor->*setter)(position->index, number);
    // True means the editor was given the number; m_correction still holds the old one until
    // refreshFromEditor runs.
    return true;
}

QAction *ColourCorrectionPropertyModel::action(int number)
{
    switch (number) {
    case EnableAction:
        return m_enableAction;
    case ResetAction:
        return m_resetAction;
    default:
        return nullptr;
    }
}

void ColourCorrectionPropertyModel::retranslate()
{
    ColourStageActions::setTexts(m_enableAction, tr("Enable"), tr("Enable Colour Correct"));
    const QString resetTip = tr("Reset the colour correct settings to defaults");
    ColourStageActions::setTexts(m_resetAction, tr("Reset To Defaults"), resetTip, resetTip);
}

void ColourCorrectionPropertyModel::reload()
{
    StackingPropertyModel::reload();
    ColourStage::followEditor(m_editor, this, CorrectionChanged, [this] { refreshFromEditor(); });
}

void ColourCorrectionPropertyModel::detach()
{
    ColourStage::stopFollowing(m_editor, this);
}

bool ColourCorrectionPropertyModel::setEnabled(bool enabled)
{
    return ColourStage::execute(std::make_unique<SetColourCorrectionEnabledCommand>(enabled));
}

void ColourCorrectionPropertyModel::resetToDefaults()
{
    if (m_editor)
        m_editor->resetColourCorrection();
}

void ColourCorrectionPropertyModel::refreshFromEditor()
{
    // The old copy is kept for the comparison, and the new record is in place before the first
    // signal, so a listener that calls value at once reads the new number.
    const ColourCorrection old = m_correction;
    m_correction = m_editor->colourCorrection();
    // The offsets (4 to 9), then the colours (10 to 45), each component in its order.
    for (int property = WhiteRedOffset; property <= LastProperty; ++property) {
        // Each id of the loop lies within 4 to 45, so positionOf has a result and the dereference
        // holds.
        const EntryPosition position = *positionOf(property);
        // Compares optionals, so an entry that appears or disappears counts as a change too: when
        // the list grows from 11 to 12 colours, ids 43 to 45 are announced even if their
        // components are 0.
        if (componentOf(old, position) != componentOf(m_correction, position))
            emitValueChanged(property);
    }
    // The enabled flag has no property id here; the switch alone shows it.
    ColourStageActions::setChecked(m_enableAction, m_correction.enabled);
}
