// The colour stage panels: colour correction over a fake model (ranges, formats, edits, nothing
// sent back) and over the real corrector model and preset editor (the row resets and their undo
// steps); colour replace over a fake model (per-cent values, colours, the pickers, the method,
// the buttons' actions) and its hide ending a pick from the video on the real interface state
// machine; colour curves (choice, none, the stacking switch); the 3D LUT panel (strength typing
// and steps, the name row, plain-text names).
#include "property_widgets/ColourCorrectionPropertiesWidget.h"
#include "property_widgets/ColourCurvesPropertiesWidget.h"
#include "property_widgets/ColourLutPropertiesWidget.h"
#include "property_widgets/ColourReplacePropertiesWidget.h"
#include "property_widgets/ColourStagePanelEditors.h"
#include "property_widgets/tests/FakePropertyModel.h"
#include "property_widgets/tests/StackingPanel.h"

#include "widgets/controls/ColourButton.h"

#include "appengine/editing/UndoStack.h"
#include "appengine/state/StateMachine.h"
#include "property_models/ColourCorrectionPropertyModel.h"
#include "property_models/ColourCurveModel.h"
#include "property_models/ColourLutPropertyModel.h"
#include "property_models/ColourReplacePropertyModel.h"
#include "property_models/tests/ColourStageTesting.h"
#include "testing/Grabs.h"
#include "vortan_widgets/ColourPickerWidget.h"
#include "vortan_widgets/CurveView.h"
#include "vortan_widgets/DragValWidget.h"
#include "vortan_widgets/VortanSlider.h"
#include "vortan_widgets/VortanToolButton.h"
#include "zentavo_objects/ColourLutData.h"

#include "archive/Archive.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace colour_stage_panels_test {

using panel_testing::FakePropertyModel;
using panel_testing::PanelRig;
using Edits = std::vector<FakePropertyModel::Edit>;

// Looks a widget up by its object name and type. A miss fails the test but does not stop it, and
// null comes back, so loops over names assert on the pointer before they use it.
template<typename T = QWidget> T *child(const QWidget &panel, const char *name)
{
    T *found = panel.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Asks the widget's own formatter for the text of its current value. One comparison thus covers
// the clamping and the format, and the panel need not be visible.
QString shown(const DragValWidget *widget)
{
    return widget->valueText(widget->value(), false);
}

// ---- Colour correction over a fake model ----

class CorrectionPanelTest : public ::testing::Test
{
protected:
    // Tests fill the model's values and actions before this call, since the panel takes them up
    // while it is built. Clearing the records afterwards lets a test count from a finished panel.
    // A second call replaces the panel: the new one is built before the old one is destroyed.
    void make()
    {
        panel = std::make_unique<ColourCorrectionPropertiesWidget>(rig.configuration, nullptr);
        rig.model.clearRecords();
    }
    PanelRig rig{14, QStringLiteral("14-Way Colour Correct")};
    std::unique_ptr<ColourCorrectionPropertiesWidget> panel;
};

TEST_F(CorrectionPanelTest, TheValueWidgetsRangesAndFormats)
{
    // Values are in tenths: 125 reads as +12.5% and -1799 as -179.9 degrees. Two lie outside their
    // range on purpose: 5000 under id 12 is held at 1000 and shows +100.0%, and -1800 under id 45
    // is held at -1000, although the same number would fit a hue.
    rig.model.values = {{4, 125}, {9, -900}, {10, 0}, {11, 1000}, {12, 5000}, {43, -1799}, {45, -1800}};
    make();
    const struct
    {
        const char *name;
        int minimum;
        int maximum;
        const char *text;
    } cases[] = {
        {"whiteRedComponent", -1000, 1000, "+12.5%"},  {"blackBlueComponent", -1000, 1000, "-90.0%"},
        {"redHue", -1800, 1800, "+0.0\u00b0"},         {"redSaturation", -1000, 1000, "+100.0%"},
        {"redBrightness", -1000, 1000, "+100.0%"},     {"crimsonHue", -1800, 1800, "-179.9\u00b0"},
        {"crimsonBrightness", -1000, 1000, "-100.0%"},
    };
    for (const auto &c : cases) {
        auto *widget = child<DragValWidget>(*panel, c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->minimum(), c.minimum) << c.name;
        EXPECT_EQ(widget->maximum(), c.maximum) << c.name;
        // The degree sign takes two bytes in UTF-8, so reading the text as Latin-1 would give two
        // characters and never match.
        EXPECT_EQ(shown(widget), QString::fromUtf8(c.text)) << c.name;
    }
    EXPECT_TRUE(rig.model.sets.empty()) << "values from the model, clamped ones too, are not sent back";
}

TEST_F(CorrectionPanelTest, AChangeSendsOneValueUnderItsId)
{
    make();
    const struct
    {
        const char *name;
        int id;
    } cases[] = {{"whiteRedComponent", 4}, {"blackBlueComponent", 9}, {"redHue", 10},
                 {"orangeSaturation", 14}, {"crimsonHue", 43},        {"crimsonBrightness", 45}};
    for (const auto &c : cases) {
        // Cleared on each round, so that the comparison below proves exactly one edit per change,
        // not merely that the right one is among them.
        rig.model.sets.clear();
        auto *widget = child<DragValWidget>(*panel, c.name);
        ASSERT_NE(widget, nullptr);
        // Three times the id gives each widget a different value, from 12 for id 4 to 135 for id
        // 45. All are inside the ranges and none is the starting 0, so each call is a real change.
        widget->setValue(c.id * 3);
        EXPECT_EQ(rig.model.sets, (Edits{{c.id, c.id * 3}})) << c.name;
    }
}

// The widgets by row and column, white first; the ids run 4 to 45 in this order.
QList<DragValWidget *> correctionWidgets(const QWidget &panel)
{
    // A widget that is not found goes in as null and keeps its place, so the list still has 42
    // entries and later ones keep their index. That is why the size alone proves little and users
    // also check the pointers.
    QList<DragValWidget *> widgets;
    for (const char *row : {"white", "black"})
        for (const char *column : {"RedComponent", "GreenComponent", "BlueComponent"})
            widgets << child<DragValWidget>(panel, (std::string(row) + column).c_str());
    // Three columns per row put a value at id 10 + 3 * row + column: orange is row 1 and
    // saturation column 1, which gives 14.
    for (const char *row : {"red", "orange", "yellow", "lime", "green", "turquoise", "cyan", "cobalt", "blue", "violet",
                            "magenta", "crimson"})
        for (const char *column : {"Hue", "Saturation", "Brightness"})
            widgets << child<DragValWidget>(panel, (std::string(row) + column).c_str());
    return widgets;
}

TEST_F(CorrectionPanelTest, EveryIdHasItsOwnWidget)
{
    // Gives each id a value of its own, from -26 for id 4 to 15 for id 45, so a widget tied to a
    // neighbour's id would show a wrong number.
    for (int id = 4; id <= 45; ++id)
        rig.model.values[id] = id - 30;
    make();
    const QList<DragValWidget *> widgets = correctionWidgets(*panel);
    ASSERT_EQ(widgets.size(), 42);
    for (int i = 0; i < 42; ++i) {
        const int id = 4 + i;
        ASSERT_NE(widgets[i], nullptr);
        EXPECT_EQ(widgets[i]->value(), id - 30) << id;
        // The ids 4 to 9 are the white and black offsets and have no hue. From 10 on each third id
        // is one: 10, 13 and so on up to 43, while 14 leaves a remainder of 1 and is a saturation.
        const bool hue = id >= 10 && (id - 10) % 3 == 0;
        EXPECT_EQ(widgets[i]->maximum(), hue ? 1800 : 1000) << id;
        rig.model.sets.clear();
        // Runs from -40 to -450, which fits both kinds of range and never equals the id - 30
        // already shown, so the widget has a change to report.
        widgets[i]->setValue(-10 * id);
        EXPECT_EQ(rig.model.sets, (Edits{{id, -10 * id}})) << id;
    }
}

// The next widget that Tab reaches.
QWidget *nextTab(QWidget *widget)
{
    // The focus chain is a ring, so the search ends at the starting widget if nothing else takes
    // Tab. It looks at the focus policy alone, not at visibility, which lets it work on a panel
    // that was never shown.
    QWidget *next = widget->nextInFocusChain();
    while (next != widget && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

TEST_F(CorrectionPanelTest, TabOrderRunsRowByRow)
{
    make();
    const QList<DragValWidget *> widgets = correctionWidgets(*panel);
    ASSERT_EQ(widgets.size(), 42);
    // The three values of a row, then its reset button, then the next row.
    EXPECT_EQ(nextTab(widgets[2]), child<QWidget>(*panel, "resetWhiteButton"));
    // Index 3 is the first black value and index 6 the red hue, so these two checks cover the step
    // from one row to the next, both inside the offsets and from the offsets to the sectors.
    EXPECT_EQ(nextTab(child<QWidget>(*panel, "resetWhiteButton")), widgets[3]);
    EXPECT_EQ(nextTab(child<QWidget>(*panel, "resetBlackButton")), widgets[6]);
    EXPECT_EQ(nextTab(widgets[0]), widgets[1]);
    // Index 41 is the crimson brightness, the last value of the panel; its row ends in a reset
    // button like the others.
    EXPECT_EQ(nextTab(widgets[41]), child<QWidget>(*panel, "resetCrimsonButton"));
}

TEST_F(CorrectionPanelTest, InvalidValuesAndOtherIdsLeaveTheWidgets)
{
    rig.model.values = {{4, 125}};
    make();
    auto *white = child<DragValWidget>(*panel, "whiteRedComponent");
    // An invalid variant is no value: the widget keeps 12.5% instead of falling to 0.
    rig.model.announce(4, QVariant());
    EXPECT_EQ(shown(white), QStringLiteral("+12.5%"));
    // 46 and 0 lie outside the panel's ids 4 to 45. The loop below goes over all the value
    // widgets, so a stray write to any of them would be noticed, not just one to the white row.
    rig.model.announce(46, 300);
    rig.model.announce(0, 300);
    for (auto *widget : panel->findChildren<DragValWidget *>())
        EXPECT_EQ(widget == white ? 125 : 0, widget->value()) << widget->objectName().toStdString();
    EXPECT_TRUE(rig.model.sets.empty());
}

TEST_F(CorrectionPanelTest, ToolBarAndResetTips)
{
    // Added before the panel is built, so that it can take its place at the front of the tool bar.
    QAction *enable = rig.model.addAction(0, QStringLiteral("Enable"));
    make();
    EXPECT_EQ(panel->toolBar()->actions().first(), enable);
    for (QAction *action : panel->toolBar()->actions())
        EXPECT_NE(action->text(), QStringLiteral("Reset To Defaults")) << "none without the model's action";
    EXPECT_EQ(child<QToolButton>(*panel, "resetCrimsonButton")->toolTip(), QStringLiteral("Reset Crimson to defaults"));
    EXPECT_EQ(child<QToolButton>(*panel, "resetWhiteButton")->toolTip(), QStringLiteral("Reset White to defaults"));
    // Without an editor a reset does nothing, and nothing reaches the model.
    QTest::mouseClick(child<QToolButton>(*panel, "resetRedButton"), Qt::LeftButton);
    // The panel was made with a null editor, so the click above must neither crash nor fall back
    // on sending zeros through the model.
    EXPECT_TRUE(rig.model.sets.empty());

    // The second panel is built over a model that now offers the reset, and is expected to carry
    // that same action both on itself and on its tool bar.
    QAction *reset = rig.model.addAction(1, QStringLiteral("Reset To Defaults"));
    make();
    EXPECT_TRUE(panel->actions().contains(reset));
    EXPECT_TRUE(panel->toolBar()->actions().contains(reset));
}

TEST_F(CorrectionPanelTest, TheSwatchesShowTheirRowsColours)
{
    make();
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    // The twelve sectors stand 30 degrees of hue apart, starting from red at 0. Cobalt is the
    // eighth row, 7 * 30 = 210, and crimson the twelfth, 11 * 30 = 330.
    const struct
    {
        const char *name;
        QColor colour;
    } cases[] = {{"whiteBlob", QColor(255, 255, 255)},
                 {"blackBlob", QColor(0, 0, 0)},
                 {"redBlob", QColor::fromHsv(0, 255, 255)},
                 {"cobaltBlob", QColor::fromHsv(210, 255, 255)},
                 {"crimsonBlob", QColor::fromHsv(330, 255, 255)}};
    const int side = int(dpiScaled(16));
    for (const auto &c : cases) {
        auto *blob = child<QLabel>(*panel, c.name);
        ASSERT_NE(blob, nullptr);
        EXPECT_EQ(blob->size(), QSize(side, side)) << c.name;
        // The middle is taken from the grabbed image and not from the label's size, because on a
        // scaled display the image can have more pixels than the label has units.
        const QImage grab = Grabs::image(blob->grab());
        EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(grab.width() / 2, grab.height() / 2), c.colour,
                                   QStringLiteral("colour-correction-%1").arg(QLatin1String(c.name))));
    }
}

// ---- Colour correction over the real model and editor ----

class CorrectionResetTest : public property_model_test::ColourStageTest
{
protected:
    // Sets up values around the rows under test: colours[1] is orange, colours[2] yellow,
    // rgbOffsets[0] white and rgbOffsets[1] black. With neighbours that are not 0, a reset that
    // reaches too far shows up. The edit is made before the model loads, and the tests count their
    // undo steps without it.
    void SetUp() override
    {
        ColourStageTest::SetUp();
        command_test::editColour([](ColourPreset &colour) {
            colour.correction.colours[1] = {10, 20, 30};
            colour.correction.colours[2].hue = 40;
            colour.correction.rgbOffsets[0].red = 50;
            colour.correction.rgbOffsets[1].green = 60;
        });
        model = std::make_unique<ColourCorrectionPropertyModel>(&editor, nullptr);
        // Loads the edited colour into the model before the panel is built over it.
        model->reload();
        configuration = std::make_shared<panel_testing::ModelConfiguration>(engine, factory, 14, model.get());
        panel = std::make_unique<ColourCorrectionPropertiesWidget>(configuration, &editor);
    }
    // Takes things down in the reverse order of building, and before the base class does its own
    // part. The members would otherwise live until the fixture is destroyed, which is after the
    // base's TearDown, with the model and panel still holding a pointer to the editor.
    void TearDown() override
    {
        panel.reset();
        configuration.reset();
        model.reset();
        ColourStageTest::TearDown();
    }
    int value(const char *name) { return child<DragValWidget>(*panel, name)->value(); }
    // Goes through a real mouse click, so the button's connection is tested along with the reset.
    void click(const char *name) { QTest::mouseClick(child<QToolButton>(*panel, name), Qt::LeftButton); }

    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    std::unique_ptr<ColourCorrectionPropertyModel> model;
    std::shared_ptr<PlatformConfiguration> configuration;
    std::unique_ptr<ColourCorrectionPropertiesWidget> panel;
};

TEST_F(CorrectionResetTest, ASectorResetTouchesOnlyItsThreeValues)
{
    ASSERT_EQ(value("orangeSaturation"), 20);
    // Three values change, from 10, 20 and 30 to 0, yet only one undo step is expected below. No
    // pending edit has to be committed first: the reset is on the stack at once.
    click("resetOrangeButton");
    EXPECT_EQ(value("orangeHue"), 0);
    EXPECT_EQ(value("orangeSaturation"), 0);
    EXPECT_EQ(value("orangeBrightness"), 0);
    EXPECT_EQ(value("yellowHue"), 40);
    EXPECT_EQ(value("whiteRedComponent"), 50);
    // Checks the stored colour as well as the panel, since a widget could keep its 40 while the
    // record had lost it.
    EXPECT_EQ(command_test::committedColour().correction.colours[2].hue, 40);
    const int steps = harness.stack().count();
    EXPECT_EQ(steps, 1);
    click("resetOrangeButton");
    EXPECT_EQ(harness.stack().count(), steps) << "an already default sector makes no undo step";
}

TEST_F(CorrectionResetTest, AnOffsetResetTouchesOnlyItsRow)
{
    click("resetBlackButton");
    EXPECT_EQ(value("blackGreenComponent"), 0);
    EXPECT_EQ(value("whiteRedComponent"), 50);
    EXPECT_EQ(value("orangeHue"), 10);
    EXPECT_EQ(harness.stack().count(), 1);
    // The second row's reset makes a step of its own; the two are not merged, so each can be
    // undone alone.
    click("resetWhiteButton");
    EXPECT_EQ(value("whiteRedComponent"), 0);
    EXPECT_EQ(harness.stack().count(), 2);
}

TEST_F(CorrectionResetTest, TheWholeResetIsOneUndoStep)
{
    QAction *reset = model->action(ColourCorrectionPropertyModel::ResetAction);
    ASSERT_TRUE(panel->toolBar()->actions().contains(reset));
    // Triggers the model's action itself, the same object that the tool bar shows, rather than a
    // button of the panel. The text below is the whole list of undo steps, so all the rows went
    // back in one.
    reset->trigger();
    EXPECT_EQ(undoTexts(), "Reset 14-Way Colour Corrector To Default");
    for (auto *widget : panel->findChildren<DragValWidget *>())
        EXPECT_EQ(widget->value(), 0) << widget->objectName().toStdString();
}

TEST_F(CorrectionResetTest, ADragSendsOneValueThatTheEditorCommitsOnce)
{
    auto *widget = child<DragValWidget>(*panel, "limeBrightness");
    // Sends 10, 20, 30, 40 and 50 without a commit in between, as a drag does. The editor holds
    // them back until commitPending, which leaves one step with the last value. Lime is the fourth
    // sector, hence colours[3].
    for (int step = 1; step <= 5; ++step)
        widget->setValue(step * 10);
    commitPending();
    EXPECT_EQ(undoTexts(), "Set Colour Correction");
    EXPECT_EQ(command_test::committedColour().correction.colours[3].brightness, 50);
}

// ---- Colour replace ----

class ReplacePanelTest : public ::testing::Test
{
protected:
    // The values are in the model before the panel is built, so the tests begin with a panel that
    // shows them. Ids 4 to 7 are the tolerances, softness and strength in tenths of a per cent, 8
    // and 9 the source and target colours, and 14 the method.
    void SetUp() override
    {
        rig.model.values = {
            {4, 500},    {5, 100},   {6, 10},    {7, 1000}, {8, QColor(255, 0, 0)}, {9, QColor(0, 0, 255)}, {10, true},
            {11, false}, {12, true}, {13, true}, {14, 0}};
        enable = rig.model.addAction(0, QStringLiteral("Enable"));
        reset = rig.model.addAction(1, QStringLiteral("Reset To Defaults"));
        // Action ids 2 to 5 land at index 0 to 3, so an index is the id less 2: buttonActions[3]
        // is action 5.
        for (int i = 2; i <= 5; ++i)
            buttonActions.push_back(rig.model.addAction(i, QStringLiteral("action %1").arg(i)));
        panel = std::make_unique<ColourReplacePropertiesWidget>(rig.configuration, &machine);
        rig.model.clearRecords();
    }
    const Ui::ColourReplacePropertiesWidget &ui() const { return panel->form(); }

    PanelRig rig{13, QStringLiteral("Colour Replace")};
    UndoStack undoStack{12u};
    // Declared after the undo stack whose address it takes, and before the panel, which is given
    // the machine's address. Members are destroyed in reverse, so the panel goes first, then the
    // machine, then the stack.
    StateMachine machine{&undoStack, nullptr};
    QAction *enable = nullptr;
    QAction *reset = nullptr;
    std::vector<QAction *> buttonActions;
    std::unique_ptr<ColourReplacePropertiesWidget> panel;
};

TEST_F(ReplacePanelTest, PerCentValuesAndNothingSentBack)
{
    // Each row holds the lowest value allowed and the text for the value from SetUp. Softness is
    // the one that differs: the model says 10, the widget starts at 60, so it shows 6.0% and not
    // 1.0%.
    const struct
    {
        DragValWidget *widget;
        int minimum;
        const char *text;
    } cases[] = {{ui().colourToleranceEdit, 100, "50.0%"},
                 {ui().brightnessToleranceEdit, 100, "10.0%"},
                 {ui().softnessEdit, 60, "6.0%"},
                 {ui().strengthEdit, 0, "100.0%"}};
    for (const auto &c : cases) {
        EXPECT_EQ(c.widget->minimum(), c.minimum) << c.text;
        EXPECT_EQ(c.widget->maximum(), 1000) << c.text;
        EXPECT_EQ(shown(c.widget), QString::fromLatin1(c.text));
    }
    // Strength has a minimum of 0, so zero is shown as it is and not raised as a small softness
    // would be.
    rig.model.announce(7, 0);
    EXPECT_EQ(shown(ui().strengthEdit), QStringLiteral("0.0%"));
    rig.model.announce(7, QVariant());
    EXPECT_EQ(shown(ui().strengthEdit), QStringLiteral("0.0%"));
    EXPECT_TRUE(rig.model.sets.empty()) << "a softness of 10 is shown as 6.0 % and not written back";

    // Changes made on the widgets do go out, each under its own id and in the order they were
    // made. Setting the softness for the first time sends the new 250, not the 60 it was held at.
    ui().softnessEdit->setValue(250);
    ui().colourToleranceEdit->setValue(300);
    EXPECT_EQ(rig.model.sets, (Edits{{6, 250}, {4, 300}}));
}

TEST_F(ReplacePanelTest, SwitchesAndMethod)
{
    EXPECT_TRUE(ui().hueEnableEdit->isChecked());
    EXPECT_FALSE(ui().saturationEnableEdit->isChecked());
    // The matte switch starts on and the saturation switch off, so the two clicks cover both
    // directions: false goes out under 13 and true under 11.
    ui().viewMatteEdit->click();
    ui().saturationEnableEdit->click();
    EXPECT_EQ(rig.model.sets, (Edits{{13, false}, {11, true}}));

    rig.model.sets.clear();
    // QComboBox emits currentIndexChanged here but not activated, so the panel sends on a signal
    // that also fires when it shows a value from the model. That is why the announcements below
    // must be checked to send nothing.
    ui().methodEdit->setCurrentIndex(1);
    EXPECT_EQ(ui().methodEdit->itemText(1), QStringLiteral("Transform To Colour"));
    EXPECT_EQ(rig.model.sets, (Edits{{14, 1}}));
    rig.model.sets.clear();
    // The methods have the data 0 and 1, so 2 matches no entry and the box shows no choice instead
    // of keeping the old one. A known value then brings the choice back.
    rig.model.announce(14, 2);
    EXPECT_EQ(ui().methodEdit->currentIndex(), -1);
    rig.model.announce(14, 0);
    EXPECT_EQ(ui().methodEdit->currentIndex(), 0);
    EXPECT_TRUE(rig.model.sets.empty());

    // No flags are applied.
    rig.model.announceFlags(7, AbstractPropertyModel::Flags());
    // The flags announced had neither Enabled nor Visible set, and the widget still accepts input.
    EXPECT_TRUE(ui().strengthEdit->isEnabled());
}

TEST_F(ReplacePanelTest, ButtonsCarryTheModelsActions)
{
    EXPECT_EQ(panel->toolBar()->actions().first(), enable);
    EXPECT_TRUE(panel->toolBar()->actions().contains(reset));
    // Each button has to hold the model's own action, not a copy, so that its state and its
    // trigger are those of the model.
    EXPECT_EQ(ui().pickSourceFromVideoButton->defaultAction(), buttonActions[0]);
    EXPECT_EQ(ui().pickTargetFromVideoButton->defaultAction(), buttonActions[1]);
    EXPECT_EQ(ui().sourceToTargetButton->defaultAction(), buttonActions[2]);
    EXPECT_EQ(ui().targetToSourceButton->defaultAction(), buttonActions[3]);
}

TEST_F(ReplacePanelTest, ColoursReachTheButtonsAndAnOpenPicker)
{
    // The button's colour is optional, so the expected value is wrapped as well; an empty button
    // would not compare equal to red.
    EXPECT_EQ(ui().sourceColourButton->colour(), std::optional<QRgba64>(QColor(255, 0, 0).rgba64()));
    EXPECT_EQ(ui().targetColourButton->colour(), std::optional<QRgba64>(QColor(0, 0, 255).rgba64()));
    // A text that is no colour shows as black. The blue from before does not stay, unlike a number
    // widget, which keeps its value when it is sent an invalid variant.
    rig.model.announce(9, QStringLiteral("no colour"));
    EXPECT_EQ(ui().targetColourButton->colour(), std::optional<QRgba64>(QColor(0, 0, 0).rgba64()));
    EXPECT_TRUE(rig.model.sets.empty());

    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    QTest::mouseClick(ui().sourceColourButton, Qt::LeftButton);
    ASSERT_TRUE(panel->sourcePicker().isOpen());
    // The picker's content is a plain widget to its holder; the cast gives null if something else
    // was put in.
    auto *picker = qobject_cast<ColourPickerWidget *>(panel->sourcePicker().content());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->colour(), QColor(255, 0, 0).rgba64());

    // "<-" copies the target onto the source: the model's answer reaches button and picker.
    QObject::connect(buttonActions[3], &QAction::triggered, [this] { rig.model.announce(8, QColor(0, 255, 0)); });
    // The click triggers the default action of the button, and the handler connected above answers
    // as a model would, by announcing green for id 8.
    QTest::mouseClick(ui().targetToSourceButton, Qt::LeftButton);
    EXPECT_EQ(ui().sourceColourButton->colour(), std::optional<QRgba64>(QColor(0, 255, 0).rgba64()));
    EXPECT_EQ(picker->colour(), QColor(0, 255, 0).rgba64());
    EXPECT_TRUE(rig.model.sets.empty()) << "the model's colour in the picker is not sent back";

    // A colour picked goes to the model at once.
    panel->setSourceColour(QColor(1, 2, 3).rgba64());
    EXPECT_EQ(rig.model.sets, (Edits{{8, QColor(1, 2, 3)}}));
    // Closed by hand, so that the picker is not left open while the panel is destroyed.
    panel->sourcePicker().content()->close();
}

TEST_F(ReplacePanelTest, HidingEndsAPickFromTheVideo)
{
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    // The machine acts on its events only when they are processed, so each step of this test is
    // followed by such a call. This first one settles the machine before the pick starts.
    machine.processPendingEvents();
    machine.post(StateMachine::startColourPickerEvent);
    machine.processPendingEvents();
    // Without this check the test could pass with a pick that never began, since the state would
    // be missing at the end as well.
    ASSERT_TRUE(machine.configuration().contains(machine.colourPickerState()));
    panel->hide();
    machine.processPendingEvents();
    EXPECT_FALSE(machine.configuration().contains(machine.colourPickerState()));
    // Leaving the pick is not enough: the machine must be back in its idle state.
    EXPECT_TRUE(machine.configuration().contains(machine.idleState()));
}

TEST_F(ReplacePanelTest, ALanguageChangeRenamesTheMethodsAndKeepsTheirData)
{
    // Chooses the second method first. A rebuild of the list that dropped the choice or fell back
    // to the first entry would be seen below.
    rig.model.announce(14, 1);
    panel_testing::ShoutingTranslator translator("ColourReplacePropertiesWidget");
    QCoreApplication::installTranslator(&translator);
    panel->retranslate();
    // Removed before the checks, so that a failing check cannot leave the translator in place for
    // the tests after it.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(ui().methodEdit->itemText(0), QStringLiteral("SET TO COLOUR"));
    EXPECT_EQ(ui().methodEdit->itemText(1), QStringLiteral("TRANSFORM TO COLOUR"));
    // The data is what maps an entry to the model's value, so it has to survive the change of
    // text, and the renaming must not look like a choice by the user.
    EXPECT_EQ(ui().methodEdit->itemData(1).toInt(), 1);
    EXPECT_EQ(ui().methodEdit->currentIndex(), 1);
    EXPECT_TRUE(rig.model.sets.empty());
}

// The replace panel over the real model and editor: a copy reaches the open picker.
class ReplaceModelTest : public property_model_test::ColourStageTest
{
protected:
    void SetUp() override
    {
        ColourStageTest::SetUp();
        command_test::editColour([](ColourPreset &colour) {
            colour.replace.source = QColor(Qt::red);
            colour.replace.target = QColor(Qt::green);
        });
        model = std::make_unique<ColourReplacePropertyModel>(&editor, nullptr);
        model->reload();
        configuration = std::make_shared<panel_testing::ModelConfiguration>(engine, factory, 13, model.get());
        // No state machine is given here, as this fixture only deals with colours and values that
        // go through the model and editor.
        panel = std::make_unique<ColourReplacePropertiesWidget>(configuration, nullptr);
    }
    // The panel goes before the configuration and model it was built over, and all three before
    // the base class takes down its part.
    void TearDown() override
    {
        panel.reset();
        configuration.reset();
        model.reset();
        ColourStageTest::TearDown();
    }

    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    std::unique_ptr<ColourReplacePropertyModel> model;
    std::shared_ptr<PlatformConfiguration> configuration;
    std::unique_ptr<ColourReplacePropertiesWidget> panel;
};

TEST_F(ReplaceModelTest, ACopyReachesTheOpenPickerAndEditsGoThroughTheEditor)
{
    const Ui::ColourReplacePropertiesWidget &ui = panel->form();
    EXPECT_EQ(ui.sourceColourButton->colour(), std::optional<QRgba64>(QColor(Qt::red).rgba64()));
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    QTest::mouseClick(ui.sourceColourButton, Qt::LeftButton);
    auto *picker = qobject_cast<ColourPickerWidget *>(panel->sourcePicker().content());
    ASSERT_NE(picker, nullptr);

    // No handler stands in for the model here: the real action copies the green target onto the
    // source, and the change comes back through the model to the button and the picker that is
    // already open.
    QTest::mouseClick(ui.targetToSourceButton, Qt::LeftButton);
    // The edit is pending until this call, so the stored colour and the undo text can only be
    // checked after it.
    commitPending();
    EXPECT_EQ(command_test::committedColour().replace.source, QColor(Qt::green));
    EXPECT_EQ(ui.sourceColourButton->colour(), std::optional<QRgba64>(QColor(Qt::green).rgba64()));
    EXPECT_EQ(picker->colour(), QColor(Qt::green).rgba64());
    // The text is the complete list, so showing green in the open picker has not sent a second
    // edit.
    EXPECT_EQ(undoTexts(), "Set Colour Replace Source Colour");
    panel->sourcePicker().content()->close();

    // An ordinary value takes the same path through the editor: 420, which is 42.0%, is stored
    // once committed.
    ui.strengthEdit->setValue(420);
    commitPending();
    EXPECT_EQ(command_test::committedColour().replace.strength, 420);
}

// ---- Colour curves ----

class CurvesPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The current curve is an unsigned index, and 1 is used so that it differs from the first
        // entry.
        rig.model.values = {{4, 1u}};
        toggle = rig.model.addAction(0, QStringLiteral("Enable"));
        // The object name lets the test recognise this action on the tool bar without relying on
        // its text.
        toggle->setObjectName(QStringLiteral("colourCurvesToggle"));
        rig.model.addAction(1, QStringLiteral("Reset To Defaults"));
        resetCurrent = rig.model.addAction(2, QStringLiteral("Reset Current Curve To Default"));
        panel = std::make_unique<ColourCurvesPropertiesWidget>(rig.configuration);
        rig.model.clearRecords();
    }
    QComboBox *curves() const { return child<QComboBox>(*panel, "curveEdit"); }
    CurveView *view() const { return child<CurveView>(*panel, "curveView"); }

    PanelRig rig{15, QStringLiteral("Colour Curves")};
    QAction *toggle = nullptr;
    QAction *resetCurrent = nullptr;
    std::unique_ptr<ColourCurvesPropertiesWidget> panel;
};

TEST_F(CurvesPanelTest, ChoosingACurveGoesThroughTheModel)
{
    EXPECT_EQ(panel->toolBar()->actions().first()->objectName(), QStringLiteral("colourCurvesToggle"));
    EXPECT_EQ(child<QToolButton>(*panel, "resetCurrentButton")->defaultAction(), resetCurrent);
    EXPECT_EQ(curves()->currentIndex(), 1);
    EXPECT_EQ(curves()->itemText(2), QStringLiteral("Green"));
    EXPECT_EQ(view()->currentCurve(), 1);

    // Emits activated, the signal of a choice by the user. It leaves the box's own index alone, so
    // the view below can only have changed if the panel moved it itself.
    emit curves()->activated(2);
    EXPECT_EQ(rig.model.sets, (Edits{{4, 2}}));
    EXPECT_EQ(view()->currentCurve(), 1) << "the view follows the model's answer only";
    // The fake's announcement plays the model's answer, and only now does the view go to the
    // chosen curve.
    rig.model.announce(4, 2u);
    EXPECT_EQ(view()->currentCurve(), 2);

    // The largest 32-bit unsigned number, which is what -1 becomes when made unsigned, stands for
    // no curve. Both the box and the view turn it back into -1.
    rig.model.announce(4, 4294967295u);
    EXPECT_EQ(curves()->currentIndex(), -1);
    EXPECT_EQ(view()->currentCurve(), -1);
}

TEST_F(CurvesPanelTest, FollowingTheLeaderClearsTheCurrentCurveAndEditingStartsAtWhite)
{
    // Reports the panel as a member of an active group. Its content is then disabled and the model
    // is told that no curve is current.
    stacking_test::reportStackingState(rig.model, StackingMode::Member, true, true);
    EXPECT_FALSE(panel->contentWidget()->isEnabled());
    EXPECT_EQ(rig.model.sets, (Edits{{4, QVariant::fromValue(4294967295u)}}));
    rig.model.sets.clear();
    rig.model.announce(StackingPropertyModel::StackGroupActiveProperty, true);
    EXPECT_TRUE(rig.model.sets.empty()) << "the same state twice sends nothing";
    // Leaving the group sends 0, the white curve. The curve 1 that was current before is not
    // brought back.
    rig.model.announce(StackingPropertyModel::StackGroupActiveProperty, false);
    EXPECT_TRUE(panel->contentWidget()->isEnabled());
    EXPECT_EQ(rig.model.sets, (Edits{{4, QVariant::fromValue(0u)}}));
}

TEST_F(CurvesPanelTest, ALanguageChangeRenamesTheCurvesAndKeepsTheCurrentOne)
{
    panel_testing::ShoutingTranslator translator("ColourCurvesPropertiesWidget");
    QCoreApplication::installTranslator(&translator);
    // Called directly, so the test does not wait for a language change event to be delivered.
    panel->retranslate();
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(curves()->itemText(0), QStringLiteral("WHITE"));
    EXPECT_EQ(curves()->itemText(3), QStringLiteral("BLUE"));
    EXPECT_EQ(curves()->currentIndex(), 1);
    EXPECT_TRUE(rig.model.sets.empty());
}

// A configuration holding a fake curves property model and a real curve model.
class CurvesConfiguration : public panel_testing::ModelConfiguration
{
public:
    CurvesConfiguration(const ZentavoAppEngine &engine, PlatformModelFactory &factory, AbstractPropertyModel *model,
                        ColourCurveModel *curves)
        : ModelConfiguration(engine, factory, 15, model), m_curves(curves)
    { }
    // Overridden to give the panel a real curve model, which the plain model configuration is not
    // handed.
    ColourCurveModelRole *colourCurveModel() const override { return m_curves; }

private:
    // Not owned: the test keeps the curve model on its stack, declared before the panel so that it
    // outlives it.
    ColourCurveModel *m_curves;
};

TEST(CurvesViewTest, TheViewShowsTheConfigurationsCurveModel)
{
    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    FakePropertyModel model(QStringLiteral("Colour Curves"));
    // Set before the panel is built, and it differs from the 0 and 1 used elsewhere, so the view
    // must have read it from the model.
    model.values[4] = 3u;
    ColourCurveModel curves(nullptr);
    ColourCurvesPropertiesWidget panel(std::make_shared<CurvesConfiguration>(engine, factory, &model, &curves));
    auto *view = child<CurveView>(panel, "curveView");
    EXPECT_EQ(view->model(), &curves);
    EXPECT_TRUE(view->isLabelVisible());
    EXPECT_EQ(view->currentCurve(), 3);

    // Without a curve model the view stays empty and the choice still works.
    PanelRig rig(15);
    // This rig's configuration is given no curve model; building the panel must still work and
    // leave the view without one.
    ColourCurvesPropertiesWidget empty(rig.configuration);
    EXPECT_EQ(child<CurveView>(empty, "curveView")->model(), nullptr);
}

// ---- 3D LUT ----

class LutPanelTest : public ::testing::Test
{
protected:
    // The value ids are 0 for the path, 1 for the name, 2 for the source and 4 for the strength in
    // tenths of a per cent.
    void SetUp() override
    {
        rig.model.values = {
            {0, QStringLiteral("/luts/film.cube")}, {1, QStringLiteral("Film")}, {2, QStringLiteral("File")}, {4, 500}};
        // Action ids are counted apart from value ids: action 0 is the switch and action 2 the
        // browse button, while values 0 and 2 are texts.
        rig.model.addAction(0, QStringLiteral("3D LUT"));
        browse = rig.model.addAction(2, QStringLiteral("Browse"));
        panel = std::make_unique<ColourLutPropertiesWidget>(rig.configuration);
        rig.model.clearRecords();
    }
    QDoubleSpinBox *spinBox() const { return child<QDoubleSpinBox>(*panel, "strengthSpinBox"); }
    VortanSlider *slider() const { return child<VortanSlider>(*panel, "strengthSlider"); }

    PanelRig rig{16, QStringLiteral("3D LUT")};
    QAction *browse = nullptr;
    std::unique_ptr<ColourLutPropertiesWidget> panel;
};

TEST_F(LutPanelTest, ShowsTheTableAndItsStrength)
{
    EXPECT_EQ(child<QLineEdit>(*panel, "fileNameEdit")->text(), QStringLiteral("/luts/film.cube"));
    EXPECT_TRUE(child<QLineEdit>(*panel, "fileNameEdit")->isReadOnly());
    EXPECT_EQ(child<QLabel>(*panel, "sourceDisplay")->text(), QStringLiteral("File"));
    // One value drives two controls on different scales: 500 is 50.0 in the spin box and stays 500
    // on the slider, whose page step of 10 is therefore 1.0%.
    EXPECT_EQ(spinBox()->value(), 50.0);
    EXPECT_EQ(slider()->value(), 500);
    EXPECT_EQ(slider()->pageStep(), 10);
    EXPECT_EQ(child<QToolButton>(*panel, "browseButton")->defaultAction(), browse);
    for (QAction *action : panel->toolBar()->actions())
        EXPECT_NE(action->text(), QStringLiteral("Reset To Defaults")) << "none without the model's action";
    rig.model.announce(4, 1000);
    EXPECT_EQ(spinBox()->text(), QStringLiteral("100.0%"));
    // Without a value the slider goes to 0 and the spin box is blank, so that no strength is shown
    // that the model did not give. The clean text leaves out the suffix, so only the number is
    // compared.
    rig.model.announce(4, QVariant());
    EXPECT_EQ(slider()->value(), 0);
    EXPECT_TRUE(spinBox()->cleanText().isEmpty());
    EXPECT_TRUE(rig.model.sets.empty());
}

TEST_F(LutPanelTest, TypingAndSteppingTheStrength)
{
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    // Key presses need the focus, and selecting everything makes the typed number replace the old
    // one instead of being inserted into it.
    spinBox()->setFocus();
    spinBox()->selectAll();
    QTest::keyClicks(spinBox(), QStringLiteral("12.3"));
    EXPECT_TRUE(rig.model.sets.empty()) << "nothing while typing";
    // Return finishes the input, and only then does 12.3 go out, as 123 tenths. Sending on each
    // key would have stored 1 and 12 on the way.
    QTest::keyClick(spinBox(), Qt::Key_Return);
    EXPECT_EQ(rig.model.sets, (Edits{{4, 123}}));

    rig.model.announce(4, 500);
    rig.model.sets.clear();
    // A step is 1.0%, or 10 tenths. Unlike typing, each one is sent at once, and the next starts
    // from the result of the last: 510, 500, 490.
    spinBox()->stepUp();
    spinBox()->stepDown();
    spinBox()->stepDown();
    EXPECT_EQ(rig.model.sets, (Edits{{4, 510}, {4, 500}, {4, 490}}));
}

TEST_F(LutPanelTest, TheNameRowFollowsTheFlagsAndShowsPlainText)
{
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    auto *name = child<QLabel>(*panel, "nameDisplay");
    EXPECT_TRUE(name->isVisible());
    // Enabled without Visible hides both the name and its label. The panel has to be on screen
    // first, since isVisible is false for a child of a hidden window.
    rig.model.announceFlags(1, AbstractPropertyModel::Enabled);
    EXPECT_FALSE(name->isVisible());
    EXPECT_FALSE(child<QLabel>(*panel, "nameLabel")->isVisible());
    rig.model.announceFlags(1, AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);
    EXPECT_TRUE(name->isVisible());

    // A label left on its automatic format would detect the tags and draw bold text. Here the tags
    // and the entity have to come out letter for letter.
    rig.model.announce(1, QStringLiteral("<b>Film</b> &amp; <i>TV</i>"));
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(name->text(), QStringLiteral("<b>Film</b> &amp; <i>TV</i>"));
}

// The panel over the real model: a ".cube" file imported through it, whose title holds markup.
class LutImportTest : public property_model_test::ColourStageTest
{
protected:
    void SetUp() override
    {
        ColourStageTest::SetUp();
        // The table record has to exist before the model is attached. It is created empty, so the
        // panel starts without a table to show.
        command_test::commitEdit([] {
            Archive::ObjectId id = ColourLutData::TableObjectId;
            Archive::addObject(ColourLutData::TableArrayId, id, Archive::ObjectPtr(std::make_unique<ColourLutData>()));
        });
        model = std::make_unique<ColourLutPropertyModel>(&editor, nullptr);
        // Passes changes of the table array on to the model, which is how a finished import gets
        // to it.
        tables = std::make_unique<property_model_test::ArrayFollower>(
            ColourLutData::TableArrayId,
            [this](const Archive::ArrayChangeSignal &change) { model->colourLutDataChanged(change); });
        model->attach();
        configuration = std::make_shared<panel_testing::ModelConfiguration>(engine, factory, 16, model.get());
        panel = std::make_unique<ColourLutPropertiesWidget>(configuration);
    }
    void TearDown() override
    {
        panel.reset();
        configuration.reset();
        // The follower's callback uses the model, so it has to go before the model does.
        tables.reset();
        model.reset();
        ColourStageTest::TearDown();
    }

    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    // The folder and the file in it are deleted when the fixture is destroyed.
    QTemporaryDir folder;
    std::unique_ptr<ColourLutPropertyModel> model;
    std::unique_ptr<property_model_test::ArrayFollower> tables;
    std::shared_ptr<PlatformConfiguration> configuration;
    std::unique_ptr<ColourLutPropertiesWidget> panel;
};

TEST_F(LutImportTest, AnImportedFileShowsItsNamesAsText)
{
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    auto *name = child<QLabel>(*panel, "nameDisplay");
    EXPECT_FALSE(name->isVisible()) << "no table, no name row";
    EXPECT_TRUE(child<QLineEdit>(*panel, "fileNameEdit")->text().isEmpty());

    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("markup.cube"));
    {
        // The file lives in a block of its own, so it is closed and written out before the import
        // reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The smallest useful table: size 2 asks for 2 * 2 * 2 = 8 lines of three numbers, which
        // the loop adds. The title is what matters here, as it carries the markup into the name.
        QByteArray text = "TITLE \"<b>Warm</b> <img src=x>\"\nLUT_3D_SIZE 2\n";
        for (int i = 0; i < 8; ++i)
            text += "0.5 0.5 0.5\n";
        ASSERT_EQ(file.write(text), text.size());
    }
    // The spy is set up before the import starts, so the signal cannot be missed.
    QSignalSpy finished(model.get(), &ColourLutPropertyModel::importFinished);
    // A true here means only that the import has begun; its outcome comes later with
    // importFinished.
    ASSERT_TRUE(model->importFile(path));
    // Runs the event loop until the signal comes, for at most 120000 ms, or two minutes, and
    // returns as soon as it does.
    ASSERT_TRUE(finished.wait(120000));
    // The signal's first argument tells whether the import worked; a failed one would finish too.
    ASSERT_TRUE(finished.front().front().toBool());

    EXPECT_TRUE(name->isVisible());
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(name->text(), QStringLiteral("<b>Warm</b> <img src=x>"));
    // Only the end of the path is compared, because the temporary folder has a different name on
    // each run.
    EXPECT_TRUE(child<QLineEdit>(*panel, "fileNameEdit")->text().endsWith(QStringLiteral("markup.cube")));
    EXPECT_EQ(child<QLabel>(*panel, "sourceDisplay")->text(), QStringLiteral("File"));
}

// ---- The column ----

TEST(ColourStageEditorsTest, TheColumnMakesThePanelsWhereTheModelsAre)
{
    // Makes the four panels known to the column before createEditor is asked for them. They are
    // built without an editor or state machine, which is enough to check their class.
    installColourStagePanelEditors(nullptr, nullptr);
    const struct
    {
        PropertyId id;
        const char *className;
    } cases[] = {{13, "ColourReplacePropertiesWidget"},
                 {14, "ColourCorrectionPropertiesWidget"},
                 {15, "ColourCurvesPropertiesWidget"},
                 {16, "ColourLutPropertiesWidget"}};
    for (const auto &c : cases) {
        PanelRig rig(int(c.id));
        // The editor comes back without an owner, so the test takes it into a unique pointer.
        std::unique_ptr<QWidget> made(PropertyEditorsWidget::createEditor(rig.configuration, c.id));
        ASSERT_NE(made, nullptr) << c.className;
        EXPECT_STREQ(made->metaObject()->className(), c.className);
        // Picks a rig that holds some other model: 14 when 13 is asked for, and 13 otherwise. The
        // id asked for then has no model, and null must come back instead of an empty panel.
        PanelRig other(int(c.id) == 13 ? 14 : 13);
        EXPECT_EQ(std::unique_ptr<QWidget>(PropertyEditorsWidget::createEditor(other.configuration, c.id)), nullptr);
    }
}

} // namespace colour_stage_panels_test
