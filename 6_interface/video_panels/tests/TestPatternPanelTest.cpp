// The test pattern panel over recording property models: the editor's catalogue (a click selects,
// a double click activates or toggles), its rows by flags, format segments by platform, colours
// and bit depth, the warning, the state machine told when the editor hides; the frame store's
// writes (one per finished edit, none for a model value, refused edits shown again), its texts,
// tool tips and the user-number popover; the container's tabs, style sheet, overlay over the
// editor only and the blink of a refused double click; the editor column making the panel.
#include "video_panels/FrameStoreWidget.h"
#include "video_panels/FrameUserNumberArrayWidget.h"
#include "video_panels/TestPatternPropertiesWidget.h"
#include "video_panels/TestPatternWidget.h"
#include "video_panels/VideoPanelEditors.h"

#include "property_widgets/PropertyEditorsWidget.h"
#include "property_widgets/StackingOverlayWidget.h"
#include "widgets/presets/FrameStoreArrayWidget.h"
#include "widgets/tests/RecordingPropertyModel.h"

#include "appengine/selection/PropertyId.h"
#include "appengine/state/StateMachine.h"
#include "property_models/StackingPropertyModel.h"
#include "testing/Grabs.h"
#include "vortan_widgets/ColourPickerWidget.h"
#include "vortan_widgets/Popover.h"
#include "vortan_widgets/SegmentedControl.h"
#include "vortan_widgets/VortanToolButton.h"
#include "zentavo_objects/HdrFormat.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/VideoModeState.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QColor>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace test_pattern_panel_test {

using panel_testing::PropertyRow;
using panel_testing::RecordingPropertyModel;
using panel_testing::setCall;
using Calls = std::vector<RecordingPropertyModel::Call>;
using Flags = AbstractPropertyModel::Flags;

// Drives the pattern editor, the frame store panel and the container of both without a project
// behind them. A recording property model supplies values and flags by property number and logs
// each write, so a test announces a value, looks at the widgets, simulates input and compares the
// log. The rigs build the chain from engine and platform definition through configuration to
// widget, and clear the log where showing the widget is not the subject. A logged write does not
// change the model's value; a test that needs the new value announces it. This constant is the
// flag set of an ordinary usable row.
const Flags shown(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);

// A configuration of a platform with the features given, the pattern model under id 17.
class PatternConfiguration : public PlatformConfiguration
{
public:
    // The configuration gets a plain pointer to a model that belongs to the rig, so the rig has to
    // outlive whatever uses the configuration. Registering it under the pattern id is what lets a
    // widget find its model from the configuration alone.
    PatternConfiguration(const ZentavoAppEngine &engine, PlatformModelFactory &factory,
                         std::shared_ptr<const PlatformDefinition> definition, AbstractPropertyModel *model)
        : PlatformConfiguration(false, false, engine, factory, std::move(definition), nullptr)
    {
        registerPropertyModel(PropertyIds::TestPattern, model);
    }
    // No tiles and an empty system group: these tests look only at property panels, so the
    // overrides need to return nothing more.
    std::vector<PipelineTileGroup> getPipelineTileGroups() const override { return {}; }
    PipelineTileGroup getPipelineSystemGroup() const override { return {}; }
};

// Members are declared in the order they depend on each other: the factory takes the log, and the
// configuration takes the engine, the factory and the model's address. Widgets belong in derived
// rigs, or after the rig in a test, so that they are destroyed before all of these.
struct Rig
{
    explicit Rig(std::initializer_list<PropertyRow> rows,
                 quint64 features = PlatformFeature::Hdr | PlatformFeature::FrameAlpha)
        : model(rows, QStringLiteral("Test Pattern"))
    {
        auto definition = std::make_shared<VarroPlatformDefinition>();
        // Both optional features are cleared first, so the argument alone decides about them while
        // the other features of the platform stay. With the default both bits are set again; with
        // 0 both remain off.
        definition->features &= ~(PlatformFeature::Hdr | PlatformFeature::FrameAlpha);
        definition->features |= features;
        configuration = std::make_shared<PatternConfiguration>(engine, factory, definition, &model);
    }

    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    RecordingPropertyModel model;
    std::shared_ptr<PlatformConfiguration> configuration;
};

// The variant must hold the combined type and not the bare enumerator, since a pattern property
// may carry either a pattern or a stored frame.
QVariant pattern(TestPatternType type)
{
    return QVariant::fromValue(TestPatternTypeOrFrame(type));
}

// Same type as pattern(), but built from a frame number. It puts the pattern property into the
// state in which a stored frame is on the output.
QVariant storedFrame(quint32 frame)
{
    return QVariant::fromValue(TestPatternTypeOrFrame(frame));
}

// Even std::nullopt gives a valid variant, one that holds an empty optional. That is how a test
// says that no frame is selected, as distinct from an invalid QVariant.
QVariant frame(std::optional<FrameId> id)
{
    return QVariant::fromValue(id);
}

// The property and pattern type of every write, in order.
std::vector<std::pair<int, TestPatternType>> patternWrites(const RecordingPropertyModel &model)
{
    // Values are decoded to the pattern type before they are compared, which also makes a failed
    // comparison easy to tie to one property and one pattern.
    std::vector<std::pair<int, TestPatternType>> writes;
    for (const auto &call : model.calls)
        writes.push_back({call.property, TestPatternWidget::patternTypeOf(call.value)});
    return writes;
}

// The property and frame of every write, in order (an optional's padding is not compared).
std::vector<std::pair<int, std::optional<FrameId>>> frameWrites(const RecordingPropertyModel &model)
{
    std::vector<std::pair<int, std::optional<FrameId>>> writes;
    for (const auto &call : model.calls)
        writes.push_back({call.property, PropertyValues::frameOf(call.value)});
    return writes;
}
using FrameWrites = std::vector<std::pair<int, std::optional<FrameId>>>;

// Builds a small stand-alone list in which each item carries its type as an int under TypeRole,
// the role by which buttonFor() can later find a button. appendRow hands the item to the model, so
// nothing has to be deleted here.
std::unique_ptr<QStandardItemModel> catalogue(std::initializer_list<TestPatternType> types)
{
    auto model = std::make_unique<QStandardItemModel>();
    for (const TestPatternType type : types) {
        auto *item = new QStandardItem(QString::number(int(type)));
        item->setData(int(type), TestPatternArrayWidget::TypeRole);
        model->appendRow(item);
    }
    return model;
}

// Clicks the segment of the index.
void clickSegment(SegmentedControl *control, int index)
{
    // Segment widths depend on the font and the texts, so the position is searched for: the first
    // x that reports the wanted index is its left edge, and the click goes two pixels further in,
    // at half height. An index that is not found is a non-fatal failure, so the calling test
    // carries on.
    for (int x = 0; x < control->width(); ++x) {
        if (control->segmentAt(x) == index) {
            QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(x + 2, control->height() / 2));
            return;
        }
    }
    ADD_FAILURE() << "no segment " << index;
}

// Property numbers as the editor uses them: 4 hides the catalogue, 5 switches the output, 6 is the
// selected pattern and 7 the one on the output, 8 is scrolling, 9 the format, 10 the colour
// restriction, 11 the bit depth, 12 and 13 the colour labels, 14 and 15 the colours, 16 the
// orientation. Selected and output patterns differ on purpose, so that mixing them up shows. The
// array behind the list lives as long as this constant.
const std::initializer_list<PropertyRow> patternRows = {
    {4, false},
    {5, true},
    {6, pattern(TestPatternType::Red)},
    {7, pattern(TestPatternType::Green)},
    {8, true},
    {9, QVariant::fromValue(HdrFormat::Pq)},
    {10, false},
    {11, 10u},
    {12, QStringLiteral("Start Colour")},
    {13, QStringLiteral("End Colour")},
    {14, QColor(255, 0, 0)},
    {15, QColor(0, 0, 255)},
    {16, int(Qt::Vertical)},
};

// The base is complete before the editor is made from its configuration, and the catalogue is
// declared ahead of the editor so that it is destroyed after it. The log is cleared last, so a
// test counts only what happens from then on.
struct EditorRig : Rig
{
    EditorRig() : Rig(patternRows), editor(configuration)
    {
        editor.testPatternArrayWidget->setModel(patterns.get());
        editor.refreshAllProperties();
        editor.show();
        model.clearCalls();
    }

    std::unique_ptr<QStandardItemModel> patterns =
        catalogue({TestPatternType::Red, TestPatternType::Green, TestPatternType::Blue});
    TestPatternWidget editor;
};

TEST(TestPatternEditorTest, ClickSelectsDoubleClickActivatesOrSwitchesTheOutput)
{
    EditorRig rig;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.editor));
    QAbstractItemModelTester tester(rig.patterns.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    TestPatternArrayWidget *array = rig.editor.testPatternArrayWidget;
    // The three marks come from three properties: 6 is Red and gives the selection, 7 is Green and
    // gives the indicated pattern, and 5 is true and gives the check.
    EXPECT_EQ(array->currentTestPattern(), TestPatternType::Red);
    EXPECT_EQ(array->indicatedTestPattern(), TestPatternType::Green);
    EXPECT_TRUE(array->isCurrentChecked());
    EXPECT_TRUE(rig.model.calls.empty()) << "showing the model's values writes nothing";

    // A real click on the button, to cover the path from the button through the array to the
    // editor. Only property 6 may be written; a write of 7 would put the pattern on the output.
    QTest::mouseClick(array->buttonFor(TestPatternType::Blue), Qt::LeftButton);
    using Writes = std::vector<std::pair<int, TestPatternType>>;
    EXPECT_EQ(patternWrites(rig.model), (Writes{{6, TestPatternType::Blue}})) << "a click only selects";

    rig.model.clearCalls();
    // Blue differs from the Green held by property 7, so activating it writes the new pattern and
    // leaves the output switch alone.
    rig.editor.onTestPatternActivated(TestPatternType::Blue);
    EXPECT_EQ(patternWrites(rig.model), (Writes{{7, TestPatternType::Blue}}));

    // The pattern already on the output: the output switches off, then on again.
    rig.model.clearCalls();
    // Green still counts as the pattern on the output, because the write of Blue was logged but
    // not applied. Activating the same pattern therefore flips property 5 from true to false.
    rig.editor.onTestPatternActivated(TestPatternType::Green);
    EXPECT_EQ(rig.model.calls, (Calls{setCall(5, false)}));
    // The switch has to be announced by hand, as the logged write left it at true. Only then is
    // the next activation a switch back on.
    rig.model.announce(5, false);
    EXPECT_FALSE(array->isCurrentChecked());
    rig.model.clearCalls();
    // A simulated double click also contains ordinary clicks, which may write the selection first.
    // That is why only the last call is compared.
    QTest::mouseDClick(array->buttonFor(TestPatternType::Green), Qt::LeftButton);
    ASSERT_FALSE(rig.model.calls.empty());
    EXPECT_EQ(rig.model.calls.back(), setCall(5, true));

    // A stored frame on the output counts as pattern 0: any pattern double-clicked goes out.
    rig.model.announce(7, storedFrame(3));
    EXPECT_EQ(array->indicatedTestPattern(), TestPatternType(0));
    rig.model.clearCalls();
    // The indicated pattern is now 0, which Green does not equal, so the pattern itself is written
    // to 7 and the output is not toggled.
    rig.editor.onTestPatternActivated(TestPatternType::Green);
    EXPECT_EQ(patternWrites(rig.model), (Writes{{7, TestPatternType::Green}}));
    // A value of a foreign type is taken as pattern 0 as well, so the catalogue shows no stale
    // selection.
    rig.model.announce(6, QStringLiteral("no pattern"));
    EXPECT_EQ(array->currentTestPattern(), TestPatternType(0));
}

TEST(TestPatternEditorTest, RowsFollowTheFlags)
{
    EditorRig rig;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.editor));
    TestPatternWidget &e = rig.editor;
    struct Case
    {
        int property;
        std::vector<QWidget *> widgets;
    };
    // Each entry pairs a property with the widgets that must appear and vanish with its visible
    // bit. Property 6 takes the scrolling row along with the catalogue, and 14 takes the heading
    // of the settings along with its own row.
    const Case cases[] = {
        {6, {e.testPatternArrayWidget, e.scrollingTestPatternLabel, e.scrollingTestPatternEdit}},
        {9, {e.formatLabel, e.formatEdit}},
        {14, {e.testPatternSettingsLabel, e.foregroundCustomColourLabel, e.foregroundCustomColourButton}},
        {15, {e.backgroundCustomColourLabel, e.backgroundCustomColourButton}},
        {16, {e.gradientOrientationLabel, e.gradientOrientationWidget}},
    };
    for (const Case &c : cases) {
        // Enabled without Visible must hide the row. The full flags are put back before the next
        // entry, so the cases do not depend on their order.
        rig.model.announceFlags(c.property, AbstractPropertyModel::Enabled);
        for (QWidget *widget : c.widgets)
            EXPECT_FALSE(widget->isVisible()) << c.property << " " << widget->objectName().toStdString();
        rig.model.announceFlags(c.property, shown);
        for (QWidget *widget : c.widgets)
            EXPECT_TRUE(widget->isVisible()) << c.property << " " << widget->objectName().toStdString();
    }

    // The warning shows the message; the check box is enabled by its own bit.
    EXPECT_FALSE(e.dynamicTestPatternErrorDisplay->isVisible());
    // Three combinations in turn: a warning without Enabled shows the message over a disabled box,
    // a warning with Enabled shows it over a usable box, and no warning removes it. So the message
    // depends on the warning bit and the box on the enabled bit.
    rig.model.announceFlags(8, Flags(AbstractPropertyModel::Visible | AbstractPropertyModel::Warning));
    EXPECT_TRUE(e.dynamicTestPatternErrorDisplay->isVisible());
    EXPECT_EQ(e.dynamicTestPatternErrorDisplay->text(), QStringLiteral("Dynamic test patterns are disabled"));
    EXPECT_EQ(e.dynamicTestPatternErrorDisplay->property("label_style").toInt(), 4);
    EXPECT_FALSE(e.scrollingTestPatternEdit->isEnabled());
    rig.model.announceFlags(8, Flags(shown | AbstractPropertyModel::Warning));
    EXPECT_TRUE(e.scrollingTestPatternEdit->isEnabled());
    rig.model.announceFlags(8, shown);
    EXPECT_FALSE(e.dynamicTestPatternErrorDisplay->isVisible());

    // The configuration variant hides the catalogue and the scrolling row.
    rig.model.announce(4, true);
    EXPECT_FALSE(e.testPatternArrayWidget->isVisible());
    EXPECT_FALSE(e.scrollingTestPatternEdit->isVisible());
    // The colour restriction is not part of what property 4 hides, so this box has to survive the
    // change that removed the two above.
    EXPECT_TRUE(e.restrictColoursEdit->isVisible());
    EXPECT_TRUE(rig.model.calls.empty());
}

TEST(TestPatternEditorTest, SettingsShowTheModelAndWriteEdits)
{
    EditorRig rig;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.editor));
    TestPatternWidget &e = rig.editor;
    EXPECT_EQ(e.objectName(), QStringLiteral("TestPatternWidget"));
    ASSERT_EQ(e.formatEdit->count(), 4);
    const QStringList formats = {"From Input", "SDR", "PQ", "HLG"};
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(e.formatEdit->itemText(index), formats[index]);
        // Each segment carries its format as data, one above its index: segment 2, PQ, holds
        // HdrFormat(3). Edits write this data and not the index, so the two must stay in step.
        EXPECT_EQ(e.formatEdit->itemData(index).value<HdrFormat>(), HdrFormat(index + 1));
    }
    // Property 9 holds Pq, which is found at index 2. An unlisted format, as announced further
    // down, gives index -1 and so no marked segment.
    EXPECT_EQ(e.formatEdit->currentIndex(), 2);
    EXPECT_TRUE(e.scrollingTestPatternEdit->isChecked());
    EXPECT_FALSE(e.restrictColoursEdit->isChecked());
    EXPECT_EQ(e.foregroundCustomColourLabel->text(), QStringLiteral("Start Colour"));
    EXPECT_EQ(e.backgroundCustomColourLabel->text(), QStringLiteral("End Colour"));
    EXPECT_EQ(e.foregroundCustomColourButton->colour(), QColor(255, 0, 0).rgba64());
    EXPECT_EQ(e.backgroundCustomColourButton->colour(), QColor(0, 0, 255).rgba64());
    EXPECT_EQ(e.gradientOrientationWidget->itemText(e.gradientOrientationWidget->currentIndex()),
              QStringLiteral("Vertical"));
    EXPECT_EQ(e.foregroundCustomColourButton->bitDepth(), 8) << "the bit depth is not read on refresh";
    EXPECT_EQ(e.restrictColoursLabel->text(), QStringLiteral("Restrict To\nAchievable Colours"));

    // The value is the same 10 that the model has held from the start; it is the announcement that
    // makes both buttons take it.
    rig.model.announce(11, 10u);
    EXPECT_EQ(e.foregroundCustomColourButton->bitDepth(), 10);
    EXPECT_EQ(e.backgroundCustomColourButton->bitDepth(), 10);
    // An invalid variant falls back to opaque black: the colour parts are 0 and the alpha part is
    // full, so the button does not turn transparent.
    rig.model.announce(14, QVariant());
    EXPECT_EQ(e.foregroundCustomColourButton->colour(), QRgba64::fromRgba64(0, 0, 0, 0xFFFF));
    rig.model.announce(12, QVariant());
    EXPECT_EQ(e.foregroundCustomColourLabel->text(), QString());
    rig.model.announce(9, QVariant::fromValue(HdrFormat::Unknown));
    EXPECT_EQ(e.formatEdit->currentIndex(), -1);
    EXPECT_TRUE(rig.model.calls.empty());

    // The boxes span their column; their indicator is at the left.
    for (QCheckBox *box : {e.scrollingTestPatternEdit, e.restrictColoursEdit})
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(int(dpiScaled(6)), box->height() / 2));
    // The clicks run in the order in which the calls are checked below. Scrolling was on and
    // becomes false, the restriction was off and becomes true, segment 3 is HLG and segment 0 is
    // Horizontal.
    clickSegment(e.formatEdit, 3);
    clickSegment(e.gradientOrientationWidget, 0);
    ASSERT_EQ(rig.model.calls.size(), 4u);
    EXPECT_EQ(rig.model.calls[0], setCall(8, false));
    EXPECT_EQ(rig.model.calls[1], setCall(10, true));
    // For the format the property and the value are checked separately, with the variant converted
    // back to the enumerator.
    EXPECT_EQ(rig.model.calls[2].property, 9);
    EXPECT_EQ(rig.model.calls[2].value.value<HdrFormat>(), HdrFormat::Hlg);
    EXPECT_EQ(rig.model.calls[3], setCall(16, int(Qt::Horizontal)));

    // Refused edits leave the controls showing the model's values.
    rig.model.clearCalls();
    rig.model.refuse = true;
    // The values are changed in the model without an announcement, so the controls do not know
    // them yet. If they appear after a refused edit, the editor has read the model again and has
    // not merely kept its old state.
    rig.model.values[9] = QVariant::fromValue(HdrFormat::Sdr);
    rig.model.values[10] = true;
    // Segment 0 is clicked, the write is refused, and the model's Sdr brings the control to index
    // 1.
    clickSegment(e.formatEdit, 0);
    EXPECT_EQ(e.formatEdit->currentIndex(), 1);
    // The box was checked, so the click asks for false. The refusal reads back the true set above,
    // and the box ends checked again.
    QTest::mouseClick(e.restrictColoursEdit, Qt::LeftButton, {},
                      QPoint(int(dpiScaled(6)), e.restrictColoursEdit->height() / 2));
    ASSERT_EQ(rig.model.calls.size(), 2u);
    EXPECT_EQ(rig.model.calls[1], setCall(10, false));
    EXPECT_TRUE(e.restrictColoursEdit->isChecked()) << "the model's value, not the refused one";
    rig.model.refuse = false;
    rig.model.announce(9, QVariant::fromValue(HdrFormat::Hlg));

    // A language change keeps the segments' data and the selection.
    const int selected = e.gradientOrientationWidget->currentIndex();
    // The event is sent straight to the editor, with no translator installed. Renewing the texts
    // must not rebuild the segments in a way that loses their data or the current index; HLG at
    // index 3 was announced just above.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&e, &change);
    EXPECT_EQ(e.gradientOrientationWidget->currentIndex(), selected);
    EXPECT_EQ(e.formatEdit->itemText(3), QStringLiteral("HLG"));
    EXPECT_EQ(e.formatEdit->currentIndex(), 3);
}

TEST(TestPatternEditorTest, ColourButtonOpensThePickerThatFollowsTheBitDepth)
{
    EditorRig rig;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.editor));
    QTest::mouseClick(rig.editor.foregroundCustomColourButton, Qt::LeftButton);
    ASSERT_TRUE(rig.editor.colourPicker().isOpen());
    EXPECT_NE(qobject_cast<ColourPickerWidget *>(rig.editor.colourPicker().content()), nullptr);
    // The picker widget is shared, so it may still hold a colour from an earlier use. Opening it
    // has to load the colour of the button that was clicked, here the red of property 14.
    EXPECT_EQ(ColourPickerWidget::shared()->colour(), QColor(255, 0, 0).rgba64()) << "it starts from the button";
    EXPECT_TRUE(ColourPickerWidget::shared()->flags().testFlag(ColourPickerWidget::Flag::HexEntry));
    EXPECT_TRUE(rig.model.calls.empty()) << "opening the picker writes nothing";
    // The picker is open while the depth changes, so the new value has to reach it as well as both
    // buttons. Full red then reads 0xFFF, which is 4095, the largest 12-bit value.
    rig.model.announce(11, 12u);
    EXPECT_EQ(rig.editor.foregroundCustomColourButton->bitDepth(), 12);
    EXPECT_EQ(rig.editor.backgroundCustomColourButton->bitDepth(), 12);
    auto *redHex = ColourPickerWidget::shared()->findChild<QAbstractSpinBox *>(QStringLiteral("redHexSpinBox"));
    ASSERT_NE(redHex, nullptr);
    EXPECT_EQ(redHex->text(), QStringLiteral("0xFFF")) << "the open picker shows 12 bits";
    EXPECT_TRUE(rig.model.calls.empty()) << "a new bit depth reaching the open picker is no pick";
    // The shared picker must not stay open into the next test. The close is waited for, since it
    // need not be complete when closeAll() returns.
    Popover::closeAll();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.editor.colourPicker().isOpen(); }, 30000));
}

TEST(TestPatternEditorTest, NoFormatSegmentsWithoutTheHdrFeature)
{
    // The plain rig is used since the editor rig has no way to pass features. Property 9 still
    // holds Pq, but with no segments there is nothing to mark, so the index is -1, while the
    // orientation keeps its two segments.
    Rig rig(patternRows, 0);
    TestPatternWidget editor(rig.configuration);
    editor.refreshAllProperties();
    EXPECT_EQ(editor.formatEdit->count(), 0);
    EXPECT_EQ(editor.formatEdit->currentIndex(), -1);
    EXPECT_EQ(editor.gradientOrientationWidget->count(), 2);
}

TEST(TestPatternEditorTest, HidingTheEditorEndsColourPicking)
{
    // Made before the rig and so destroyed after the editor, which reports to it when hidden. The
    // editor is not handed the machine; the first processing lets it settle before any event is
    // posted.
    StateMachine machine(nullptr, nullptr);
    machine.processPendingEvents();
    EditorRig rig;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.editor));
    // post() only queues, so each step needs processPendingEvents() before the configuration is
    // read. The picking state is asserted first, as otherwise the check after hiding would pass
    // without having left anything.
    machine.post(StateMachine::startColourPickerEvent);
    machine.processPendingEvents();
    ASSERT_TRUE(machine.configuration().contains(machine.colourPickerState()));
    rig.editor.hide();
    machine.processPendingEvents();
    EXPECT_FALSE(machine.configuration().contains(machine.colourPickerState()));
    EXPECT_TRUE(machine.configuration().contains(machine.idleState()));
}

TEST(TestPatternEditorTest, WithoutModelNothingIsReadOrWritten)
{
    // A null configuration yields no model. Refreshing, selecting and activating all have to cope
    // with that, so reaching the end without a crash is most of the test.
    TestPatternWidget editor(nullptr);
    editor.refreshAllProperties();
    editor.onTestPatternSelected(TestPatternType::Red);
    editor.onTestPatternActivated(TestPatternType::Red);
    EXPECT_EQ(editor.model(), nullptr);
}

// The frame store over a recording frame model and a frame list of three frames.
struct FrameStoreRig : Rig
{
    explicit FrameStoreRig(quint64 features = PlatformFeature::Hdr | PlatformFeature::FrameAlpha)
        : Rig({}, features), panel(configuration)
    {
        // The ids 4, 9 and 12 sit at rows 0, 1 and 2 and match none of them, so code that takes a
        // row for a frame id fails visibly.
        for (const FrameId id : {4u, 9u, 12u}) {
            auto *item = new QStandardItem(QStringLiteral("Frame %1").arg(id));
            item->setData(id, FrameStoreArrayWidget::FrameIdRole);
            frames.appendRow(item);
        }
        // Here 0 hides the frames, 1 switches the output, 2 is the frame on the output and 3 the
        // selected one, 5 is the name, 6 the size, 7 whether frames without alpha are 10-bit, 8
        // the format, 9 the scaling, 10 alpha, 11 the PQ override, 12 the light level, 13 the
        // colour space, 14 the native colour space and 15 the user number. These numbers are the
        // frame model's own and unrelated to those of the pattern rows.
        frameModel.announceRows({{0, false},
                                 {1, true},
                                 {2, frame(9u)},
                                 {3, frame(4u)},
                                 {5, QStringLiteral("Logo")},
                                 {6, QSize(1920, 1080)},
                                 {7, true},
                                 {8, QVariant::fromValue(HdrFormat::Sdr)},
                                 {9, 1},
                                 {10, false},
                                 {11, true},
                                 {12, 1000},
                                 {13, QVariant::fromValue(Spectrel::RgbTargets::DciP3)},
                                 {14, true},
                                 {15, 7}});
        frameModel.addAction(0, QStringLiteral("Export..."));
        frameModel.addAction(1, QStringLiteral("Remove"));
        // The list and the property model are set before the refresh, which has nothing to read
        // otherwise. As in the editor rig, the log is cleared at the end.
        panel.frameArray()->setModel(&frames);
        panel.setFramePropertyModel(&frameModel);
        panel.refreshAllProperties();
        panel.resize(500, 700);
        panel.show();
        frameModel.clearCalls();
    }

    // The list and the frame model come before the panel that uses them, so the panel is destroyed
    // first.
    QStandardItemModel frames;
    RecordingPropertyModel frameModel;
    FrameStoreWidget panel;
};

TEST(FrameStorePanelTest, ClicksSelectAndDoubleClicksShowOrSwitch)
{
    FrameStoreRig rig;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.panel));
    FrameStoreArrayWidget *array = rig.panel.frameArray();
    EXPECT_TRUE(array->checkerboard());
    EXPECT_EQ(array->selectedFrame(), std::optional<FrameId>(4));
    EXPECT_EQ(array->activeFrame(), std::nullopt) << "the test pattern's frame is not re-read";
    // Property 2 has held frame 9 from the start, but the refresh does not read it; the same
    // value, announced now, sets the active frame.
    rig.frameModel.announce(2, frame(9u));
    EXPECT_EQ(array->activeFrame(), std::optional<FrameId>(9));
    EXPECT_TRUE(array->enabledFlag());
    EXPECT_TRUE(rig.panel.propertyArea()->isEnabled());

    // The button at index 2 belongs to frame 12, so the write must carry 12 under property 3 and
    // nothing under property 2.
    QTest::mouseClick(array->widget(2), Qt::LeftButton);
    EXPECT_EQ(frameWrites(rig.frameModel), (FrameWrites{{3, 12u}}));

    rig.frameModel.clearCalls();
    // Frame 9 is the active one and property 1 is true, so the output is switched off. Frame 12
    // below is not active and is written to property 2 instead, without touching the switch.
    rig.panel.toggleFrame(9);
    EXPECT_EQ(rig.frameModel.calls, (Calls{setCall(1, false)})) << "the frame on the output switches it";
    rig.frameModel.clearCalls();
    rig.panel.toggleFrame(12);
    EXPECT_EQ(frameWrites(rig.frameModel), (FrameWrites{{2, 12u}})) << "another frame goes to the output";

    rig.frameModel.clearCalls();
    // With actions not allowed, a double click reports one refused attempt. Its single clicks may
    // still move the selection to frame 9, so writes of property 3 are accepted and writes of 1 or
    // 2 are not.
    QSignalSpy refused(&rig.panel, &FrameStoreWidget::disabledActionAttempt);
    rig.panel.setActionsAllowed(false);
    QTest::mouseDClick(array->widget(1), Qt::LeftButton);
    EXPECT_EQ(refused.count(), 1);
    for (const auto &call : rig.frameModel.calls)
        EXPECT_EQ(call.property, 3) << "a refused double click writes only the selection of its clicks";

    // No frame selected: the property area is disabled, the frames and buttons stay usable.
    rig.frameModel.announce(3, frame(std::nullopt));
    EXPECT_FALSE(rig.panel.propertyArea()->isEnabled());
    EXPECT_TRUE(array->isEnabled());
    // The button is required to be enabled only if it has an action; without one its state is left
    // open.
    EXPECT_TRUE(rig.panel.exportAllButton()->isEnabled() || !rig.panel.exportAllButton()->defaultAction());
    EXPECT_EQ(array->selectedFrame(), std::nullopt);

    // Two independent reasons hide the frame area: property 0 being true, and property 3 losing
    // its visible bit. The first is taken back before the second is tried, so each is tested
    // alone.
    rig.frameModel.announce(0, true);
    EXPECT_FALSE(rig.panel.frameScrollArea()->isVisible());
    rig.frameModel.announce(0, false);
    rig.frameModel.announceFlags(3, AbstractPropertyModel::Enabled);
    EXPECT_FALSE(rig.panel.frameScrollArea()->isVisible());
}

TEST(FrameStorePanelTest, FieldsShowTheModel)
{
    FrameStoreRig rig;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.panel));
    FrameStoreWidget &p = rig.panel;
    EXPECT_EQ(p.nameEdit()->text(), QStringLiteral("Logo"));
    EXPECT_EQ(p.resolutionValueLabel()->text(), QStringLiteral("1920 x 1080"));
    EXPECT_EQ(p.exportButton()->defaultAction(), rig.frameModel.action(0));
    EXPECT_EQ(p.removeButton()->defaultAction(), rig.frameModel.action(1));
    // Scaling values are not segment indices. The model's 1 is Fit, which stands at index 2, and
    // the edit test below expects 2 for Fill at index 3, so the control has to go through the data
    // of its segments.
    EXPECT_EQ(p.scalingControl()->itemText(p.scalingControl()->currentIndex()), QStringLiteral("Fit"));
    const QStringList scaling = {"1:1", "Stretch", "Fit", "Fill"};
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(p.scalingControl()->itemText(index), scaling[index]);
    // The first text depends on property 7: true gives 10-bit here, and false, announced further
    // down, gives 8-bit. The second text stays the same.
    EXPECT_EQ(p.alphaControl()->itemText(0), QStringLiteral("10-bit without alpha"));
    EXPECT_EQ(p.alphaControl()->itemText(1), QStringLiteral("8-bit with alpha"));
    EXPECT_EQ(p.alphaControl()->currentIndex(), 0);
    EXPECT_EQ(p.formatControl()->itemText(p.formatControl()->currentIndex()), QStringLiteral("SDR"));
    EXPECT_EQ(p.colourSpaceControl()->itemText(p.colourSpaceControl()->currentIndex()), QStringLiteral("DCI-P3"));
    const QStringList spaces = {"Rec. 2020", "DCI-P3", "Rec. 709", "ACEScg"};
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(p.colourSpaceControl()->itemText(index), spaces[index]);
    EXPECT_TRUE(p.pqOverrideCheckBox()->isChecked());
    EXPECT_EQ(p.maxCllSpinBox()->minimum(), 1);
    EXPECT_EQ(p.maxCllSpinBox()->maximum(), 10000);
    EXPECT_EQ(p.maxCllSpinBox()->text(), QStringLiteral("1000Nits"));
    // With keyboard tracking off, a spin box holds back its value change while digits are typed,
    // which is what keeps an edit down to one write.
    EXPECT_FALSE(p.maxCllSpinBox()->keyboardTracking());
    EXPECT_TRUE(p.nativeColourSpaceCheckBox()->isChecked());
    EXPECT_EQ(p.nativeColourSpaceCheckBox()->text(), QStringLiteral("Use native colour space"));
    EXPECT_EQ(p.pqOverrideCheckBox()->text(), QString());
    EXPECT_EQ(p.userNumberButton()->text(), QString()) << "the user number is not re-read on refresh";
    rig.frameModel.announce(15, 7);
    EXPECT_EQ(p.userNumberButton()->text(), QStringLiteral("7"));
    // INT_MAX marks a frame that has no user number, so it must be shown as empty text and not as
    // a number.
    rig.frameModel.announce(15, INT_MAX);
    EXPECT_EQ(p.userNumberButton()->text(), QString()) << "a frame without a user number shows none";

    rig.frameModel.announce(7, false);
    EXPECT_EQ(p.alphaControl()->itemText(0), QStringLiteral("8-bit without alpha"));
    // A generated name is only the placeholder of an empty edit.
    rig.frameModel.announceFlags(5, Flags(shown | FrameStoreWidget::GeneratedNameFlag));
    EXPECT_EQ(p.nameEdit()->text(), QString());
    EXPECT_EQ(p.nameEdit()->placeholderText(), QStringLiteral("Logo"));
    rig.frameModel.announceFlags(5, shown);
    EXPECT_EQ(p.nameEdit()->text(), QStringLiteral("Logo"));
    EXPECT_EQ(p.nameEdit()->placeholderText(), QString());

    EXPECT_EQ(p.formatControl()->toolTip(), QString());
    // Visible without Enabled disables the format control, and the tool tip then gives the reason.
    // While the row is enabled there is no tip.
    rig.frameModel.announceFlags(8, AbstractPropertyModel::Visible);
    EXPECT_EQ(p.formatControl()->toolTip(), QStringLiteral("Input format will be used if alpha is enabled"));
    EXPECT_FALSE(p.formatControl()->isEnabled());
    // Hiding the size affects its value label only; the caption beside it stays.
    rig.frameModel.announceFlags(6, AbstractPropertyModel::Enabled);
    EXPECT_FALSE(p.resolutionValueLabel()->isVisible());
    EXPECT_TRUE(p.resolutionLabel()->isVisible());
    rig.frameModel.announceFlags(9, AbstractPropertyModel::Enabled);
    EXPECT_FALSE(p.scalingControl()->isVisible());
    // A refresh must not bring back rows hidden by their flags. Properties 6 and 9 keep the state
    // from their last announcement.
    p.refreshAllProperties();
    EXPECT_FALSE(p.resolutionValueLabel()->isVisible()) << "flags of 6 and 9 are not re-read";
    EXPECT_FALSE(p.scalingControl()->isVisible());
    // Each row is first only disabled and then hidden, so both changes of its flags are gone
    // through before the labels and the spin box are checked.
    for (const int property : {10, 11, 12}) {
        rig.frameModel.announceFlags(property, AbstractPropertyModel::Visible);
        rig.frameModel.announceFlags(property, Flags());
    }
    EXPECT_FALSE(p.maxCllSpinBox()->isVisible());
    EXPECT_FALSE(p.alphaLabel()->isVisible());
    EXPECT_FALSE(p.pqOverrideLabel()->isVisible());
    EXPECT_TRUE(rig.frameModel.calls.empty()) << "showing values writes nothing";
}

TEST(FrameStorePanelTest, OneWritePerFinishedEdit)
{
    FrameStoreRig rig;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.panel));
    FrameStoreWidget &p = rig.panel;
    QLineEdit *name = p.nameEdit();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Slate"));
    EXPECT_TRUE(rig.frameModel.calls.empty());
    // Return ends the edit and sends the whole text once. The log was still empty after five
    // keystrokes.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(rig.frameModel.calls, (Calls{setCall(5, QStringLiteral("Slate"))}));
    // The log does not apply the write, so the test announces the new name as a real model would.
    // The field and the model agree again, and moving the focus away then has nothing to send.
    rig.frameModel.announce(5, QStringLiteral("Slate"));
    rig.frameModel.clearCalls();
    p.maxCllSpinBox()->setFocus();
    EXPECT_TRUE(rig.frameModel.calls.empty()) << "a name edit that only loses focus writes nothing";
    name->setFocus();
    // An empty field is finished with Return like any other edit, but no call may follow, so the
    // frame keeps its name.
    name->clear();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(rig.frameModel.calls.empty()) << "an empty name is never sent";

    QSpinBox *maxCll = p.maxCllSpinBox();
    maxCll->setFocus();
    maxCll->selectAll();
    // The digits pass through 2, 25 and 250, each within the allowed range, and none of them may
    // be written. Return sends the final 2500.
    QTest::keyClicks(maxCll, QStringLiteral("2500"));
    EXPECT_TRUE(rig.frameModel.calls.empty()) << "no write per keystroke";
    QTest::keyClick(maxCll, Qt::Key_Return);
    EXPECT_EQ(rig.frameModel.calls, (Calls{setCall(12, 2500)}));

    rig.frameModel.clearCalls();
    // Six controls, one click each, checked below in the same order. Fill writes 2, the second
    // alpha segment true, the first colour space Rec2020 and format segment 2 Pq; the two boxes
    // were on and write false.
    clickSegment(p.scalingControl(), 3);
    clickSegment(p.alphaControl(), 1);
    clickSegment(p.colourSpaceControl(), 0);
    clickSegment(p.formatControl(), 2);
    QTest::mouseClick(p.pqOverrideCheckBox(), Qt::LeftButton);
    QTest::mouseClick(p.nativeColourSpaceCheckBox(), Qt::LeftButton);
    ASSERT_EQ(rig.frameModel.calls.size(), 6u);
    EXPECT_EQ(rig.frameModel.calls[0], setCall(9, 2));
    EXPECT_EQ(rig.frameModel.calls[1], setCall(10, true));
    EXPECT_EQ(rig.frameModel.calls[2], setCall(13, int(Spectrel::RgbTargets::Rec2020)));
    EXPECT_EQ(rig.frameModel.calls[3].property, 8);
    EXPECT_EQ(rig.frameModel.calls[3].value.value<HdrFormat>(), HdrFormat::Pq);
    EXPECT_EQ(rig.frameModel.calls[4], setCall(11, false));
    EXPECT_EQ(rig.frameModel.calls[5], setCall(14, false));

    // A refused edit leaves the control showing the model's value.
    rig.frameModel.clearCalls();
    rig.frameModel.refuse = true;
    // The write of 2 above was logged but not applied, so the model still holds 1. After the
    // refusal the control goes back to Fit, neither to the clicked 1:1 nor to the earlier Fill.
    clickSegment(p.scalingControl(), 0);
    EXPECT_EQ(rig.frameModel.calls, (Calls{setCall(9, 0)}));
    EXPECT_EQ(p.scalingControl()->itemText(p.scalingControl()->currentIndex()), QStringLiteral("Fit"));
}

TEST(FrameStorePanelTest, UserNumberPickedInAPopover)
{
    FrameStoreRig rig;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.panel));
    rig.frameModel.announce(15, 7);
    QStandardItemModel numbers;
    for (int number = 1; number <= 50; ++number)
        numbers.appendRow(new QStandardItem(QString::number(number)));
    // The grid does not exist until the popover is first opened, so it is fetched after the click.
    EXPECT_EQ(rig.panel.userNumberGrid(), nullptr);
    QTest::mouseClick(rig.panel.userNumberButton(), Qt::LeftButton);
    FrameUserNumberArrayWidget *grid = rig.panel.userNumberGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(rig.panel.userNumberPopover().isOpen());
    EXPECT_EQ(grid->currentUserNumber(), 7);
    // The numbers are attached with the popover already open, which must fill the grid in place
    // with one cell per row.
    grid->setModel(&numbers);
    ASSERT_EQ(grid->count(), 50u);
    // Rows count from 0 and numbers from 1, so cell 11 is number 12. A press alone is enough to
    // choose; no release is sent.
    QTest::mousePress(grid->widget(11), Qt::LeftButton);
    EXPECT_EQ(rig.frameModel.calls, (Calls{setCall(15, 12)}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.panel.userNumberPopover().isOpen(); }, 30000))
        << "choosing a number closes the popover";
    // The popover is closed by now, yet the announced number has to reach the kept grid as well as
    // the button, so that the next opening marks the right cell.
    rig.frameModel.announce(15, 12);
    EXPECT_EQ(rig.panel.userNumberButton()->text(), QStringLiteral("12"));
    EXPECT_EQ(grid->currentUserNumber(), 12);

    QTest::mouseClick(rig.panel.userNumberButton(), Qt::LeftButton);
    EXPECT_EQ(rig.panel.userNumberGrid(), grid) << "the grid is made once";
    EXPECT_TRUE(rig.panel.userNumberPopover().isOpen());
}

TEST(FrameStorePanelTest, PanelDestroyedWhileThePickerIsOpen)
{
    FrameStoreRig rig;
    // The rig's own panel is only hidden. A second one on the heap is tested, because it can be
    // destroyed in the middle of the test while the rig and its models stay alive.
    rig.panel.hide();
    auto panel = std::make_unique<FrameStoreWidget>(rig.configuration);
    panel->setFramePropertyModel(&rig.frameModel);
    panel->resize(500, 700);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    QTest::mouseClick(panel->userNumberButton(), Qt::LeftButton);
    // The handle is copied and the grid held in a QPointer, since both are asked about after the
    // panel is gone. A plain pointer to the grid could not tell whether it still exists.
    const PopoverHandle popover = panel->userNumberPopover();
    const QPointer<FrameUserNumberArrayWidget> grid = panel->userNumberGrid();
    ASSERT_TRUE(popover.isOpen());
    panel.reset();
    // Objects given to deleteLater() would otherwise wait for an event loop that does not run
    // here, so their deletion is forced before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(popover.isOpen()) << "the popover closes with its panel";
    EXPECT_TRUE(grid.isNull()) << "the grid goes with its panel";
    EXPECT_TRUE(rig.frameModel.calls.empty());
}

TEST(FrameStorePanelTest, NoFormatSegmentsOrCheckerboardWithoutTheFeatures)
{
    // Feature value 0 clears both bits. Property 8 still holds Sdr but finds no segment, and the
    // checkerboard, which is on in the default rig, is off.
    FrameStoreRig rig(0);
    EXPECT_EQ(rig.panel.formatControl()->count(), 0);
    EXPECT_EQ(rig.panel.formatControl()->currentIndex(), -1);
    EXPECT_FALSE(rig.panel.frameArray()->checkerboard());
}

// The panel is built from the base's configuration, and action 0 is added before it is shown. That
// number is the one the panel reports as its tool bar action, so the kept pointer lets a test
// watch the panel enable and disable it.
struct ContainerRig : Rig
{
    ContainerRig() : Rig(patternRows), panel(configuration)
    {
        toggle = model.addAction(0, QStringLiteral("Test Pattern"));
        panel.resize(500, 800);
        panel.show();
    }

    QAction *toggle = nullptr;
    TestPatternPropertiesWidget panel;
};

TEST(TestPatternContainerTest, HeadingTabsAndStyleSheet)
{
    Rig rig(patternRows);
    TestPatternPropertiesWidget panel(rig.configuration);
    EXPECT_EQ(panel.model(), &rig.model);
    EXPECT_EQ(panel.toolBarActionProperty(), 0);
    EXPECT_EQ(panel.headingLabel()->text(), QStringLiteral("Test Pattern"));
    EXPECT_EQ(panel.headingLabel()->property("label_style").toInt(), 1);
    QTabWidget *tabs = panel.tabWidget();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->widget(0), panel.testPatternEditor());
    EXPECT_EQ(tabs->widget(1), panel.frameStore());
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Test Patterns"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Frame Store"));
    // The sheet is compared character for character, spaces included, so a change of its layout
    // fails here even if it draws the same.
    EXPECT_EQ(tabs->styleSheet(),
              QStringLiteral("QTabWidget::pane {         border: 1px solid rgb(64, 64, 64);   "
                             "      top: -1px;         background: rgb(32, 32, 32);;     }"));
    // No refresh is called in this test: the box is checked because property 8 is true and the
    // container has passed its model on to the editor.
    EXPECT_TRUE(panel.testPatternEditor()->scrollingTestPatternEdit->isChecked())
        << "binding the container filled the editor";
    EXPECT_EQ(panel.testPatternEditor()->model(), &rig.model);

    // The second page is chosen first, because a reset to page 0 could not be noticed from page 0.
    tabs->setCurrentIndex(1);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&panel, &change);
    EXPECT_EQ(tabs->currentIndex(), 1) << "a language change keeps the page";
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Frame Store"));
    EXPECT_TRUE(rig.model.calls.empty());
}

TEST(TestPatternContainerTest, FollowingALeaderCoversTheEditorOnlyAndRefusesDoubleClicks)
{
    ContainerRig rig;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.panel));
    QStandardItemModel frames;
    auto *item = new QStandardItem(QStringLiteral("Frame"));
    item->setData(4u, FrameStoreArrayWidget::FrameIdRole);
    frames.appendRow(item);
    // Frame 4 is on the output and the output is on, so an allowed toggle of frame 4 would write
    // property 1. That makes the empty log further down a real refusal.
    RecordingPropertyModel frameModel({{2, frame(4u)}, {1, true}});
    rig.panel.frameStore()->frameArray()->setModel(&frames);
    rig.panel.frameStore()->setFramePropertyModel(&frameModel);

    // The stacking properties are announced on the pattern model itself. Being a member, with the
    // group enabled and active, is what locks the editor and its action; the tab bar stays usable
    // so that the frame store can still be reached.
    rig.model.announce(StackingPropertyModel::StackingModeProperty, QVariant::fromValue(StackingMode::Member));
    rig.model.announce(StackingPropertyModel::StackGroupEnabledProperty, true);
    rig.model.announce(StackingPropertyModel::StackGroupActiveProperty, true);
    EXPECT_FALSE(rig.panel.testPatternEditor()->isEnabled());
    EXPECT_FALSE(rig.toggle->isEnabled());
    EXPECT_TRUE(rig.panel.tabWidget()->tabBar()->isEnabled());
    EXPECT_FALSE(rig.panel.frameStore()->actionsAllowed());
    ASSERT_EQ(rig.panel.overlays().size(), 1);
    StackingOverlayWidget *overlay = rig.panel.overlays().front();
    EXPECT_EQ(overlay->target(), rig.panel.testPatternEditor()) << "the overlay covers the editor only";
    EXPECT_TRUE(overlay->isOverlayActive());
    EXPECT_DOUBLE_EQ(overlay->edgeValue(StackingOverlayWidget::TopLeft), dpiScaled(4));
    // Margins are whole pixels, so the scaled value is cut to an int as in the expected widget
    // state, while the edge value above is compared as a double.
    const int margin = int(dpiScaled(1));
    EXPECT_EQ(overlay->anchorMargins(), QMargins(margin, margin, margin, margin));

    // The frame store stays reachable; a double click there is refused with one blink.
    rig.panel.tabWidget()->setCurrentIndex(1);
    EXPECT_TRUE(rig.panel.frameStore()->isVisible());
    QVariantAnimation *highlight = rig.panel.stackingAction()->highlightAnimation();
    EXPECT_EQ(highlight->duration(), 400);
    EXPECT_EQ(highlight->state(), QAbstractAnimation::Stopped);
    // The toggle is refused in the frame store, which has no overlay of its own. The signal has to
    // travel through the container to the stacking action, whose highlight starts while nothing is
    // written.
    rig.panel.frameStore()->toggleFrame(4);
    EXPECT_TRUE(frameModel.calls.empty());
    ASSERT_EQ(highlight->state(), QAbstractAnimation::Running);
    // The animation's clock is driven here, not waited for.
    highlight->setCurrentTime(highlight->duration());
    EXPECT_EQ(highlight->state(), QAbstractAnimation::Stopped) << "one blink";

    // Ending the active state alone is enough to release everything, with the member mode and the
    // enabled group unchanged. The same toggle of frame 4 now writes property 1 as false.
    rig.model.announce(StackingPropertyModel::StackGroupActiveProperty, false);
    EXPECT_TRUE(rig.panel.testPatternEditor()->isEnabled());
    EXPECT_TRUE(rig.panel.overlays().isEmpty());
    EXPECT_TRUE(rig.panel.frameStore()->actionsAllowed());
    rig.panel.frameStore()->toggleFrame(4);
    EXPECT_EQ(frameModel.calls, (Calls{setCall(1, false)}));
}

TEST(TestPatternContainerTest, GrabsOfBothTabs)
{
    ContainerRig rig;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.panel));
    for (const int page : {0, 1}) {
        rig.panel.tabWidget()->setCurrentIndex(page);
        QWidget *content = rig.panel.tabWidget()->widget(page);
        // The page is waited for before the grab, so the picture is not taken of the page that was
        // shown before.
        ASSERT_TRUE(QTest::qWaitFor([&] { return content->isVisible(); }, 30000));
        const QImage grab = Grabs::image(rig.panel.tabWidget()->grab());
        // The pane's background is the style sheet's grey 32, below the tab bar.
        const QPoint pane = content->mapTo(rig.panel.tabWidget(), QPoint(2, content->height() - 3));
        EXPECT_TRUE(Grabs::pixelIs(grab, pane * grab.devicePixelRatio(), QColor(32, 32, 32),
                                   QStringLiteral("test_pattern_tab_%1").arg(page)));
    }
}

TEST(TestPatternContainerTest, EditorColumnMakesThePanelOfId17)
{
    // Editors are made through functions registered by this call, so it has to come before
    // createEditor().
    installVideoPanelEditors();
    Rig rig(patternRows);
    // createEditor() returns a plain pointer, which the unique_ptr takes over. Being declared
    // after the rig, the panel is destroyed before the model it shows.
    std::unique_ptr<QWidget> made(PropertyEditorsWidget::createEditor(rig.configuration, PropertyIds::TestPattern));
    EXPECT_NE(dynamic_cast<TestPatternPropertiesWidget *>(made.get()), nullptr);
    Rig other(patternRows);
    // This configuration holds its model under id 99, so asking for the pattern id finds none. The
    // result has to be null and not a panel without a model, although the editor for that id is
    // installed.
    auto empty = std::make_shared<panel_testing::ModelConfiguration>(other.engine, other.factory, 99, &other.model);
    made.reset(PropertyEditorsWidget::createEditor(empty, PropertyIds::TestPattern));
    EXPECT_EQ(made, nullptr) << "no model under the id, no panel";
}

} // namespace test_pattern_panel_test
