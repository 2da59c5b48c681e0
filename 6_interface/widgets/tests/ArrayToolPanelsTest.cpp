// The array tool panels over the real array tool model of a small project: ranges from the
// canvas, the position and spacing slots, angles, the rotation flags, the natural radius mark and
// the size warning, driven with QTest keys and mouse drags and checked on the model and in grabs.

#include "widgets/array_tools/ArrayToolCircleWidget.h"
#include "widgets/array_tools/ArrayToolGridWidget.h"
#include "widgets/array_tools/ArrayToolRadialWidget.h"
#include "widgets/array_tools/ArrayToolSingleFixtureWidget.h"

#include "appengine/tools/ArrayToolPropertyModel.h"
#include "command_helpers/ProjectTemplates.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "testing/Grabs.h"
#include "testing/LogCapture.h"
#include "widgets/editors/PositionSpinBox.h"
#include "widgets/editors/RotationSpinBox.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "vortan_widgets/VortanSlider.h"

#include <QApplication>
#include <QLabel>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

using Model = ArrayToolPropertyModel;

// The three keys differ in their first number; the fixture's constructor files templates of 500 x
// 500, 100 x 50 and 200 x 50 pixels under them.
constexpr FixTemplateKey squareKey{1, 1, 0x0ca1};
constexpr FixTemplateKey wideKey{2, 1, 0x0ca1};
constexpr FixTemplateKey doubleWideKey{3, 1, 0x0ca1};

// A platform with the chosen rotation support: 0 none, 1 right angles, 2 any angle.
class RotationPlatform : public OrlenPlatformDefinition
{
public:
    explicit RotationPlatform(quint32 support)
    {
        // Both bits are cleared first so that the base platform's own rotation support cannot show
        // through. A support of 0 then leaves neither set.
        features &= ~(PlatformFeature::FreeRotation | PlatformFeature::Rotation90);
        if (support == 2)
            features |= PlatformFeature::FreeRotation;
        else if (support == 1)
            features |= PlatformFeature::Rotation90;
    }
};

// Sets the key, class and pixel size; the other members keep their defaults. The key has to equal
// the one the library files the template under.
std::shared_ptr<FixtureTemplate> panelTemplate(const FixTemplateKey &key, int width, int height)
{
    auto fixtureTemplate = std::make_shared<FixtureTemplate>();
    fixtureTemplate->key = key;
    fixtureTemplate->fixtureClass = FixtureClass::Fixture;
    fixtureTemplate->horizontalPixels = width;
    fixtureTemplate->verticalPixels = height;
    return fixtureTemplate;
}

// The handle's rectangle as the style lays it out for the slider's present state.
QRect handleRect(const QSlider *slider)
{
    // The option is filled by hand from the slider's public getters, because QSlider's own
    // initStyleOption() is protected.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    // Inverted appearance and a right-to-left layout each flip a horizontal slider; when both
    // apply they cancel out, hence the comparison.
    option.upsideDown = slider->invertedAppearance() != (option.direction == Qt::RightToLeft);
    option.subControls = QStyle::SC_SliderHandle;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

// Presses the handle and drags it `dx` pixels to the right.
void dragHandle(QSlider *slider, int dx)
{
    // The drag is relative to the centre of the handle at its present value, so the slider needs
    // its final size before this is called.
    const QPoint press = handleRect(slider).center();
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, press);
    const QPoint to = press + QPoint(dx, 0);
    // No button caused the move, but the left one is given as held, as in a real drag.
    QMouseEvent move(QEvent::MouseMove, to, slider->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &move);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, to);
}

// Types the text into the spin box, ends the edit with Enter and leaves the box (a box with the
// keyboard focus keeps what the user typed).
void typeValue(QAbstractSpinBox *spinBox, const QString &text)
{
    spinBox->setFocus();
    // Selected so that the typed text replaces the shown value; without it the keys would be
    // inserted into the old number.
    spinBox->selectAll();
    QTest::keyClicks(spinBox, text);
    QTest::keyClick(spinBox, Qt::Key_Enter);
    spinBox->clearFocus();
}

// The marked value of a slider: where a return to the default puts it (signals blocked, so the
// model does not see it), the previous position restored.
int snapMark(VortanSlider *slider)
{
    // Lasts until the return, so the setValue() that restores the position is hidden from the
    // model as well.
    const QSignalBlocker blocker(slider);
    const int before = slider->value();
    slider->resetToDefaultValue();
    const int mark = slider->value();
    slider->setValue(before);
    return mark;
}

// Some pixel of the rectangle differs from its top-left pixel: something is drawn there.
bool hasInk(const QImage &image, const QRect &rect)
{
    // The rectangle has to lie inside the image and is in image pixels, not logical ones. An area
    // of one uniform colour counts as empty, whatever that colour is.
    const QRgb first = image.pixel(rect.topLeft());
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

// One project database, template library and model for each test. Panels are local to the test
// body and share the model, so they are gone before it is destroyed.
class ArrayToolPanelsTest : public ::testing::Test
{
protected:
    ArrayToolPanelsTest()
    {
        library[squareKey] = panelTemplate(squareKey, 500, 500);
        library[wideKey] = panelTemplate(wideKey, 100, 50);
        library[doubleWideKey] = panelTemplate(doubleWideKey, 200, 50);
        // The lookup hands out plain pointers into the library; they stay valid because the map
        // keeps the templates for the fixture's lifetime. An unknown key gives null.
        setLibraryTemplateLookup([this](const FixTemplateKey &key) -> const FixtureTemplate * {
            const auto found = library.find(key);
            return found == library.end() ? nullptr : found->second.get();
        });
        // Room for ten more fixtures.
        auto tracker = std::make_unique<FixtureUsageTracker>();
        tracker->fixtureCount = 1990;
        database.add(USAGE_TRACKER_ARRAY_ID, std::move(tracker), fixtureUsageTrackerRef.objectId);
    }
    // The lookup captures this fixture, so it has to be taken out before the library is destroyed;
    // a later lookup would otherwise reach a dead object.
    ~ArrayToolPanelsTest() override { setLibraryTemplateLookup(nullptr); }

    // Sends a canvas through the model, as a change in the project would; panels that already
    // exist are expected to follow it.
    void setCanvas(int width, int height, double pitch)
    {
        CanvasProperties canvas;
        canvas.capacity.resolution = QSize(width, height);
        // Not-a-number differs from 1.0 too, so the test with that pitch also marks the canvas as
        // interpolated.
        canvas.interpolated = pitch != 1.0;
        canvas.pixelPitch = pitch;
        model.updateCanvas(canvas);
    }

    object_test::ProjectTestDatabase database;
    std::map<FixTemplateKey, std::shared_ptr<FixtureTemplate>> library;
    // Declared last and so destroyed first, while the database and the library still exist.
    Model model{ArrayShapeStates{}};
};

// No canvas is set here, so refreshProperties() has to leave the ranges as the constructors made
// them.
TEST_F(ArrayToolPanelsTest, FreshPanelsKeepTheConstructorRanges)
{
    ArrayToolGridWidget grid(&model);
    ArrayToolCircleWidget circle(&model);
    ArrayToolRadialWidget radial(&model);
    for (AbstractArrayToolWidget *panel :
         {static_cast<AbstractArrayToolWidget *>(&grid), static_cast<AbstractArrayToolWidget *>(&circle),
          static_cast<AbstractArrayToolWidget *>(&radial)})
        panel->refreshProperties();
    EXPECT_EQ(grid.form().xPositionDoubleSpinBox->minimum(), -10000.0);
    EXPECT_EQ(grid.form().xPositionDoubleSpinBox->maximum(), 50000.0);
    EXPECT_EQ(grid.form().yPositionSlider->maximum(), 30000);
    EXPECT_EQ(grid.form().horizontalSpacingDoubleSpinBox->maximum(), 1000.0);
    EXPECT_EQ(circle.form().circleRadiusDoubleSpinBox->maximum(), 10000.0);
    EXPECT_EQ(radial.form().betweenFixturesSlider->maximum(), 1000);
    EXPECT_EQ(grid.form().widthSpinBox->maximum(), 200);
    EXPECT_EQ(radial.form().fixturesPerSpokeSlider->minimum(), 1);
    EXPECT_TRUE(grid.form().arraySizeWarningLabel->isHidden());
    EXPECT_TRUE(circle.form().arraySizeWarningLabel->isHidden());
    EXPECT_TRUE(radial.form().arraySizeWarningLabel->isHidden());
    EXPECT_EQ(grid.form().positionLabel->property("label_style").toInt(), 1);
    EXPECT_EQ(grid.form().arraySizeWarningLabel->property("label_style").toInt(), 4);
    EXPECT_EQ(grid.form().widthLabel->property("label_style").toInt(), 0);
    EXPECT_EQ(radial.form().spacingLabel->text(), QStringLiteral("Spacing"));
    EXPECT_EQ(circle.form().positionLabel->text(), QStringLiteral("Centre"));
}

// Positions run from minus one canvas size to plus two, spacings to half a size and radii to the
// full width, each times the pitch. The panels live through all the rows, so each row after the
// first also has to replace the ranges of the one before.
TEST_F(ArrayToolPanelsTest, RangesFollowCanvasAndPitch)
{
    ArrayToolGridWidget grid(&model);
    ArrayToolCircleWidget circle(&model);
    ArrayToolRadialWidget radial(&model);
    struct Row
    {
        int width;
        int height;
        double pitch;
        // The extent limits the radius and the radial distances. The width is the larger side in
        // each row, so it equals width times pitch.
        double xLow, xHigh, yLow, yHigh, hSpacing, vSpacing, extent, step;
    };
    // Third row: 1921 at a pitch of 2 gives -3842 to 7684. Half of 1921 is cut to 960 before the
    // pitch is applied, so the spacing ends at 1920 and not 1921.
    const Row rows[] = {
        {1920, 1080, 1.0, -1920, 3840, -1080, 2160, 960, 540, 1920, 1},
        {1921, 1080, 1.0, -1921, 3842, -1080, 2160, 960, 540, 1921, 1},
        {1921, 1081, 2.0, -3842, 7684, -2162, 4324, 1920, 1080, 3842, 2},
        {1920, 1080, 0.5, -960, 1920, -540, 1080, 480, 270, 960, 0.5},
    };
    for (const Row &row : rows) {
        const std::string at =
            std::to_string(row.width) + "x" + std::to_string(row.height) + " p " + std::to_string(row.pitch);
        setCanvas(row.width, row.height, row.pitch);
        const auto &g = grid.form();
        EXPECT_EQ(g.xPositionDoubleSpinBox->minimum(), row.xLow) << at;
        EXPECT_EQ(g.xPositionDoubleSpinBox->maximum(), row.xHigh) << at;
        // The sliders hold integers; the expected bounds are whole numbers even at a pitch of 0.5,
        // so the conversion loses nothing.
        EXPECT_EQ(g.xPositionSlider->minimum(), int(row.xLow)) << at;
        EXPECT_EQ(g.xPositionSlider->maximum(), int(row.xHigh)) << at;
        EXPECT_EQ(g.yPositionDoubleSpinBox->minimum(), row.yLow) << at;
        EXPECT_EQ(g.yPositionDoubleSpinBox->maximum(), row.yHigh) << at;
        EXPECT_EQ(g.horizontalSpacingDoubleSpinBox->maximum(), row.hSpacing) << at;
        EXPECT_EQ(g.horizontalSpacingSlider->maximum(), int(row.hSpacing)) << at;
        EXPECT_EQ(g.verticalSpacingDoubleSpinBox->maximum(), row.vSpacing) << at;
        EXPECT_EQ(g.xPositionDoubleSpinBox->singleStep(), row.step) << at;
        EXPECT_EQ(g.verticalSpacingDoubleSpinBox->singleStep(), row.step) << at;
        EXPECT_EQ(circle.form().circleXPositionDoubleSpinBox->maximum(), row.xHigh) << at;
        EXPECT_EQ(circle.form().circleRadiusDoubleSpinBox->maximum(), row.extent) << at;
        EXPECT_EQ(circle.form().circleRadiusSlider->maximum(), int(row.extent)) << at;
        EXPECT_EQ(circle.form().circleRadiusDoubleSpinBox->singleStep(), row.step) << at;
        EXPECT_EQ(radial.form().radialYPositionDoubleSpinBox->minimum(), row.yLow) << at;
        EXPECT_EQ(radial.form().fromCentreDoubleSpinBox->maximum(), row.extent) << at;
        EXPECT_EQ(radial.form().betweenFixturesDoubleSpinBox->maximum(), row.extent) << at;
        EXPECT_EQ(radial.form().betweenFixturesDoubleSpinBox->singleStep(), row.step) << at;
    }
}

TEST_F(ArrayToolPanelsTest, UnusablePitchCountsAsOne)
{
    // Installed before the panel exists, so that messages from its construction are counted as
    // well.
    testing_support::LogCapture log;
    ArrayToolGridWidget grid(&model);
    setCanvas(1920, 1080, 0.0);
    // The model itself still reports 0, which shows that the replacement by 1 takes place in the
    // panel.
    ASSERT_EQ(model.value(Model::UnitScale).toDouble(), 0.0);
    EXPECT_EQ(grid.form().xPositionDoubleSpinBox->minimum(), -1920.0);
    EXPECT_EQ(grid.form().xPositionDoubleSpinBox->singleStep(), 1.0);

    // The anchor stays finite when the position is set.
    grid.setXPosition(10.0);
    grid.setYPosition(-4.0);
    EXPECT_EQ(model.value(Model::XPosition).toDouble(), 10.0);
    EXPECT_TRUE(std::isfinite(model.value(Model::XOrigin).toDouble()));
    EXPECT_TRUE(std::isfinite(model.value(Model::YOrigin).toDouble()));
    // A pitch that is not a number: the ranges and steps stay those of a pitch of 1.
    setCanvas(1920, 1080, std::nan(""));
    // Twice 1920 at a pitch of 1; a pitch that is not a number carried into the product would give
    // no usable range.
    EXPECT_EQ(grid.form().xPositionDoubleSpinBox->maximum(), 3840.0);
    EXPECT_EQ(grid.form().verticalSpacingDoubleSpinBox->singleStep(), 1.0);

    // Two unusable pitches were set, 0 and not-a-number, but the message is expected once, not
    // once per canvas.
    int lines = 0;
    for (const std::string &line : log.lines())
        lines += line.find("pixel pitch") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1) << log.text();
}

TEST_F(ArrayToolPanelsTest, TypedPositionMovesTheAnchorInPitchSteps)
{
    setCanvas(1920, 1080, 0.5);
    ArrayToolGridWidget grid(&model);
    // The canvas was set before the panel was built, so the panel reads the model's present values
    // here instead of waiting for a change.
    grid.refreshProperties();
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy spy(&model, &AbstractPropertyModel::valueChanged);

    // setValue(10, 10), then stepValue(8, 10 / 0.5): the model adds 20 times the pitch.
    typeValue(grid.form().xPositionDoubleSpinBox, QStringLiteral("10"));
    // Position and anchor are checked together: both start at 0, so the anchor's step of 20 times
    // 0.5 has to bring it to 10 as well.
    EXPECT_EQ(model.value(Model::XPosition).toDouble(), 10.0);
    EXPECT_EQ(model.value(Model::XOrigin).toDouble(), 10.0);
    typeValue(grid.form().yPositionDoubleSpinBox, QStringLiteral("-3"));
    EXPECT_EQ(model.value(Model::YPosition).toDouble(), -3.0);
    EXPECT_EQ(model.value(Model::YOrigin).toDouble(), -3.0);
    EXPECT_EQ(grid.form().xPositionSlider->value(), 10);

    // The value already shown: setValue is refused and the zero step too; nothing is announced.
    spy.clear();
    grid.setXPosition(10.0);
    EXPECT_EQ(spy.count(), 0);

    // A step of the spin box reaches the offset slot: position and anchor move by one pitch.
    grid.form().xPositionDoubleSpinBox->setFocus();
    // One key press is one single step, which equals the pitch: 10 becomes 10.5.
    QTest::keyClick(grid.form().xPositionDoubleSpinBox, Qt::Key_Up);
    EXPECT_EQ(model.value(Model::XPosition).toDouble(), 10.5);
    EXPECT_EQ(model.value(Model::XOrigin).toDouble(), 10.5);
}

TEST_F(ArrayToolPanelsTest, SliderDragLandsOnThePitchGrid)
{
    setCanvas(1920, 1080, 3.0);
    ArrayToolGridWidget grid(&model);
    // The value covered by one pixel of a drag depends on the slider's length, so the panel gets a
    // definite size first.
    grid.resize(int(dpiScaled(418)), int(dpiScaled(314)));
    grid.refreshProperties();
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    VortanSlider *slider = grid.form().xPositionSlider;
    dragHandle(slider, int(dpiScaled(37)));
    const double x = model.value(Model::XPosition).toDouble();
    // Needed beside the next check, because a drag without effect would leave 0, which is a
    // multiple of 3 too.
    EXPECT_GT(x, 0.0);
    // Multiples of 3 in this range are exact as doubles, so the remainder can be compared with 0
    // directly.
    EXPECT_EQ(std::fmod(x, 3.0), 0.0) << x;
    EXPECT_EQ(grid.form().xPositionDoubleSpinBox->value(), x);
    // The anchor moved by the same distance.
    EXPECT_EQ(model.value(Model::XOrigin).toDouble(), x);

    // The width slider's drag is a count.
    dragHandle(grid.form().widthSlider, int(dpiScaled(20)));
    // The count is read without the pitch: a value above 1 shows that the drag arrived, and the
    // spin box has to show the same number.
    EXPECT_GT(model.value(Model::Width).toUInt(), 1u);
    EXPECT_EQ(grid.form().widthSpinBox->value(), int(model.value(Model::Width).toUInt()));
}

// Shown spacing is the gap plus the fixture's size, while the model stores the gap alone. With a
// 100 x 50 template, a typed 130 is stored as 30 and a typed 70 as 20.
TEST_F(ArrayToolPanelsTest, SpacingIsShownAsTheDistanceBetweenFixtures)
{
    setCanvas(1920, 1080, 1.0);
    ArrayToolGridWidget grid(&model);
    ArrayToolRadialWidget radial(&model);
    grid.show();
    radial.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    // Before a template the fixture size is 0 (the model's "none yet" is not a size): the typed
    // spacing is the gap.
    grid.refreshProperties();
    typeValue(grid.form().horizontalSpacingDoubleSpinBox, QStringLiteral("60"));
    EXPECT_EQ(model.value(Model::HSpace).toDouble(), 60.0);
    // Back to no gap, so that the 100 shown next comes from the template's width alone.
    model.setValue(Model::HSpace, 0.0);

    model.setFixtureTemplateKey(wideKey);
    EXPECT_EQ(grid.form().horizontalSpacingDoubleSpinBox->value(), 100.0);
    // The marks lie where the gap is 0, that is at the fixture's own width and height.
    EXPECT_EQ(snapMark(grid.form().horizontalSpacingSlider), 100);
    EXPECT_EQ(snapMark(grid.form().verticalSpacingSlider), 50);
    typeValue(grid.form().horizontalSpacingDoubleSpinBox, QStringLiteral("130"));
    EXPECT_EQ(model.value(Model::HSpace).toDouble(), 30.0);
    typeValue(grid.form().verticalSpacingDoubleSpinBox, QStringLiteral("70"));
    EXPECT_EQ(model.value(Model::VSpace).toDouble(), 20.0);
    // The radial panel shows the same vertical gap as the grid: 20 plus the height of 50. Typing
    // 80 there stores 30.
    EXPECT_EQ(radial.form().betweenFixturesDoubleSpinBox->value(), 70.0);
    typeValue(radial.form().betweenFixturesDoubleSpinBox, QStringLiteral("80"));
    EXPECT_EQ(model.value(Model::VSpace).toDouble(), 30.0);

    // A template twice as wide: the gap stays, the shown spacing grows by the width difference.
    model.setFixtureTemplateKey(doubleWideKey);
    EXPECT_EQ(model.value(Model::HSpace).toDouble(), 30.0);
    // 200 wide plus the kept gap of 30; the mark moves to 200 in the same way.
    EXPECT_EQ(grid.form().horizontalSpacingDoubleSpinBox->value(), 230.0);
    EXPECT_EQ(snapMark(grid.form().horizontalSpacingSlider), 200);

    // A step of the spacing goes to the model as a step; the model refuses a gap below -width.
    grid.form().horizontalSpacingDoubleSpinBox->setFocus();
    // The pitch is 1, so one step down takes the stored gap from 30 to 29.
    QTest::keyClick(grid.form().horizontalSpacingDoubleSpinBox, Qt::Key_Down);
    EXPECT_EQ(model.value(Model::HSpace).toDouble(), 29.0);
}

// The fraction is cut off towards zero, not rounded or floored: 179.9 shows as 179 and -45.7 as
// -45.
TEST_F(ArrayToolPanelsTest, AnglesAreShownInWholeDegrees)
{
    ArrayToolGridWidget grid(&model);
    ArrayToolCircleWidget circle(&model);
    ArrayToolRadialWidget radial(&model);
    ArrayToolSingleFixtureWidget single(&model);
    struct Row
    {
        double angle;
        double shown;
    };
    for (const Row &row : {Row{45.7, 45}, Row{-45.7, -45}, Row{179.9, 179}, Row{0.4, 0}}) {
        model.setValue(Model::FixtureRotation, row.angle);
        model.setValue(Model::GridRotation, row.angle);
        EXPECT_EQ(grid.form().fixtureRotationDoubleSpinBox->value(), row.shown) << row.angle;
        EXPECT_EQ(grid.form().gridRotationDoubleSpinBox->value(), row.shown) << row.angle;
        EXPECT_EQ(circle.form().circleFixtureRotationDoubleSpinBox->value(), row.shown) << row.angle;
        EXPECT_EQ(radial.form().radialGridRotationDoubleSpinBox->value(), row.shown) << row.angle;
        EXPECT_EQ(single.form().rotationDoubleSpinBox->value(), row.shown) << row.angle;
        // The slider has to show the same cut value as the spin box, not the stored 45.7.
        EXPECT_EQ(single.form().rotationSlider->value(), int(row.shown)) << row.angle;
        // Showing never writes back.
        EXPECT_EQ(model.value(Model::GridRotation).toDouble(), row.angle);
    }
}

TEST_F(ArrayToolPanelsTest, RotationRowsFollowTheFlags)
{
    ArrayToolGridWidget grid(&model);
    ArrayToolCircleWidget circle(&model);
    ArrayToolRadialWidget radial(&model);
    ArrayToolSingleFixtureWidget single(&model);
    struct Row
    {
        quint32 support;
        // When this is false, the slider limits and the step of the row are not checked.
        bool visible;
        int sliderLow;
        int sliderHigh;
        int stepped; // the fixture rotation after one step up from 0
    };
    // Right angles appear twice: the second time they follow the any-angle scale, so the sliders
    // have to shrink from 180 back to 8.
    const Row rows[] = {
        {0, false, -8, 8, 0},
        {1, true, -8, 8, 90},
        {2, true, -180, 180, 1},
        {1, true, -8, 8, 90},
    };
    // The model starts with free rotation; the first row changes that.
    for (const Row &row : rows) {
        // The row before may have left 90 or 1 here; the expected step is counted from 0.
        model.setValue(Model::FixtureRotation, 0.0);
        model.setRotationSupport(RotationPlatform(row.support));
        const std::string at = "support " + std::to_string(row.support);
        const auto &g = grid.form();
        // The panels are never shown in this test, so isVisible() would be false for each row;
        // isHidden() tells whether the widget itself was hidden.
        EXPECT_EQ(!g.rotationLabel->isHidden(), row.visible) << at;
        EXPECT_EQ(!g.fixtureRotationLabel->isHidden(), row.visible) << at;
        EXPECT_EQ(!g.fixtureSlider->isHidden(), row.visible) << at;
        EXPECT_EQ(!g.gridRotationDoubleSpinBox->isHidden(), row.visible) << at;
        EXPECT_EQ(!circle.form().rotationLabel->isHidden(), row.visible) << at;
        EXPECT_EQ(!circle.form().circleGridRotationSlider->isHidden(), row.visible) << at;
        EXPECT_EQ(!radial.form().fixtureRotationLabel->isHidden(), row.visible) << at;
        EXPECT_EQ(!single.form().rotationLabel->isHidden(), row.visible) << at;
        EXPECT_EQ(!single.form().rotationDoubleSpinBox->isHidden(), row.visible) << at;
        if (row.visible) {
            EXPECT_EQ(g.fixtureSlider->minimum(), row.sliderLow) << at;
            EXPECT_EQ(g.gridSlider->maximum(), row.sliderHigh) << at;
            EXPECT_EQ(circle.form().circleFixtureRotationSlider->maximum(), row.sliderHigh) << at;
            EXPECT_EQ(single.form().rotationSlider->maximum(), row.sliderHigh) << at;
            // A new scale is no edit.
            EXPECT_EQ(model.value(Model::FixtureRotation).toDouble(), 0.0) << at;
            // The same single step turns by 90 with right-angle support and by 1 with free
            // rotation.
            g.fixtureRotationDoubleSpinBox->stepBy(1);
            EXPECT_EQ(model.value(Model::FixtureRotation).toDouble(), row.stepped) << at;
        }
    }

    // Flags 1 for 6 alone hide the heading with the fixture row; the grid row follows 7 only.
    model.setRotationSupport(RotationPlatform(2));
    // Called on the panel directly and not through the model, so that one property's flags change
    // while the other keeps its own.
    grid.updatePropertyFlags(Model::FixtureRotation, AbstractPropertyModel::Flags(1));
    EXPECT_TRUE(grid.form().rotationLabel->isHidden());
    EXPECT_TRUE(grid.form().fixtureRotationDoubleSpinBox->isHidden());
    EXPECT_FALSE(grid.form().gridRotationLabel->isHidden());
    EXPECT_FALSE(grid.form().gridSlider->isHidden());
}

TEST_F(ArrayToolPanelsTest, RadiusMarkIsTheNaturalRadius)
{
    setCanvas(1920, 1080, 1.0);
    ArrayToolCircleWidget circle(&model);
    ArrayToolRadialWidget radial(&model);
    // Shape and template come before the counts, because the natural radius checked below depends
    // on the fixture's size.
    model.setShape(1);
    model.setFixtureTemplateKey(squareKey);
    struct Row
    {
        uint count;
        int mark;
    };
    // (500 / tan(pi / 12) + 500) / 2 = 1183.0...; fewer than three fixtures have no ring.
    for (const Row &row : {Row{12, 1183}, Row{2, 0}, Row{1, 0}, Row{3, int(model.naturalRadius())}}) {
        // One count serves both panels: fixtures on the circle and spokes of the radial array.
        model.setValue(Model::Width, row.count);
        // The row list is built before the loop sets a count, so the mark stored for 3 belongs to
        // an earlier state and is worked out here instead. 500 / tan(60 degrees) is 288.7; plus
        // 500 and halved it is 394.3, cut to 394.
        const int mark = row.count == 3 ? int((500 / std::tan(double(3.14159274f / 3.0f)) + 500) / 2) : row.mark;
        EXPECT_EQ(snapMark(circle.form().circleRadiusSlider), mark) << row.count;
        EXPECT_EQ(snapMark(radial.form().fromCentreSlider), mark) << row.count;
        EXPECT_EQ(circle.form().circleFixtureCountSpinBox->value(), int(row.count));
        EXPECT_EQ(radial.form().spokeCountSlider->value(), int(row.count));
    }
    // The mark between fixtures is the template's height, where the gap is 0.
    EXPECT_EQ(snapMark(radial.form().betweenFixturesSlider), 500);

    // A radius typed within 1 % of the natural one is stored as it, and shown so.
    model.setValue(Model::Width, 12u);
    circle.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&circle));
    // 1190 lies about 7 above 1183, within the 11.8 that 1 % allows, so the model replaces it.
    typeValue(circle.form().circleRadiusDoubleSpinBox, QStringLiteral("1190"));
    EXPECT_EQ(model.value(Model::Radius).toDouble(), model.naturalRadius());
    // Moves the stored radius away first, so that the following 1190 is a real change and the
    // panels are updated again.
    model.setValue(Model::Radius, 0.0);
    model.setValue(Model::Radius, 1190.0);
    // The spin boxes show two decimals.
    EXPECT_NEAR(circle.form().circleRadiusDoubleSpinBox->value(), model.naturalRadius(), 0.005);
    EXPECT_NEAR(radial.form().fromCentreDoubleSpinBox->value(), model.naturalRadius(), 0.005);
    EXPECT_EQ(circle.form().circleRadiusSlider->value(), 1183);
}

// The warning follows the model's capacity flag, so a grid that is too large shows it in the
// circle and radial panels too.
TEST_F(ArrayToolPanelsTest, SizeWarningInAllThreeArrayPanels)
{
    setCanvas(1920, 1080, 1.0);
    ArrayToolGridWidget grid(&model);
    ArrayToolCircleWidget circle(&model);
    ArrayToolRadialWidget radial(&model);
    const std::vector<std::pair<QWidget *, QLabel *>> panels{
        {&grid, grid.form().arraySizeWarningLabel},
        {&circle, circle.form().arraySizeWarningLabel},
        {&radial, radial.form().arraySizeWarningLabel},
    };
    for (const auto &[panel, warning] : panels) {
        panel->resize(int(dpiScaled(450)), panel->sizeHint().height());
        panel->show();
        // The panels have to be on screen, because isVisible() below also depends on the parents
        // being shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    }
    // Room for ten: a grid of 4 by 4 does not fit.
    model.setShape(0);
    // 4 by 4 needs 16 fixtures where ten are left; with a height of 2 the need is 8, and the
    // warning has to go.
    model.setValue(Model::Width, 4u);
    model.setValue(Model::Height, 4u);
    ASSERT_FALSE(model.value(Model::CapacityAvailable).toBool());
    for (const auto &[panel, warning] : panels) {
        const QString name = QStringLiteral("array-warning-") + panel->objectName();
        EXPECT_TRUE(warning->isVisible()) << name.toStdString();
        EXPECT_EQ(warning->text(), QStringLiteral("Warning: Array is too large to commit"));
        const QImage image = Grabs::image(panel->grab());
        // The grab is in device pixels while widget geometry is logical, so position and size are
        // both scaled by the device pixel ratio.
        const QRect rect(warning->mapTo(panel, QPoint(0, 0)) * panel->devicePixelRatioF(),
                         warning->size() * panel->devicePixelRatioF());
        // Visibility alone does not show that the text was painted, so the pixels are checked too.
        // The picture is kept only on a failure, because the message is evaluated only then.
        EXPECT_TRUE(hasInk(image, rect)) << Grabs::keep(image, name).toStdString();
    }
    model.setValue(Model::Height, 2u);
    ASSERT_TRUE(model.value(Model::CapacityAvailable).toBool());
    for (const auto &[panel, warning] : panels)
        EXPECT_FALSE(warning->isVisible()) << panel->objectName().toStdString();
}

TEST_F(ArrayToolPanelsTest, RowsOfTheGridPanelInAGrab)
{
    setCanvas(1920, 1080, 1.0);
    // Set before the panel is built, so the panel has to take the flags from the model's present
    // state and not from a change.
    model.setRotationSupport(RotationPlatform(0));
    ArrayToolGridWidget grid(&model);
    grid.refreshProperties();
    // A layout leaves hidden widgets out of its size hint, so without the rotation rows the panel
    // becomes shorter.
    grid.resize(int(dpiScaled(418)), grid.sizeHint().height());
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const QImage image = Grabs::image(grid.grab());
    const auto &f = grid.form();
    // The rotation section is gone: the last row drawn is Vertical, and the panel ends with it.
    EXPECT_FALSE(f.rotationLabel->isVisible());
    EXPECT_TRUE(f.verticalSpacingDoubleSpinBox->isVisible());
    EXPECT_LE(f.verticalSpacingDoubleSpinBox->geometry().bottom(), grid.height());
    // A label, a spin box and a slider from three different sections stand for the rows that have
    // to be drawn.
    for (QWidget *row : {static_cast<QWidget *>(f.positionLabel), static_cast<QWidget *>(f.widthSpinBox),
                         static_cast<QWidget *>(f.horizontalSpacingSlider)}) {
        // mapTo() gives the position within the panel even if the widget sits in a nested
        // container.
        const QRect rect(row->mapTo(&grid, QPoint(0, 0)) * grid.devicePixelRatioF(),
                         row->size() * grid.devicePixelRatioF());
        EXPECT_TRUE(hasInk(image, rect)) << row->objectName().toStdString() << " "
                                         << Grabs::keep(image, QStringLiteral("array-grid-rows")).toStdString();
    }
    // The spin boxes keep a width of at least 53 logical pixels at any density.
    EXPECT_GE(f.widthSpinBox->width(), int(dpiScaled(53)));
    EXPECT_GE(f.xPositionLabel->width(), 1);
}

} // namespace
