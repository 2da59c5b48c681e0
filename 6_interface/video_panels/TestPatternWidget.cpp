/*
 * Connects the test pattern controls to a property model: their signals become model writes, and
 * updatePropertyValue and updatePropertyFlags turn the model's values and flags into widget state.
 * Selecting a pattern writes only the selection, while activating one makes it the active pattern
 * or, if it already is, toggles the output. Custom colours come from a shared picker, whose handle
 * is kept so that a change of bit depth reaches it while it is open. Hiding the editor also ends
 * colour picking.
 */
#include "video_panels/TestPatternWidget.h"

#include "video_panels/SegmentNumbers.h"

#include "widgets/controls/ColourPickerShow.h"

#include "appengine/selection/PropertyId.h"
#include "appengine/state/StateMachine.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "zentavo_objects/HdrFormat.h"
#include "zentavo_objects/VideoModeState.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QColor>
#include <QPointer>
#include <QSignalBlocker>

namespace {

// The formats offered, in the order of their segments.
constexpr HdrFormat testPatternHdrFormats[] = {HdrFormat::FromInput, HdrFormat::Sdr, HdrFormat::Pq, HdrFormat::Hlg};

// The HDR format a segment or model value holds; Unknown for anything else.
HdrFormat testPatternHdrFormatOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<HdrFormat>())
        return value.value<HdrFormat>();
    bool ok = false;
    // A failed conversion returns 0, so ok is needed to keep such a value from passing as the
    // format numbered 0. Numbers above Hlg also become Unknown, which keeps the cast within the
    // known formats.
    const uint number = value.toUInt(&ok);
    return ok && number <= uint(HdrFormat::Hlg) ? HdrFormat(number) : HdrFormat::Unknown;
}

// A value that holds no valid colour becomes opaque black; 0xFFFF is full alpha at 16 bits per
// channel.
QRgba64 testPatternColourOf(const QVariant &value)
{
    const QColor colour = value.canConvert<QColor>() ? value.value<QColor>() : QColor();
    return colour.isValid() ? colour.rgba64() : QRgba64::fromRgba64(0, 0, 0, 0xFFFF);
}

} // namespace

TestPatternWidget::TestPatternWidget(const std::shared_ptr<PlatformConfiguration> &configuration, QWidget *parent)
    : TranslatableWidget(parent)
{
    dynamicTestPatternErrorDisplay->setProperty("label_style", 4);
    // Without a configuration no feature bit is set, so the format control gets no segments.
    const quint64 features = configuration ? configuration->definition()->features : 0;
    if (features & PlatformFeature::Hdr) {
        for (const HdrFormat format : testPatternHdrFormats)
            formatEdit->addItem(transferFunctionName(format), QVariant::fromValue(format));
    }
    setupColourButton(foregroundCustomColourButton, FirstColourProperty);
    setupColourButton(backgroundCustomColourButton, SecondColourProperty);
    // The orientation is stored as a plain int, which findSegmentNumber can compare with the
    // model's value and findData can look up in retranslate.
    gradientOrientationWidget->addItem(tr("Horizontal"), int(Qt::Horizontal));
    gradientOrientationWidget->addItem(tr("Vertical"), int(Qt::Vertical));
    connect(gradientOrientationWidget, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        editModelValue(GradientOrientationProperty, gradientOrientationWidget->itemData(index));
    });
    if (configuration) {
        // The model is bound before the handlers below are connected, so that nothing those
        // controls emit while they take on its first values is written back through them.
        setModel(configuration->propertyModel(PropertyIds::TestPattern));
        testPatternArrayWidget->setModel(dynamic_cast<QAbstractItemModel *>(configuration->testPatternList()));
    }
    connect(testPatternArrayWidget, &TestPatternArrayWidget::testPatternSelected, this,
            &TestPatternWidget::onTestPatternSelected);
    connect(testPatternArrayWidget, &TestPatternArrayWidget::testPatternActivated, this,
            &TestPatternWidget::onTestPatternActivated);
    connect(scrollingTestPatternEdit, &QCheckBox::toggled, this,
            [this](bool on) { editModelValue(ScrollingProperty, on); });
    connect(formatEdit, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { editModelValue(FormatProperty, formatEdit->itemData(index)); });
    connect(restrictColoursEdit, &QCheckBox::toggled, this,
            [this](bool on) { editModelValue(RestrictColoursProperty, on); });
    setTabOrder(foregroundCustomColourButton, backgroundCustomColourButton);
}

void TestPatternWidget::refreshAllProperties()
{
    if (!model())
        return;
    for (const int property : {4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16})
        refreshPropertyValue(property);
    // The flags follow the values because the two overlap: ConfigurationVariantProperty and the
    // flags of SelectedPatternProperty both set the visibility of the pattern array and the
    // scrolling controls, and the later write wins.
    for (const int property : {6, 8, 9, 14, 15, 16})
        refreshPropertyFlags(property);
}

// A stored frame and a value of an unrelated type both give TestPatternType(0). A caller that must
// tell a frame from a pattern has to look into the variant itself, as onTestPatternActivated does.
TestPatternType TestPatternWidget::patternTypeOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<TestPatternTypeOrFrame>()) {
        const TestPatternTypeOrFrame pattern = value.value<TestPatternTypeOrFrame>();
        if (const TestPatternType *type = std::get_if<TestPatternType>(&pattern))
            return *type;
        return TestPatternType(0);
    }
    if (value.userType() == qMetaTypeId<TestPatternType>())
        return value.value<TestPatternType>();
    return TestPatternType(0);
}

void TestPatternWidget::onTestPatternSelected(TestPatternType type)
{
    // The type is wrapped in the variant that can also hold a frame, the same form that
    // patternTypeOf unpacks. The active pattern and the output are left alone.
    setModelValue(SelectedPatternProperty, QVariant::fromValue(TestPatternTypeOrFrame(type)));
}

void TestPatternWidget::onTestPatternActivated(TestPatternType type)
{
    const QVariant active = modelValue(ActivePatternProperty);
    // An active frame would read as TestPatternType(0) below, so activating the pattern with that
    // number would toggle the output instead of replacing the frame. A value of another type
    // counts as a pattern.
    const bool isPattern = active.userType() == qMetaTypeId<TestPatternTypeOrFrame>()
        ? std::holds_alternative<TestPatternType>(active.value<TestPatternTypeOrFrame>())
        : true;
    if (isPattern && patternTypeOf(active) == type) {
        // Activating the active pattern again works as a switch: with the output on it writes
        // false, and the next time true.
        setModelValue(OutputEnabledProperty, !modelValue(OutputEnabledProperty).toBool());
        return;
    }
    // Only the active pattern changes on this path; the output keeps its state.
    setModelValue(ActivePatternProperty, QVariant::fromValue(TestPatternTypeOrFrame(type)));
}

// One handler serves both colour buttons: the captured property decides which of the two colours
// the picker writes. The colour keeps its 16 bits per channel on the way to the model.
void TestPatternWidget::setupColourButton(ColourButton *button, int property)
{
    connect(button, &QPushButton::clicked, this, [this, button, property] {
        // The shared picker may outlive the editor. A second report of the same click finds the
        // picker open and opens nothing; the kept handle stays.
        const QPointer<TestPatternWidget> editor(this);
        m_colourPicker = showColourPicker(
            button, Qt::BottomEdge,
            [editor, property](const QRgba64 &colour) {
                if (editor)
                    editor->setModelValue(property, QColor::fromRgba64(colour));
            },
            nullptr, ColourPickerWidget::Flag::HexEntry);
    });
}

void TestPatternWidget::updatePropertyValue(int property, const QVariant &value)
{
    switch (property) {
    case ConfigurationVariantProperty: {
        const bool hidden = value.toBool();
        testPatternArrayWidget->setVisible(!hidden);
        scrollingTestPatternLabel->setVisible(!hidden);
        scrollingTestPatternEdit->setVisible(!hidden);
        break;
    }
    case OutputEnabledProperty:
        testPatternArrayWidget->setCurrentChecked(value.toBool());
        break;
    case SelectedPatternProperty: {
        // The blocker keeps a selection that came from the model from returning to it through
        // onTestPatternSelected.
        const QSignalBlocker blocker(testPatternArrayWidget);
        testPatternArrayWidget->setCurrentTestPattern(patternTypeOf(value));
        break;
    }
    case ActivePatternProperty: {
        const QSignalBlocker blocker(testPatternArrayWidget);
        // The indicated pattern is the active one and is set apart from the current, selected one,
        // so the two can differ. An active frame is passed on as TestPatternType(0).
        testPatternArrayWidget->setIndicatedTestPattern(patternTypeOf(value));
        break;
    }
    case ScrollingProperty: {
        const QSignalBlocker blocker(scrollingTestPatternEdit);
        scrollingTestPatternEdit->setChecked(value.toBool());
        break;
    }
    case FormatProperty: {
        const QSignalBlocker blocker(formatEdit);
        // A value without a matching segment gives -1. The handler of this control forwards every
        // index it receives, so the blocker is what keeps that -1 from becoming a model write.
        formatEdit->setCurrentIndex(findSegmentNumber(formatEdit, value));
        break;
    }
    case RestrictColoursProperty: {
        const QSignalBlocker blocker(restrictColoursEdit);
        restrictColoursEdit->setChecked(value.toBool());
        break;
    }
    case BitDepthProperty: {
        // The limit is applied before narrowing to eight bits: 10 stays 10, and 300 becomes 255
        // where a bare cast would wrap to 44.
        const auto depth = uint8_t(std::min(value.toUInt(), 255u));
        foregroundCustomColourButton->setBitDepth(depth);
        backgroundCustomColourButton->setBitDepth(depth);
        // The cast gives null when the handle has no colour picker as its content, and then only
        // the buttons take the new depth.
        if (auto *picker = qobject_cast<ColourPickerWidget *>(m_colourPicker.content()))
            picker->setBitDepth(depth);
        break;
    }
    case FirstColourLabelProperty:
        setLabelText(foregroundCustomColourLabel, value.toString());
        break;
    case SecondColourLabelProperty:
        setLabelText(backgroundCustomColourLabel, value.toString());
        break;
    case FirstColourProperty:
        foregroundCustomColourButton->setColour(testPatternColourOf(value));
        break;
    case SecondColourProperty:
        backgroundCustomColourButton->setColour(testPatternColourOf(value));
        break;
    case GradientOrientationProperty: {
        const QSignalBlocker blocker(gradientOrientationWidget);
        // Both sides are compared as numbers, so the model may answer with an integer type other
        // than the int held by the segments.
        gradientOrientationWidget->setCurrentIndex(findSegmentNumber(gradientOrientationWidget, value));
        break;
    }
    default:
        break;
    }
}

// The flags of one property govern a whole row or group, its label included. The Visible flag
// decides in every case except scrolling, which uses Enabled and Warning instead.
void TestPatternWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    switch (property) {
    case SelectedPatternProperty:
        testPatternArrayWidget->setVisible(visible);
        scrollingTestPatternLabel->setVisible(visible);
        scrollingTestPatternEdit->setVisible(visible);
        break;
    case ScrollingProperty:
        // The two flags are independent: the check box can be disabled without the error text, and
        // the text can show while the box is still usable.
        scrollingTestPatternEdit->setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
        dynamicTestPatternErrorDisplay->setVisible(flags.testFlag(AbstractPropertyModel::Warning));
        break;
    case FormatProperty:
        formatLabel->setVisible(visible);
        formatEdit->setVisible(visible);
        break;
    case FirstColourProperty:
        // The settings heading follows the first colour alone, whatever the flags of the second
        // colour or the gradient say.
        testPatternSettingsLabel->setVisible(visible);
        foregroundCustomColourLabel->setVisible(visible);
        foregroundCustomColourButton->setVisible(visible);
        break;
    case SecondColourProperty:
        backgroundCustomColourLabel->setVisible(visible);
        backgroundCustomColourButton->setVisible(visible);
        break;
    case GradientOrientationProperty:
        gradientOrientationLabel->setVisible(visible);
        gradientOrientationWidget->setVisible(visible);
        break;
    default:
        break;
    }
}

void TestPatternWidget::retranslate()
{
    // The name is derived again from each segment's own data, so this works for any number of
    // segments, none included.
    for (int index = 0; index < formatEdit->count(); ++index)
        formatEdit->setItemText(index, transferFunctionName(testPatternHdrFormatOf(formatEdit->itemData(index))));
    // Each orientation is found by its data, and a missing one is skipped.
    const int horizontal = gradientOrientationWidget->findData(int(Qt::Horizontal));
    if (horizontal >= 0)
        gradientOrientationWidget->setItemText(horizontal, tr("Horizontal"));
    const int vertical = gradientOrientationWidget->findData(int(Qt::Vertical));
    if (vertical >= 0)
        gradientOrientationWidget->setItemText(vertical, tr("Vertical"));
}

void TestPatternWidget::hideEvent(QHideEvent *event)
{
    // The machine that owns the shared mode actions is the interface's; the colour-picking state
    // ends whenever the editor is hidden.
    if (QAction *action = StateMachine::addFixturesFromLibraryAction) {
        // The machine is reached through the parent of its shared action; if that parent is not a
        // StateMachine, no event is posted.
        if (auto *machine = qobject_cast<StateMachine *>(action->parent()))
            machine->post(StateMachine::finishColourPickerEvent);
    }
    TranslatableWidget::hideEvent(event);
}
