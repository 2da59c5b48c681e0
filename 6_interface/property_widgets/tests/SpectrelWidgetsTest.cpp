// The calibration mode's task strip, gamut chart and tool bar over a configuration whose chart
// layers and property models are small fakes: the buttons and their actions, the overlays'
// models, the focus areas, the zooms, the reference gamuts by pixel probes and the tool bar.
#include "property_widgets/SpectrelTaskWidget.h"
#include "property_widgets/SpectrelWidget.h"
#include "property_widgets/StackingOverlayWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include "appengine/selection/PropertyId.h"
#include "appengine/tools/SpectrelTool.h"
#include "engine_record/ToolSet.h"
#include "property_models/ColourSpaceTargetsLayerModel.h"
#include "testing/Grabs.h"
#include "vortan_widgets/ColourTargetItem.h"
#include "vortan_widgets/ColourTargetsLayerItem.h"
#include "vortan_widgets/GamutTrianglesLayerItem.h"
#include "vortan_widgets/SegmentedControl.h"
#include "vortan_widgets/StaticGamutsLayerModel.h"
#include "vortan_widgets/VortanToolButton.h"
#include "vortan_widgets/XYPicker.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using panel_testing::FakePropertyModel;

// Fake chart layers hold points that a test sets by hand; a factory hands them to a configuration,
// and the chart or the strip binds whatever that configuration offers. Tests then read the result
// back as focus rectangles, view transforms, bound models, action texts or pixels. The fakes send
// no signal when their points change, so the chart fixture fills them before the chart gets the
// configuration. The actions are reached through static functions and shared by every chart, strip
// and tool bar, so their state outlives a test and has to be put back.
class PositionsInputLayer : public ColourSpaceTargetsLayerModel, public InputColourSpaceTargetsLayerRole
{
public:
    explicit PositionsInputLayer(QObject *parent) : ColourSpaceTargetsLayerModel(StackGroup(7), parent) { }
    size_t count() const override { return positions.size(); }
    // Uses at(), so an index past the end throws instead of reading beyond the vector.
    QPointF position(size_t index) const override { return positions.at(index); }
    // The three change handlers are empty, so the points move only when a test writes them.
    void selectionChanged(const IdChangeSet &, const IdChangeSet &) override { }
    void activePresetChanged(const Archive::ObjectChangeSignal &) override { }
    void videoInputsChanged(const Archive::ArrayChangeSignal &) override { }
    // Public and written directly. Index 0 is red, 1 green, 2 blue and 3 white, the same numbers
    // that focusRect takes.
    std::vector<QPointF> positions;
};

// The output side of the same fake. It has another stack group and role, and its own points, so a
// test can give one colour different input and output positions.
class PositionsOutputLayer : public ColourSpaceTargetsLayerModel, public OutputColourSpaceTargetsLayerRole
{
public:
    explicit PositionsOutputLayer(QObject *parent) : ColourSpaceTargetsLayerModel(StackGroup(6), parent) { }
    size_t count() const override { return positions.size(); }
    QPointF position(size_t index) const override { return positions.at(index); }
    void selectionChanged(const IdChangeSet &, const IdChangeSet &) override { }
    void activePresetChanged(const Archive::ObjectChangeSignal &) override { }
    void outputColorimetriesChanged(const Archive::ArrayChangeSignal &) override { }
    void fixtureTemplateStatesChanged(const Archive::ArrayChangeSignal &) override { }
    std::vector<QPointF> positions;
};

// A model with one fixed triangle. It gives the chart's fixture gamut item something to bind,
// while adding nothing to the focus rectangles.
class OneTriangle : public GamutTrianglesLayerModel, public SpectrelGamutTrianglesLayerRole
{
public:
    explicit OneTriangle(QObject *parent) : GamutTrianglesLayerModel(parent) { }
    size_t count() const override { return 1; }
    // The index is ignored, which is enough because count() is 1.
    QPolygonF polygon(size_t) const override { return QPolygonF({{0.6, 0.3}, {0.3, 0.6}, {0.2, 0.1}}); }
    void projectOpened() override { }
    void projectClosed() override { }
    void selectionChanged(const IdChangeSet &, const IdChangeSet &) override { }
    void fixtureTemplateStatesChanged(const Archive::ArrayChangeSignal &) override { }
};

// Replaces the creators of the three chart layers with the fakes above; whatever else a
// configuration asks for still comes from RecordingModelFactory.
class LayerFactory : public configuration_test::RecordingModelFactory
{
public:
    using RecordingModelFactory::RecordingModelFactory;
    InputColourSpaceTargetsLayerRole *createInputColourSpaceTargetsLayerModel(PlatformConfiguration &c) override
    {
        // The configuration becomes the layer's parent. The caller sees only the role, so a test
        // has to cast back to reach positions.
        return new PositionsInputLayer(&c);
    }
    OutputColourSpaceTargetsLayerRole *createOutputColourSpaceTargetsLayerModel(PlatformConfiguration &c) override
    {
        return new PositionsOutputLayer(&c);
    }
    SpectrelGamutTrianglesLayerRole *createSpectrelGamutTrianglesLayerModel(PlatformConfiguration &c) override
    {
        return new OneTriangle(&c);
    }
};

// A configuration with at most two registered property models and no pipeline tiles, which is all
// that the strip and the chart are given here.
class CalibrationConfiguration : public PlatformConfiguration
{
public:
    CalibrationConfiguration(const ZentavoAppEngine &engine, PlatformModelFactory &factory,
                             AbstractPropertyModel *globalColour, AbstractPropertyModel *testPattern)
        : PlatformConfiguration(false, true, engine, factory, std::make_shared<VarroPlatformDefinition>(), nullptr)
    {
        // A null model is not registered at all, instead of being registered as null. That lets a
        // test build a configuration in which the lookup of this property finds nothing.
        if (globalColour)
            registerPropertyModel(PropertyIds::GlobalColour, globalColour);
        if (testPattern)
            registerPropertyModel(PropertyIds::TestPattern, testPattern);
    }
    std::vector<PipelineTileGroup> getPipelineTileGroups() const override { return {}; }
    PipelineTileGroup getPipelineSystemGroup() const override { return {}; }

    // Casts from the role that the base class hands out to the fake that the factory made. The
    // result would be null with another factory, and the tests use it unchecked.
    PositionsInputLayer *input() const { return dynamic_cast<PositionsInputLayer *>(inputColourSpaceTargets()); }
    PositionsOutputLayer *output() const { return dynamic_cast<PositionsOutputLayer *>(outputColourSpaceTargets()); }
};

// Holds what a configuration is built from. The property models are members, lent out as plain
// pointers, so they have to outlive the binding to them.
class SpectrelWidgetsTest : public ::testing::Test
{
protected:
    // The tool set is put in place here, before a test can build its first configuration from the
    // engine.
    SpectrelWidgetsTest() { engine.toolSet = std::make_unique<ToolSet>(); }

    std::shared_ptr<CalibrationConfiguration> makeConfiguration(AbstractPropertyModel *globalColour,
                                                                AbstractPropertyModel *testPattern)
    {
        return std::make_shared<CalibrationConfiguration>(engine, factory, globalColour, testPattern);
    }

    configuration_test::Log log;
    // The factory takes the log, and members are built in the order of their declaration, so the
    // log has to stay above it.
    LayerFactory factory{log};
    ZentavoAppEngine engine;
    SpectrelTool tool{nullptr};
    FakePropertyModel globalColour{QStringLiteral("Global Colour")};
    FakePropertyModel testPattern{QStringLiteral("Test Pattern")};
};

// ---- The task strip ----------------------------------------------------------------------------

TEST_F(SpectrelWidgetsTest, TaskButtonsCarryTheToolsActions)
{
    SpectrelTaskWidget strip;
    EXPECT_EQ(strip.objectName(), "SpectrelTaskWidget");
    const auto &outputs = SpectrelTool::outputActions();
    // Pairs each button with its action by position: white, red, green, blue, cyan, magenta,
    // yellow, then video. Reordering outputActions() would still compile but put the wrong colour
    // on a button; this table catches that.
    const std::pair<QToolButton *, QAction *> buttons[] = {
        {strip.overbrightButton, SpectrelTool::overbrightAction()},
        {strip.outOfGamutButton, SpectrelTool::outOfGamutAction()},
        {strip.whiteButton, outputs[0]},
        {strip.redButton, outputs[1]},
        {strip.greenButton, outputs[2]},
        {strip.blueButton, outputs[3]},
        {strip.cyanButton, outputs[4]},
        {strip.magentaButton, outputs[5]},
        {strip.yellowButton, outputs[6]},
        {strip.videoButton, outputs[7]},
    };
    // The conversion cuts off the fraction, so a scaled side of 35.2 gives 35 pixels.
    const int side = int(dpiScaled(32));
    for (const auto &[button, action] : buttons) {
        // A button without an action returns null as its default action, so two nulls would
        // compare equal below. This check rules that out.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(button->defaultAction(), action) << button->objectName().toStdString();
        EXPECT_EQ(button->iconSize(), QSize(side, side));
        EXPECT_TRUE(button->autoRaise());
    }

    // The segments follow the tool's three actions.
    ASSERT_EQ(strip.showTargetEdit->count(), 3);
    EXPECT_EQ(strip.showTargetEdit->indexOfAction(SpectrelTool::targetPatternOffAction()), 0);
    EXPECT_EQ(strip.showTargetEdit->indexOfAction(SpectrelTool::targetPatternStickyAction()), 2);
    // The action is checked, not the segment, to show that the control follows a change made
    // elsewhere.
    SpectrelTool::targetPatternMomentaryAction()->setChecked(true);
    EXPECT_EQ(strip.showTargetEdit->currentIndex(), 1);
    EXPECT_EQ(strip.showTargetEdit->itemText(1), SpectrelTool::targetPatternMomentaryAction()->text());

    strip.show();
    EXPECT_EQ(strip.showTagetLabel->text(), "Show target colour on edit");
    QWidget plain;
    // A bare grid layout on a plain widget reports the style's default spacing. The strip has to
    // use half of it, rounded down: a default of 9 would give 4.
    auto *reference = new QGridLayout(&plain);
    EXPECT_EQ(strip.spectrelTaskLayout->spacing(), reference->spacing() / 2);
    EXPECT_EQ(strip.spectrelTaskLayout->columnStretch(0), 1);
    EXPECT_EQ(strip.spectrelTaskLayout->rowStretch(0), 1);
    EXPECT_EQ(strip.spectrelTaskLayout->contentsMargins(), QMargins(4, 4, 4, 4));
    // The inner groups add no margins of their own, so the strip's outer margin of 4 is the only
    // one around the buttons.
    for (QWidget *group :
         {strip.colourZebraControlsWidget, strip.testPatternControlsWidget, strip.videoControlsWidget}) {
        EXPECT_EQ(group->layout()->contentsMargins(), QMargins());
        EXPECT_EQ(group->layout()->spacing(), int(dpiScaled(1)));
    }
}

TEST_F(SpectrelWidgetsTest, OverlaysFollowTheirModelsAndAreRebound)
{
    SpectrelTaskWidget strip;
    ASSERT_NE(strip.colourHighlightOverlay(), nullptr);
    EXPECT_EQ(strip.colourHighlightOverlay()->target(), strip.colourZebraControlsWidget);
    EXPECT_EQ(strip.testColourOverlay()->target(), strip.testPatternControlsWidget);
    EXPECT_EQ(strip.videoOverlay()->target(), strip.videoControlsWidget);
    // The video overlay is active before there is any configuration. An active overlay also
    // disables its target while it follows.
    EXPECT_TRUE(strip.videoOverlay()->isOverlayActive());

    auto first = makeConfiguration(&globalColour, &testPattern);
    strip.setPlatformConfiguration(first);
    EXPECT_EQ(strip.colourHighlightOverlay()->model(), &globalColour);
    EXPECT_EQ(strip.testColourOverlay()->model(), &testPattern);
    // The test colour and the video overlay share one model; only the highlight overlay follows
    // the global colour.
    EXPECT_EQ(strip.videoOverlay()->model(), &testPattern);

    // This model is destroyed before the strip, which was declared first. The strip has let go of
    // it by then, through the null configuration at the end.
    FakePropertyModel otherPattern;
    auto second = makeConfiguration(nullptr, &otherPattern);
    // Switches straight from one configuration to the next with no null between, so the strip
    // itself has to drop the old models, even where the new configuration has none to replace
    // them.
    strip.setPlatformConfiguration(second);
    EXPECT_EQ(strip.colourHighlightOverlay()->model(), nullptr) << "a missing registration gives no model";
    EXPECT_EQ(strip.testColourOverlay()->model(), &otherPattern);
    EXPECT_EQ(strip.videoOverlay()->model(), &otherPattern);

    strip.setPlatformConfiguration(nullptr);
    for (StackingOverlayWidget *overlay :
         {strip.colourHighlightOverlay(), strip.testColourOverlay(), strip.videoOverlay()})
        EXPECT_EQ(overlay->model(), nullptr);
}

// ---- The gamut chart ---------------------------------------------------------------------------

TEST(SpectrelGamutArea, PointCloudRectangles)
{
    struct Case
    {
        std::vector<QPointF> points;
        QRectF expected;
    };
    // All three cases fit one rule, applied to each axis alone: add 0.01 on both sides, and grow
    // to at least 0.1 around the centre. In the second case, x goes from 0.3 to 0.32, while y
    // would reach only 0.07 and so becomes 0.1, from 0.375 to 0.475.
    const Case cases[] = {
        // A box of 0.01 x 0.01 grows to 0.1 x 0.1 around its centre.
        {{{0.68, 0.32}, {0.69, 0.31}}, QRectF(QPointF(0.635, 0.265), QPointF(0.735, 0.365))},
        // 0.3 wide, 0.05 high: 0.01 beyond in x, 0.025 in y.
        {{{0.2, 0.4}, {0.5, 0.45}}, QRectF(QPointF(0.19, 0.375), QPointF(0.51, 0.475))},
        {{{0.3127, 0.329}}, QRectF(QPointF(0.2627, 0.279), QPointF(0.3627, 0.379))},
    };
    for (const Case &c : cases) {
        const auto rect = SpectrelWidget::pointCloudRect(c.points);
        // The optional is dereferenced below, so an empty one has to end the test here.
        ASSERT_TRUE(rect.has_value());
        EXPECT_NEAR(rect->left(), c.expected.left(), 1e-9);
        EXPECT_NEAR(rect->right(), c.expected.right(), 1e-9);
        // In a QRectF the top is the smaller y, which on a chart is the lower edge.
        EXPECT_NEAR(rect->top(), c.expected.top(), 1e-9);
        EXPECT_NEAR(rect->bottom(), c.expected.bottom(), 1e-9);
    }
    // No points give no rectangle, not an empty one. A focus action can thereby tell that it has
    // nothing to show.
    EXPECT_FALSE(SpectrelWidget::pointCloudRect({}).has_value());
}

// Adds a chart of fixed size bound to a configuration with four input and four output points.
class SpectrelChartTest : public SpectrelWidgetsTest
{
protected:
    void SetUp() override
    {
        chart = std::make_unique<SpectrelWidget>();
        chart->resize(600, 500);
        configuration = makeConfiguration(&globalColour, &testPattern);
        // Filled before the chart is given the configuration, so the markers are there from the
        // first binding.
        configuration->input()->positions = {{0.68, 0.32}, {0.265, 0.69}, {0.15, 0.06}, {0.3127, 0.329}};
        // Two entries are traps: green at the origin stands for no target, and white at (0.5, 0.5)
        // lies far from the input white, so a focus area that wrongly took either would come out
        // much too large.
        configuration->output()->positions = {{0.69, 0.31}, {0.0, 0.0}, {0.16, 0.05}, {0.5, 0.5}};
        chart->setPlatformConfiguration(configuration);
    }
    // The switch belongs to a shared action and would otherwise stay off for the next test.
    void TearDown() override { SpectrelWidget::sharedAction(SpectrelWidget::ShowStandardGamuts)->setChecked(true); }

    // The horizontal scale of the view, in pixels per unit of chart x.
    double scale() const { return chart->picker()->transform().m11(); }

    std::unique_ptr<SpectrelWidget> chart;
    std::shared_ptr<CalibrationConfiguration> configuration;
};

// The ASSERT leaves only this helper, so after an empty optional the calling test is marked as
// failed but still runs on.
void expectRect(const std::optional<QRectF> &actual, const QRectF &expected)
{
    ASSERT_TRUE(actual.has_value());
    EXPECT_NEAR(actual->left(), expected.left(), 1e-9);
    EXPECT_NEAR(actual->right(), expected.right(), 1e-9);
    EXPECT_NEAR(actual->top(), expected.top(), 1e-9);
    EXPECT_NEAR(actual->bottom(), expected.bottom(), 1e-9);
}

TEST_F(SpectrelChartTest, FocusTakesTheInputOutputAndFixturePointsOfOneColour)
{
    // Red: input (0.68, 0.32) and output (0.69, 0.31); the fake gamut layer has no point cloud.
    expectRect(chart->focusRect(0), QRectF(QPointF(0.635, 0.265), QPointF(0.735, 0.365)));
    // Green: the output at (0, 0) is no target and is left out.
    expectRect(chart->focusRect(1), QRectF(QPointF(0.215, 0.64), QPointF(0.315, 0.74)));
    // White never takes the output.
    expectRect(chart->focusRect(3), QRectF(QPointF(0.2627, 0.279), QPointF(0.3627, 0.379)));

    // No input target (0, 0) keeps the view off the origin: only the output counts.
    configuration->input()->positions[0] = QPointF();
    // The output red alone, 0.69 and 0.31, with 0.05 on each side. The point was changed behind
    // the chart's back, so focusRect has to read the models anew on each call.
    expectRect(chart->focusRect(0), QRectF(QPointF(0.64, 0.26), QPointF(0.74, 0.36)));

    // No point at all: the view stays where it was.
    configuration->input()->positions.clear();
    // Shown before the transform is noted, because showing the chart fits it again and would
    // change the transform.
    chart->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chart.get()));
    const QTransform before = chart->picker()->transform();
    // White has an output point even now, but since that is never taken the action finds no area.
    SpectrelWidget::sharedAction(SpectrelWidget::FocusWhite)->trigger();
    EXPECT_EQ(chart->picker()->transform(), before);
    EXPECT_FALSE(chart->focusRect(3).has_value());

    // A focus action fits its area into the view.
    configuration->input()->positions = {{0.68, 0.32}};
    SpectrelWidget::sharedAction(SpectrelWidget::FocusRed)->trigger();
    // Maps the visible pixels back to chart coordinates, which tells what the user sees after the
    // fit.
    const QRectF shown = chart->picker()->mapToScene(chart->picker()->viewport()->rect()).boundingRect();
    EXPECT_TRUE(
        shown.adjusted(-1e-3, -1e-3, 1e-3, 1e-3).contains(QRectF(QPointF(0.635, 0.265), QPointF(0.735, 0.365))));
    // Fitted tightly along one axis (a view margin of a few pixels aside).
    EXPECT_NEAR(std::min(shown.width(), shown.height()), 0.1, 0.01);

    chart->setPlatformConfiguration(nullptr);
    EXPECT_FALSE(chart->focusRect(0).has_value());
}

TEST_F(SpectrelChartTest, ZoomsByActionsAndWheel)
{
    chart->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chart.get()));
    // The scale after the first show is the yardstick for all the zooms below.
    const double fitted = scale();
    ASSERT_GT(fitted, 0);
    // The fit is the lower limit of the zoom, so this step must leave the scale alone.
    SpectrelWidget::sharedAction(SpectrelWidget::ZoomOut)->trigger();
    EXPECT_NEAR(scale(), fitted, fitted * 1e-6) << "zooming out of the fit fits again";
    SpectrelWidget::sharedAction(SpectrelWidget::ZoomIn)->trigger();
    SpectrelWidget::sharedAction(SpectrelWidget::ZoomIn)->trigger();
    SpectrelWidget::sharedAction(SpectrelWidget::ZoomOut)->trigger();
    // Two steps in and one out leave one step in, and one step is a factor of 2: 1, 2, 4, then 2
    // times the fit.
    EXPECT_NEAR(scale(), 2 * fitted, fitted * 1e-6);
    SpectrelWidget::sharedAction(SpectrelWidget::ZoomToFit)->trigger();
    EXPECT_NEAR(scale(), fitted, fitted * 1e-6);

    QWidget *viewport = chart->picker()->viewport();
    const QPoint centre = viewport->rect().center();
    // An angle delta of 120 is one notch of an ordinary mouse wheel, turned away from the user.
    QWheelEvent up(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    // Wheel events of a scroll area arrive at its viewport, so the event goes there. sendEvent
    // returns after the event is handled, and the scale can be read at once.
    QCoreApplication::sendEvent(viewport, &up);
    EXPECT_GT(scale(), fitted);

    // Every show fits the whole chart again.
    chart->hide();
    chart->show();
    EXPECT_NEAR(scale(), fitted, fitted * 1e-6);
}

TEST_F(SpectrelChartTest, LayersBindTheConfigurationsModels)
{
    EXPECT_EQ(chart->inputTargetsItem()->model(), configuration->input());
    EXPECT_EQ(chart->outputTargetsItem()->model(), configuration->output());
    EXPECT_NE(chart->fixtureGamutItem()->model(), nullptr);
    // The shape numbers differ so that input and output markers can be told apart on the chart.
    EXPECT_EQ(chart->inputTargetsItem()->targetShape(), 0);
    EXPECT_EQ(chart->outputTargetsItem()->targetShape(), 1);
    // The markers stand where the model puts them.
    ASSERT_EQ(chart->inputTargetsItem()->targets().size(), 4);
    // A marker's position equals the model's point with no conversion, so the scene is measured in
    // chart coordinates.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(chart->inputTargetsItem()->targets()[i]->pos(), configuration->input()->positions[size_t(i)]);

    chart->setPlatformConfiguration(nullptr);
    EXPECT_EQ(chart->inputTargetsItem()->model(), nullptr);
    EXPECT_EQ(chart->outputTargetsItem()->model(), nullptr);
    EXPECT_EQ(chart->fixtureGamutItem()->model(), nullptr);
    // The reference gamuts belong to the chart and not to the configuration, so they stay bound
    // and visible without one.
    EXPECT_EQ(chart->referenceGamutItem()->model(), chart->referenceModel());
    EXPECT_TRUE(chart->referenceGamutItem()->isVisible());
}

TEST_F(SpectrelChartTest, ReferenceGamutsAreTheFourStandardOnes)
{
    const StaticGamutsLayerModel *reference = chart->referenceModel();
    ASSERT_EQ(reference->count(), 4u);
    EXPECT_EQ(reference->entries[0].name, colourSpaceTargetName(Spectrel::RgbTargets::Rec709));
    EXPECT_EQ(reference->entries[3].name, "ACES (AP1)");
    // The corners run red, green, blue, and the first point is not repeated to close the shape.
    EXPECT_EQ(reference->polygon(1), QPolygonF({{0.708, 0.292}, {0.17, 0.797}, {0.131, 0.046}}));
    EXPECT_EQ(reference->polygon(2), QPolygonF({{0.68, 0.32}, {0.265, 0.69}, {0.15, 0.06}}));
    // Index 4 is one past the last entry and gives an empty polygon.
    EXPECT_TRUE(reference->polygon(4).isEmpty());
    EXPECT_EQ(reference->brush(0).color(), QColor(255, 255, 255, 32));
    EXPECT_EQ(reference->pen(0).color(), QColor(255, 255, 255, 64));
    // A cosmetic pen keeps its width in pixels at any zoom. The whole chart is about one unit
    // wide, so a pen measured in chart units would cover it.
    EXPECT_TRUE(reference->pen(0).isCosmetic());
    // Multiplies with the alpha of the brush: 32 of 255 at half opacity leaves a fill of about 6
    // percent.
    EXPECT_DOUBLE_EQ(chart->referenceGamutItem()->opacity(), 0.5);
    EXPECT_DOUBLE_EQ(chart->referenceGamutItem()->zValue(), 1.0);
}

TEST_F(SpectrelChartTest, StandardGamutsSwitchShowsAndHidesThemByPixels)
{
    // Without a configuration the fake triangle and the markers are gone, so only the reference
    // gamuts can change the probed pixel.
    chart->setPlatformConfiguration(nullptr);
    chart->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chart.get()));
    XYPicker *picker = chart->picker();
    // Inside Rec. 2020 and ACES, outside the smaller gamuts.
    const QPoint probe = picker->mapFromScene(QPointF(0.2, 0.72));
    const auto grab = [&] { return Grabs::image(picker->viewport()->grab()); };

    const QImage shown = grab();
    QAction *toggle = SpectrelWidget::sharedAction(SpectrelWidget::ShowStandardGamuts);
    // The first image is valid only with the switch on, which the fixture restores after every
    // chart test.
    ASSERT_TRUE(toggle->isChecked());
    toggle->setChecked(false);
    EXPECT_FALSE(chart->referenceGamutItem()->isVisible());
    EXPECT_TRUE(chart->inputTargetsItem()->isVisible());
    const QImage hidden = grab();
    // The faint white fill lightens the chart beneath it.
    const bool lighter = shown.pixelColor(probe).lightness() > hidden.pixelColor(probe).lightness();
    EXPECT_TRUE(lighter) << Grabs::keep(shown, QStringLiteral("spectrel_chart_gamuts_shown")).toStdString() << " "
                         << Grabs::keep(hidden, QStringLiteral("spectrel_chart_gamuts_hidden")).toStdString();

    // The switch outlives the chart: a new chart starts with the gamuts hidden.
    chart.reset();
    SpectrelWidget again;
    // This chart is never shown. A graphics item's visibility is its own flag and needs no window,
    // unlike that of a widget.
    EXPECT_FALSE(again.referenceGamutItem()->isVisible());
    toggle->setChecked(true);
    EXPECT_TRUE(again.referenceGamutItem()->isVisible());
}

TEST_F(SpectrelChartTest, ToolBarShowsTheSharedActionsInOrder)
{
    SpectrelToolBar bar;
    EXPECT_EQ(bar.objectName(), "SpectrelToolBar");
    // Separators are written as a bar, so one string comparison checks the texts, the grouping and
    // the order together.
    QStringList texts;
    for (QAction *action : bar.actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    // Undo and redo lead when an undo stack exists; none is built here.
    EXPECT_EQ(texts.join(QLatin1Char(',')),
              "|,Zoom In,Zoom Out,Zoom To Fit,|,Show Standard Gamuts,|,Focus Red Point Cloud,"
              "Focus Green Point Cloud,Focus Blue Point Cloud,Focus White Point Cloud");
    EXPECT_EQ(SpectrelWidget::sharedAction(SpectrelWidget::FocusBlue)->toolTip(), "Focus Blue Point Cloud");
    EXPECT_TRUE(SpectrelWidget::sharedAction(SpectrelWidget::ShowStandardGamuts)->isCheckable());
    EXPECT_FALSE(SpectrelWidget::sharedAction(SpectrelWidget::ZoomIn)->isCheckable());
}

TEST_F(SpectrelChartTest, TextsFollowTheLanguage)
{
    SpectrelTaskWidget strip;
    // Each translator serves one context, the class name, so both are needed to reach the chart's
    // actions and the strip's label.
    panel_testing::ShoutingTranslator chartTexts("SpectrelWidget");
    panel_testing::ShoutingTranslator stripTexts("SpectrelTaskWidget");
    QCoreApplication::installTranslator(&chartTexts);
    QCoreApplication::installTranslator(&stripTexts);
    // Qt posts the language change to the widgets, so the texts are new only after the events have
    // run.
    QCoreApplication::processEvents();
    QAction *zoomIn = SpectrelWidget::sharedAction(SpectrelWidget::ZoomIn);
    EXPECT_EQ(zoomIn->text(), "ZOOM IN");
    EXPECT_EQ(zoomIn->toolTip(), "ZOOM IN");
    EXPECT_EQ(strip.showTagetLabel->text(), "SHOW TARGET COLOUR ON EDIT");
    // Translators act on the whole application. They are removed before they go out of scope, and
    // the events run again so that the shared actions have their plain texts back for later tests.
    QCoreApplication::removeTranslator(&stripTexts);
    QCoreApplication::removeTranslator(&chartTexts);
    QCoreApplication::processEvents();
    EXPECT_EQ(zoomIn->text(), "Zoom In");
    EXPECT_EQ(strip.showTagetLabel->text(), "Show target colour on edit");
}

} // namespace
