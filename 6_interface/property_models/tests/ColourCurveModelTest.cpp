/*
 * Tests the model that draws and edits the preset's colour curves, alone, beside the property
 * model that picks and resets a curve, and behind a real CurveView. An edit runs a command on the
 * committed preset; the resulting change comes back through the preset handlers and refreshes both
 * models, so the tests compare stored points with shown ones. Points keep at least 0.062 between
 * their x values, and a curve holds from two to nine of them. Time comes from the fixture's clock,
 * which decides whether a move continues the current drag or starts a new undo step.
 */
#include "property_models/ColourCurveModel.h"

#include "property_models/ColourCurvesPropertyModel.h"
#include "property_models/tests/ColourStageTesting.h"

#include "vortan_widgets/CurveView.h"
#include "zentavo_objects/ColourPreset.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sstream>

namespace property_model_test {
namespace {

using command_test::committedColour;
using command_test::editColour;

// The points as "(x,y) (x,y)", x and y to four places.
std::string pointsText(const std::vector<SplinePoint> &points)
{
    std::ostringstream out;
    // Without std::fixed this means four significant digits, so 0.45 + 0.062 prints as 0.512 and
    // rounding noise in the last bits stays out of the comparisons.
    out.precision(4);
    // tellp is 0 before the first point, which therefore gets no leading space.
    for (const SplinePoint &point : points)
        out << (out.tellp() ? " " : "") << "(" << point.x << "," << point.y << ")";
    return out.str();
}

// Puts both curve models on top of the colour stage fixture. curves takes the fixture's clock, so
// pauses are simulated, and changed records the curve indexes it announces.
class ColourCurveModelTest : public ColourStageTest
{
protected:
    // The models are built after the base's own setup and are registered for preset changes before
    // they first load. The spy comes last, so signals from loading do not count as announcements.
    void SetUp() override
    {
        ColourStageTest::SetUp();
        curves = std::make_unique<ColourCurveModel>(nullptr, clock);
        curvesModel = std::make_unique<ColourCurvesPropertyModel>(nullptr);
        // The handler dereferences both models, so they must exist whenever a preset change is
        // delivered.
        presetHandlers.push_back([this](const Archive::ObjectChangeSignal &change) {
            curves->activePresetChanged(change);
            curvesModel->activePresetChanged(change);
        });
        curves->projectOpened();
        curvesModel->reload();
        changed = std::make_unique<QSignalSpy>(curves.get(), &AbstractCurveModel::curveChanged);
    }
    // Runs SetUp backwards: the spy goes before the model it watches, and both models go before
    // the base fixture whose clock curves uses.
    void TearDown() override
    {
        changed.reset();
        curvesModel.reset();
        curves.reset();
        ColourStageTest::TearDown();
    }
    // Stores the points of the red curve.
    static void setRed(const std::vector<CurveControlPoint> &points)
    {
        editColour([&](ColourPreset &colour) { colour.curves.setControlPoints(ColourCurves::Curve::Red, points); });
    }
    // Reads the committed preset, whereas shownRed reads what the model hands out for drawing. The
    // two agree once a change has come back to the model.
    static std::string storedRed()
    {
        return pointsText(committedColour().curves.controlPoints(ColourCurves::Curve::Red));
    }
    std::string shownRed() const { return pointsText(curves->curve(1).points()); }
    // The curve indexes announced since the last call.
    std::string announced()
    {
        // Joins the first argument of each recorded signal. The spy is cleared afterwards, so a
        // call whose result is ignored serves to discard earlier signals.
        std::string indexes;
        for (const QList<QVariant> &arguments : *changed)
            indexes += (indexes.empty() ? "" : " ") + arguments.at(0).toString().toStdString();
        changed->clear();
        return indexes;
    }
    void pause(int ms)
    {
        // Moves the test clock without sleeping, then lets the event loop handle whatever is
        // waiting.
        clock.advanceMs(quint64(ms));
        QCoreApplication::processEvents();
    }

    std::unique_ptr<ColourCurveModel> curves;
    std::unique_ptr<ColourCurvesPropertyModel> curvesModel;
    std::unique_ptr<QSignalSpy> changed;
};

TEST_F(ColourCurveModelTest, DrawsFourCurvesOfThePresetAndADashedReference)
{
    // Curves 0 to 3 are white, red, green and blue, and index 4 is the reference diagonal. Index 5
    // is one past the end and must answer with no points, an invalid colour and no pen.
    EXPECT_EQ(curves->curveCount(), 5u);
    EXPECT_EQ(shownRed(), "(0,0) (1,1)");
    EXPECT_EQ(pointsText(curves->curve(4).points()), "(0,0) (1,1)");
    EXPECT_TRUE(curves->curve(5).points().empty());
    const std::pair<QColor, Qt::PenStyle> expected[] = {{Qt::white, Qt::SolidLine},         {Qt::red, Qt::SolidLine},
                                                        {QColor(0, 192, 0), Qt::SolidLine}, {Qt::blue, Qt::SolidLine},
                                                        {QColor(64, 64, 64), Qt::DashLine}, {QColor(), Qt::NoPen}};
    for (unsigned index = 0; index < 6; ++index) {
        EXPECT_EQ(curves->curveColour(index), expected[index].first) << index;
        EXPECT_EQ(curves->curvePenStyle(index), expected[index].second) << index;
    }
    EXPECT_FALSE(curves->curveColour(7).isValid());

    // A change of only the blue curve announces only it.
    editColour([](ColourPreset &colour) {
        colour.curves.setControlPoints(ColourCurves::Curve::Blue, {{0, 0.1}, {1, 1}});
    });
    EXPECT_EQ(announced(), "3");
    // The switch changes no points, so no curve is announced.
    editColour([](ColourPreset &colour) { colour.curves.enabled = true; });
    EXPECT_EQ(announced(), "");
}

// The cases of an added point: where it lands and when there is no room.
TEST_F(ColourCurveModelTest, AnAddedPointKeepsItsDistanceFromItsNeighbours)
{
    // One addPoint on the red curve: the points stored first, the position asked for, the index
    // returned or -1 for a refusal, and the points expected afterwards in both the preset and the
    // model.
    struct Case
    {
        const char *name;
        std::vector<CurveControlPoint> before;
        QPointF position;
        int index;
        std::string after;
    };
    // With a least distance of 0.062, a point between 0.45 and 0.6 may lie from 0.512 to 0.538, so
    // 0.5 moves to 0.512. Between 0.45 and 0.5 the bounds cross, 0.512 against 0.438, and the
    // point is refused. Below the last point the limit is 1 - 0.062 = 0.938. In the case of nine
    // points 0.7 would have room, from 0.662 to 0.738, so it is the count that refuses it.
    const Case cases[] = {
        {"between 0.45 and 0.6",
         {{0, 0}, {0.45, 0.4}, {0.6, 0.7}, {1, 1}},
         {0.5, 0.5},
         2,
         "(0,0) (0.45,0.4) (0.512,0.5) (0.6,0.7) (1,1)"},
        {"no room between 0.45 and 0.5",
         {{0, 0}, {0.45, 0.4}, {0.5, 0.7}, {1, 1}},
         {0.5, 0.5},
         -1,
         "(0,0) (0.45,0.4) (0.5,0.7) (1,1)"},
        {"clamped below the last", {{0, 0}, {1, 1}}, {0.99, 0.5}, 1, "(0,0) (0.938,0.5) (1,1)"},
        {"eight points take a ninth",
         {{0, 0}, {0.1, 0}, {0.2, 0}, {0.3, 0}, {0.4, 0}, {0.5, 0}, {0.6, 0}, {1, 1}},
         {0.8, 0.5},
         7,
         "(0,0) (0.1,0) (0.2,0) (0.3,0) (0.4,0) (0.5,0) (0.6,0) (0.8,0.5) (1,1)"},
        {"nine points take no tenth",
         {{0, 0}, {0.1, 0}, {0.2, 0}, {0.3, 0}, {0.4, 0}, {0.5, 0}, {0.6, 0}, {0.8, 0}, {1, 1}},
         {0.7, 0.5},
         -1,
         "(0,0) (0.1,0) (0.2,0) (0.3,0) (0.4,0) (0.5,0) (0.6,0) (0.8,0) (1,1)"},
        // The command refuses a y above 1: the stored curve is shown again.
        {"y above 1 refused", {{0, 0}, {1, 1}}, {0.5, 1.5}, -1, "(0,0) (1,1)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setRed(c.before);
        // Cleared after the starting curve is stored, so the count below holds addPoint's command
        // alone: one when taken, none when refused.
        harness.stack().clear();
        EXPECT_EQ(curves->addPoint(1, c.position), c.index);
        EXPECT_EQ(storedRed(), c.after);
        EXPECT_EQ(shownRed(), c.after);
        EXPECT_EQ(harness.stack().count(), c.index < 0 ? 0 : 1);
    }
}

// At the least spacing x + 0.062 can round below the step the command measures.
TEST_F(ColourCurveModelTest, PointsAtTheLeastSpacingAreTaken)
{
    int refused = 0;
    for (int i = 0; i < 50; ++i) {
        // left runs from 0.103 to 0.593 and the point is asked for 0.01 to its right, so it is
        // pushed out to left + 0.062. That sum is rounded in binary, and its difference from left
        // can fall just under 0.062, which must not make the command refuse it.
        const double left = 0.1 + 0.01 * i + 0.003;
        setRed({{0, 0}, {left, 0.2}, {1, 1}});
        if (curves->addPoint(1, {left + 0.01, 0.4}) < 0)
            ++refused;
    }
    EXPECT_EQ(refused, 0);
}

TEST_F(ColourCurveModelTest, MovesAreClampedToTheEdgesAndNeighbours)
{
    setRed({{0.1, 0}, {0.5, 0.5}, {0.9, 1}});
    // x -0.2 is pulled to 0 and, in the next move, 1.3 to 1; the y values pass unchanged.
    curves->movePoint(1, 0, {-0.2, 0.1});
    curves->movePoint(1, 2, {1.3, 0.9});
    // The last point must already be at 1 here: the middle one then stops at 1 - 0.062 = 0.938,
    // while against the old 0.9 it would stop at 0.838.
    curves->movePoint(1, 1, {0.99, 0.6});
    EXPECT_EQ(storedRed(), "(0,0.1) (0.938,0.6) (1,0.9)");
    // An index outside the curve is ignored.
    const int entries = harness.stack().count();
    // Index 3 is one past the last of three points, and there is no curve 7.
    curves->movePoint(1, 3, {0.5, 0.5});
    curves->movePoint(7, 0, {0.5, 0.5});
    EXPECT_EQ(harness.stack().count(), entries);
    EXPECT_EQ(shownRed(), "(0,0.1) (0.938,0.6) (1,0.9)");
}

TEST_F(ColourCurveModelTest, OneDragIsOneUndoStepAndAPauseStartsTheNext)
{
    // Three seconds of moves 900 ms apart.
    for (int step = 0; step <= 3; ++step) {
        // y goes 0.5, 0.6, 0.7, 0.8. The first and last moves are 2700 ms apart and still merge,
        // because the limit applies to the gap between two moves and not to the length of the
        // drag.
        curves->movePoint(1, 1, {1.0, 0.5 + 0.1 * step});
        pause(900);
    }
    EXPECT_EQ(undoTexts(), "Set Colour Curves Control Points");
    EXPECT_EQ(storedRed(), "(0,0) (1,0.8)");
    EXPECT_TRUE(committedColour().curves.enabled);
    // A pause of more than a second, then the same point again: a second step.
    pause(200);
    // The last move is now 900 + 200 = 1100 ms old.
    EXPECT_FALSE(curves->isDragging());
    curves->movePoint(1, 1, {1.0, 0.6});
    EXPECT_EQ(undoTexts(), "Set Colour Curves Control Points | Set Colour Curves Control Points");
    // Another point within the second: a third.
    curves->movePoint(1, 0, {0.0, 0.2});
    EXPECT_EQ(harness.stack().count(), 3);
    // Two undos take back the move of point 0 and the move to 0.6, which leaves the end of the
    // first drag.
    harness.stack().undo();
    harness.stack().undo();
    EXPECT_EQ(shownRed(), "(0,0) (1,0.8)");
}

TEST_F(ColourCurveModelTest, ARefusedRemovalShowsTheStoredCurveAgain)
{
    // A curve of two points keeps both: the command takes no curve of one point.
    EXPECT_FALSE(curves->removePoint(1, 0));
    EXPECT_EQ(shownRed(), "(0,0) (1,1)");
    EXPECT_EQ(undoTexts(), "");
    EXPECT_FALSE(curves->removePoint(1, 5));

    setRed({{0, 0}, {0.5, 0.3}, {1, 1}});
    // Discards the announcement of the starting curve, so that the removal's own can be checked.
    announced();
    EXPECT_TRUE(curves->removePoint(1, 1));
    EXPECT_EQ(storedRed(), "(0,0) (1,1)");
    EXPECT_EQ(announced(), "1");
    // The reference diagonal is not the preset's: its edits are refused.
    EXPECT_EQ(curves->addPoint(4, {0.5, 0.5}), -1);
    EXPECT_FALSE(curves->removePoint(4, 0));
    EXPECT_EQ(pointsText(curves->curve(4).points()), "(0,0) (1,1)");
}

TEST_F(ColourCurveModelTest, TheCurvesModelChoosesTheCurveAndResetsIt)
{
    SignalRecord record(*curvesModel);
    // The choice of curve is not part of the preset: setValue returns false and no undo step
    // appears, yet the value changes and is signalled.
    EXPECT_FALSE(curvesModel->setValue(ColourCurvesPropertyModel::CurrentCurve, 1u));
    EXPECT_EQ(record.take(), "v4=1");
    EXPECT_EQ(text(curvesModel->value(4)), "1");
    // Index 4, the curve model's reference diagonal, cannot be chosen, nor can a negative one.
    EXPECT_FALSE(curvesModel->setValue(4, 4u));
    EXPECT_FALSE(curvesModel->setValue(4, -1));
    EXPECT_EQ(text(curvesModel->value(4)), "1");
    EXPECT_EQ(undoTexts(), "");
    EXPECT_EQ(curvesModel->action(3), nullptr);
    EXPECT_EQ(curvesModel->action(-1), nullptr);

    // Reset of the current (red) curve only, which also switches the curves on.
    editColour([](ColourPreset &colour) {
        colour.curves.setControlPoints(ColourCurves::Curve::Red, {{0, 0.2}, {1, 1}});
        colour.curves.setControlPoints(ColourCurves::Curve::Green, {{0, 0.3}, {1, 1}});
    });
    curvesModel->action(ColourCurvesPropertyModel::ResetCurrentAction)->trigger();
    EXPECT_EQ(storedRed(), "(0,0) (1,1)");
    EXPECT_EQ(pointsText(committedColour().curves.controlPoints(ColourCurves::Curve::Green)), "(0,0.3) (1,1)");
    EXPECT_TRUE(curvesModel->action(ColourCurvesPropertyModel::EnableAction)->isChecked());
    // Red already has its default points, so this second trigger adds no step.
    curvesModel->action(ColourCurvesPropertyModel::ResetCurrentAction)->trigger();
    EXPECT_EQ(undoTexts(), "Set Colour Curves Control Points");

    // Reset of all four keeps the switch.
    curvesModel->action(ColourCurvesPropertyModel::ResetAction)->trigger();
    EXPECT_EQ(undoTexts(), "Set Colour Curves Control Points | Reset Colour Curves To Default");
    EXPECT_TRUE(committedColour().curves.enabled);
    // The four curves are at their defaults by now, so the count stays at 2.
    curvesModel->action(ColourCurvesPropertyModel::ResetAction)->trigger();
    EXPECT_EQ(harness.stack().count(), 2);
    EXPECT_EQ(curvesModel->action(ColourCurvesPropertyModel::ResetCurrentAction)->toolTip(),
              "Reset the current colour curve to default");
}

TEST_F(ColourCurveModelTest, TheSwitchFollowsThePresetWithoutAnUndoStep)
{
    QAction *enable = curvesModel->action(ColourCurvesPropertyModel::EnableAction);
    EXPECT_EQ(enable->objectName(), "colourCurvesToggle");
    enable->setChecked(true);
    EXPECT_EQ(undoTexts(), "Set Colour Curves Enabled");
    editColour([](ColourPreset &colour) { colour.curves.enabled = false; });
    EXPECT_FALSE(enable->isChecked());
    // Undo restores the flag from before the command, which was off as well, so the switch stays
    // unchecked.
    harness.stack().undo();
    EXPECT_FALSE(enable->isChecked());
    EXPECT_EQ(undoTexts(), "[Set Colour Curves Enabled]");
}

// The curve view edits the stored red curve: a press on empty space adds a point, the drag that
// follows is one undo step with it, and a drag past the last point removes it again.
TEST_F(ColourCurveModelTest, TheCurveViewEditsTheStoredCurve)
{
    CurveView view;
    view.resize(301, 301);
    view.setModel(curves.get());
    view.setCurrentCurve(1);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Turns curve coordinates into the nearest widget pixel, the unit the mouse events use.
    const auto at = [&view](double x, double y) { return view.toWidget(QPointF(x, y)).toPoint(); };
    // A move during a drag has no button as its cause and the left one in the button state.
    // sendEvent delivers it before returning, so the stored curve can be read right after.
    const auto move = [&view](QPoint to) {
        QMouseEvent event(QEvent::MouseMove, to, view.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    };

    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, at(0.5, 0.25));
    EXPECT_EQ(storedRed(), "(0,0) (0.5,0.25) (1,1)");
    move(at(0.25, 0.75));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, at(0.25, 0.75));
    EXPECT_EQ(storedRed(), "(0,0) (0.25,0.75) (1,1)");
    EXPECT_EQ(shownRed(), storedRed());

    // One millisecond past the pause limit, so the next drag does not merge with the first.
    pause(ColourCurveModel::DragPauseMs + 1);
    move(at(0.25, 0.75));
    // This press lands on the stored point at (0.25, 0.75) and picks it up instead of adding one.
    // Dragging it to x = 1, where the last point sits, removes it.
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, at(0.25, 0.75));
    move(at(1.0, 0.5));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, at(1.0, 0.5));
    EXPECT_EQ(storedRed(), "(0,0) (1,1)");
}

} // namespace
} // namespace property_model_test
