// The genlock source editor, the phase offset editor and the genlock section over the shared
// recording property model: rows per genlock source of the platform, lock states and warnings,
// the internal rate limited to its range and written once per finished edit, the phase offset
// pages and ranges, steps sent to the model, and no write for any value from the model.
#include "video_panels/GenlockPhaseOffsetWidget.h"
#include "video_panels/GenlockPropertiesWidget.h"
#include "video_panels/GenlockSourceWidget.h"
#include "video_panels/StepperSpinBox.h"

#include "widgets/tests/RecordingPropertyModel.h"

#include "engine_record/ZentavoAppEngine.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "platform_configurations/tests/RecordingModelFactory.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "testing/Grabs.h"
#include "vortan_widgets/DoubleSpinBoxWithDefaults.h"
#include "vortan_widgets/DoubleSpinBoxWithFineControl.h"
#include "zentavo_objects/FrameRate.h"
#include "zentavo_objects/PhaseOffsetType.h"
#include "zentavo_objects/VideoInputKey.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace genlock_panel_test {

using panel_testing::PropertyRow;
using panel_testing::RecordingPropertyModel;
using panel_testing::setCall;
using panel_testing::stepCall;
using Calls = std::vector<RecordingPropertyModel::Call>;

// Warning is or-ed onto these flags to mark a row as out of range, and announcing them alone takes
// the mark away again.
const AbstractPropertyModel::Flags shown(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);

// A configuration of a Nerin-based unit (four genlock sources) without models.
class NerinConfiguration : public PlatformConfiguration
{
public:
    NerinConfiguration(const ZentavoAppEngine &engine, PlatformModelFactory &factory)
        : PlatformConfiguration(false, false, engine, factory, std::make_shared<VarroPlatformDefinition>(), nullptr)
    { }
    // Empty tile groups are enough here, since the tests take the genlock sources from the
    // configuration's definition.
    std::vector<PipelineTileGroup> getPipelineTileGroups() const override { return {}; }
    PipelineTileGroup getPipelineSystemGroup() const override { return {}; }
};

// Members are declared in the order they depend on each other: the factory takes the log, and the
// configuration takes the engine and the factory. The constructor body runs once these exist.
// Widgets declared after a rig are destroyed before it.
struct Rig
{
    Rig()
    {
        configuration = std::make_shared<NerinConfiguration>(engine, factory);
        sources = configuration->definition()->genlockSources();
    }

    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    std::shared_ptr<PlatformConfiguration> configuration;
    std::vector<VideoInputKey> sources;
};

// A VideoInputKey is a custom type, so it needs fromValue() to travel in a variant like the values
// the model holds.
QVariant key(const VideoInputKey &source)
{
    return QVariant::fromValue(source);
}

// A missing menu gives -1, which keeps it apart from a menu that exists but is empty and gives 0.
int offeredRates(const DoubleSpinBoxWithDefaults *editor)
{
    const QMenu *menu = editor->findChild<QMenu *>();
    return menu ? menu->actions().size() : -1;
}

// Shows every row from model values first and checks that nothing was written, then clicks two
// buttons and checks the writes.
TEST(GenlockSourceWidgetTest, OneRowPerSourceWithLockStateAndWarning)
{
    Rig rig;
    ASSERT_EQ(rig.sources.size(), 4u);
    // Row 9 is the internal rate, 10 and 11 are its limits and 12 is the chosen source. The rates
    // of the sources start at 0x100, so button 1 reads 0x100 and button 3 reads 0x102. Row 0x103
    // is left out on purpose of the fourth button's check.
    RecordingPropertyModel model({{9, QVariant::fromValue(FrameRate(60, true))},
                                  {10, 23.0},
                                  {11, 250.0},
                                  {12, key(rig.sources[1])},
                                  {0x100, QVariant()},
                                  {0x101, 50.0},
                                  {0x102, 59.94005994, shown | AbstractPropertyModel::Warning}});
    GenlockSourceWidget widget;
    // The standard rates are offered before any configuration or model is set.
    EXPECT_EQ(offeredRates(widget.internalFrameRateEditor()), StandardFrameRateCount);
    widget.setPlatformConfiguration(rig.configuration);
    widget.setModel(&model);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));

    EXPECT_EQ(widget.inputCount(), 4);
    // Button 0 is the internal rate. Button n from 1 up stands for sources[n - 1], so the key of
    // sources[1] in row 12 checks button 2.
    EXPECT_EQ(widget.sourceButton(0)->text(), QStringLiteral("Internal"));
    for (int id = 1; id <= 4; ++id)
        EXPECT_EQ(widget.sourceButton(id)->text(), videoInputKeyDisplayName(rig.sources[size_t(id) - 1])) << id;
    EXPECT_EQ(widget.sourceButton(5), nullptr);
    EXPECT_TRUE(widget.sourceButton(2)->isChecked());

    struct Row
    {
        int id;
        const char *status;
        bool warning;
    };
    // An invalid value (row 1) and a row the model does not have (row 4) both read as not locked.
    // Rates are cut to two decimals without trailing zeros: 50.0 gives 50Hz and 59.94005994 gives
    // 59.94Hz.
    for (const Row &row :
         {Row{1, "Not locked", false}, Row{2, "50Hz", false}, Row{3, "59.94Hz", true}, Row{4, "Not locked", false}}) {
        EXPECT_EQ(widget.statusLabel(row.id)->text(), QString::fromUtf8(row.status)) << row.id;
        EXPECT_EQ(widget.outOfRangeLabel(row.id)->isVisible(), row.warning) << row.id;
        EXPECT_EQ(widget.outOfRangeLabel(row.id)->text(), QStringLiteral("Out of range"));
    }
    // The flags alone clear the warning, while the rate in the row stays the same.
    model.announceFlags(0x102, shown);
    EXPECT_FALSE(widget.outOfRangeLabel(3)->isVisible());

    DoubleSpinBoxWithFineControl *box = widget.internalFrameRateEditor()->spinBox();
    EXPECT_EQ(box->objectName(), QStringLiteral("internalFrameRateSpinBox"));
    // FrameRate(60, true) is 60 * 1000 / 1001 = 59.94005994, which the box shows rounded to four
    // decimals.
    EXPECT_EQ(box->text(), QStringLiteral("59.9401Hz"));
    EXPECT_DOUBLE_EQ(box->minimum(), 23.0);
    EXPECT_DOUBLE_EQ(box->maximum(), 250.0);

    // This key is not among the platform's four sources, so no button matches and the last checked
    // one has to stay.
    model.announce(12, key(VideoInputKey{VideoInputKey::Dvi, 7}));
    EXPECT_TRUE(widget.sourceButton(2)->isChecked()) << "a source without a button changes nothing";
    model.announceFlags(12, AbstractPropertyModel::Visible);
    EXPECT_FALSE(widget.isEnabled());
    // The panel must be enabled again, because the clicks below would not reach disabled buttons.
    model.announceFlags(12, shown);
    EXPECT_TRUE(model.calls.empty()) << "showing model values never writes back";

    // Checking one button also unchecks another, and that second change must not add a write: two
    // clicks give exactly two calls.
    QTest::mouseClick(widget.sourceButton(3), Qt::LeftButton);
    QTest::mouseClick(widget.sourceButton(0), Qt::LeftButton);
    const VideoInputKey internal{VideoInputKey::Internal, VideoInputKey::InternalSource};
    // The size is asserted first because the lines below index both calls.
    ASSERT_EQ(model.calls.size(), 2u);
    const std::vector<VideoInputKey> written = {model.calls[0].value.value<VideoInputKey>(),
                                                model.calls[1].value.value<VideoInputKey>()};
    EXPECT_EQ(model.calls[0].property, 12);
    EXPECT_EQ(model.calls[1].property, 12);
    EXPECT_EQ(written, (std::vector<VideoInputKey>{rig.sources[2], internal}));
}

// Covers typing a rate first, then a value that the box accepts but the model's range does not.
TEST(GenlockSourceWidgetTest, InternalRateIsOneWritePerFinishedEditWithinItsRange)
{
    Rig rig;
    RecordingPropertyModel model({{9, QVariant::fromValue(FrameRate(60, false))}, {10, 23.0}, {11, 250.0}});
    GenlockSourceWidget widget;
    widget.setPlatformConfiguration(rig.configuration);
    widget.setModel(&model);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    DoubleSpinBoxWithFineControl *box = widget.internalFrameRateEditor()->spinBox();
    box->setFocus();
    box->selectAll();
    // The first digit alone, 5, lies below the minimum of 23, so a write per key press would send
    // a value out of range or a corrected one.
    QTest::keyClicks(box, QStringLiteral("50"));
    EXPECT_TRUE(model.calls.empty()) << "no write while typing";
    QTest::keyClick(box, Qt::Key_Return);
    // The edit is written as a plain double, although the model reported the rate as a FrameRate.
    EXPECT_EQ(model.calls, (Calls{setCall(9, 50.0)}));

    // The range the model reports next is narrower than what the editor still holds.
    model.clearCalls();
    // The limit is changed in the model's values while the widget is detached, and setting the
    // model again makes the widget read it.
    widget.setModel(nullptr);
    model.values[10] = 24.0;
    widget.setModel(&model);
    {
        // Blocking the signals keeps this preparation from counting as an edit. The minimum has to
        // drop first, or the box would raise 2.0 to its own lower limit.
        const QSignalBlocker blocker(box);
        box->setMinimum(1.0);
        box->setValue(2.0);
    }
    // The box now allows values down to 1.0, so it would accept the stepped value itself. The 24.0
    // in the write must therefore come from a limit applied after the box.
    box->stepBy(1);
    ASSERT_EQ(model.calls.size(), 1u);
    EXPECT_DOUBLE_EQ(model.calls[0].value.toDouble(), 24.0) << "limited to the lowest rate";
}

// Removing the configuration has to undo what setting it built, without a model involved at any
// point.
TEST(GenlockSourceWidgetTest, EmptyConfigurationLeavesOnlyTheInternalRow)
{
    Rig rig;
    GenlockSourceWidget widget;
    widget.setPlatformConfiguration(rig.configuration);
    // Four sources and the Internal button make five.
    EXPECT_EQ(widget.buttonGroup()->buttons().size(), 5);
    widget.setPlatformConfiguration(nullptr);
    EXPECT_EQ(widget.inputCount(), 0);
    EXPECT_EQ(widget.sourceButton(1), nullptr);
    // The button object stays but leaves the group, which is why the group is empty although
    // sourceButton(0) still returns it.
    EXPECT_NE(widget.sourceButton(0), nullptr) << "the Internal button survives";
    EXPECT_TRUE(widget.buttonGroup()->buttons().isEmpty());
    // The result is 0 and not -1: the menu of rates still exists and has lost its entries.
    EXPECT_EQ(offeredRates(widget.internalFrameRateEditor()), 0);
}

// Lines and pixels add up to one offset, so the pixel range depends on the sign and size of the
// line value.
TEST(GenlockPhaseOffsetWidgetTest, PixelRangesKeepTheOffsetWithinAFrame)
{
    struct Case
    {
        int lines;
        int minimum;
        int maximum;
    };
    // With 2200 pixels per line the pixel part reaches at most 2199 either way. Positive lines
    // allow only 0 to 2199 and negative lines only -2199 to 0, so both parts point the same way.
    // At 1125 lines the full frame is used up and the pixels are held at 0.
    for (const Case &c :
         {Case{0, -2199, 2199}, Case{5, 0, 2199}, Case{-5, -2199, 0}, Case{1125, 0, 0}, Case{-1125, 0, 0}}) {
        RecordingPropertyModel model(
            {{17, QVariant::fromValue(PhaseOffsetType::Absolute)}, {20, c.lines}, {21, 0}, {22, QSize(2200, 1125)}});
        GenlockPhaseOffsetWidget widget;
        widget.setModel(&model);
        // The line range comes from the frame height alone and is the same for every case.
        EXPECT_EQ(widget.linesEditor()->minimum(), -1125) << c.lines;
        EXPECT_EQ(widget.linesEditor()->maximum(), 1125) << c.lines;
        EXPECT_EQ(widget.linesEditor()->value(), c.lines);
        EXPECT_EQ(widget.pixelsEditor()->minimum(), c.minimum) << c.lines;
        EXPECT_EQ(widget.pixelsEditor()->maximum(), c.maximum) << c.lines;
        // Changing a spin box's range can move its value and emit a change, so this also covers
        // the limits being set.
        EXPECT_TRUE(model.calls.empty()) << "ranges and values from the model write nothing";
    }
}

// Follows one widget from the angle page to the absolute page, then through locking, stepping,
// typing and disabling. Each part builds on the state left by the one before.
TEST(GenlockPhaseOffsetWidgetTest, PagesFollowTheModelAndEditsWrite)
{
    // Row 17 selects the page, 18 is the angle, 20 and 21 are lines and pixels, and 22 is the
    // frame size. The invalid size means there is no lock yet.
    RecordingPropertyModel model({{17, QVariant::fromValue(PhaseOffsetType::Angle)},
                                  {18, 90.0},
                                  {19, 25.0},
                                  {20, 2},
                                  {21, 10},
                                  {22, QVariant()}});
    GenlockPhaseOffsetWidget widget;
    widget.setModel(&model);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QComboBox *combo = widget.typeComboBox();
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(3), QStringLiteral("Absolute"));
    // Combo box and page stack use the same index: 1 for Angle and 3 for Absolute.
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(widget.modeStack()->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(widget.angleEditor()->value(), 90.0);

    // The recording model notes the write but reports no new value, so the page can be checked
    // before and after the announcement.
    combo->setCurrentIndex(3);
    EXPECT_EQ(model.calls, (Calls{setCall(17, QVariant::fromValue(PhaseOffsetType::Absolute))}));
    EXPECT_EQ(widget.modeStack()->currentIndex(), 1) << "the page changes only when the model reports it";
    model.announce(17, QVariant::fromValue(PhaseOffsetType::Absolute));
    EXPECT_EQ(widget.modeStack()->currentIndex(), 3);
    EXPECT_EQ(widget.absoluteStack()->currentWidget(), widget.notLockedLabel());
    EXPECT_EQ(widget.notLockedLabel()->text(), QStringLiteral("Not locked"));
    // A valid frame size is what replaces the label with the editors, which already hold the
    // values of rows 20 and 21.
    model.announce(22, QSize(2200, 1125));
    EXPECT_NE(widget.absoluteStack()->currentWidget(), widget.notLockedLabel()) << "locking shows the editors";
    EXPECT_EQ(widget.linesEditor()->value(), 2);
    EXPECT_EQ(widget.pixelsEditor()->value(), 10);

    model.clearCalls();
    StepperSpinBox *lines = widget.linesEditor();
    lines->setFocus();
    // The keys send relative steps of 1 and -1. The model does not answer them, so the editor must
    // still show 2.
    QTest::keyClick(lines, Qt::Key_Up);
    QTest::keyClick(lines, Qt::Key_Down);
    EXPECT_EQ(lines->value(), 2) << "a step leaves the value to the model";
    lines->selectAll();
    // A typed number is written as an absolute value, unlike a step.
    QTest::keyClicks(lines, QStringLiteral("7"));
    QTest::keyClick(lines, Qt::Key_Return);
    // Three steps at once go out as a single call with -3, not as three calls.
    widget.pixelsEditor()->stepBy(-3);
    EXPECT_EQ(model.calls, (Calls{stepCall(20, 1), stepCall(20, -1), setCall(20, 7), stepCall(21, -3)}));

    // Lines and pixels are enabled by their own rows, so disabling row 20 must leave the pixel
    // editor usable.
    model.announceFlags(20, AbstractPropertyModel::Visible);
    EXPECT_FALSE(lines->isEnabled());
    EXPECT_TRUE(widget.pixelsEditor()->isEnabled());
}

// Checks that the section passes its model and configuration on to both editors, and that message,
// visibility and enabled state are controlled separately.
TEST(GenlockPropertiesWidgetTest, MessageRowsAndEnabledStates)
{
    Rig rig;
    // Row 12 lacks the Enabled bit, so the source editor starts disabled while the phase offset
    // editor does not. Row 16 turns the message on.
    RecordingPropertyModel model({{12, key(rig.sources[0]), AbstractPropertyModel::Visible},
                                  {16, true},
                                  {17, QVariant::fromValue(PhaseOffsetType::None)}});
    GenlockPropertiesWidget widget;
    widget.setPlatformConfiguration(rig.configuration);
    widget.setModel(&model);
    widget.resize(600, 300);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    EXPECT_EQ(widget.sourceWidget()->model(), &model);
    EXPECT_EQ(widget.phaseOffsetWidget()->model(), &model);
    EXPECT_EQ(widget.sourceWidget()->inputCount(), 4);
    // The text has a no-break space after "requires", which keeps a line break from falling there.
    // An ordinary space would fail the comparison.
    EXPECT_EQ(widget.messageLabel()->text(), QStringLiteral("Ultra Low Latency requires\u00A0Active Input genlock"));
    EXPECT_TRUE(widget.messageLabel()->isVisible());
    EXPECT_FALSE(widget.sourceWidget()->isEnabled());
    EXPECT_TRUE(widget.phaseOffsetWidget()->isEnabled());

    // Hiding the source takes away its label and editor as a pair.
    widget.setSourceVisible(false);
    EXPECT_FALSE(widget.sourceLabel()->isVisible());
    EXPECT_FALSE(widget.sourceWidget()->isVisible());
    EXPECT_TRUE(widget.messageLabel()->isVisible()) << "the message follows property 16 only";
    model.announce(16, false);
    EXPECT_FALSE(widget.messageLabel()->isVisible());
    widget.setSourceVisible(true);
    widget.setPhaseOffsetVisible(false);
    EXPECT_FALSE(widget.phaseOffsetLabel()->isVisible());
    EXPECT_FALSE(widget.phaseOffsetWidget()->isVisible());
    // Both rows have to be visible again for the comparison of their label edges at the end.
    widget.setPhaseOffsetVisible(true);

    model.announceFlags(17, AbstractPropertyModel::Visible);
    EXPECT_FALSE(widget.phaseOffsetWidget()->isEnabled());
    // The message is turned on again first, otherwise the check after removing the model would
    // pass because of the earlier false.
    model.announce(16, true);
    widget.setModel(nullptr);
    EXPECT_FALSE(widget.messageLabel()->isVisible()) << "no model, no message";
    EXPECT_TRUE(model.calls.empty());

    // The two row labels share one right edge.
    const QImage grab = Grabs::image(widget.grab());
    // geometry() is relative to the parent widget, so equal right edges mean aligned labels as
    // long as both have the same parent. The image is kept only if the check fails.
    EXPECT_EQ(widget.sourceLabel()->geometry().right(), widget.phaseOffsetLabel()->geometry().right())
        << Grabs::keep(grab, QStringLiteral("GenlockPanel")).toStdString();
}

// The widget is not shown here, so the texts must change through the language event and not
// through a repaint.
TEST(GenlockPanelTranslationTest, LanguageChangeTranslatesEveryRow)
{
    Rig rig;
    // All four source rows are without a rate, so each one shows the translatable status text.
    RecordingPropertyModel model({{12, key(rig.sources[0])},
                                  {0x100, QVariant()},
                                  {0x101, QVariant()},
                                  {0x102, QVariant()},
                                  {0x103, QVariant()}});
    GenlockPropertiesWidget widget;
    widget.setPlatformConfiguration(rig.configuration);
    widget.setModel(&model);
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/translations/genlock_panel_xx.qm")));
    // Installing a translator posts language change events to the widgets, and the texts are still
    // the old ones until processEvents() delivers them.
    QCoreApplication::installTranslator(&translator);
    QCoreApplication::processEvents();
    GenlockSourceWidget *source = widget.sourceWidget();
    EXPECT_EQ(source->sourceButton(0)->text(), QStringLiteral("Intern"));
    for (int id = 1; id <= 4; ++id) {
        EXPECT_EQ(source->outOfRangeLabel(id)->text(), QStringLiteral("Außerhalb des Bereichs")) << id;
        EXPECT_EQ(source->statusLabel(id)->text(), QStringLiteral("Nicht synchronisiert")) << id;
    }
    EXPECT_EQ(widget.sourceLabel()->text(), QStringLiteral("Quelle"));
    EXPECT_EQ(widget.phaseOffsetWidget()->notLockedLabel()->text(), QStringLiteral("Nicht synchronisiert"));
    EXPECT_TRUE(model.calls.empty()) << "retranslation writes nothing";
    // Removing the translator sends the same events again, which proves that the texts can change
    // back and leaves later tests in the source language.
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::processEvents();
    EXPECT_EQ(source->outOfRangeLabel(1)->text(), QStringLiteral("Out of range"));
}

} // namespace genlock_panel_test
