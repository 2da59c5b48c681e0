#include "widgets/canvas/tests/WiredCanvasProject.h"

#include "commands/ArchiveCommand.h"
#include "platform_definitions/PlatformDefinition.h"

#include <QCoreApplication>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using canvas_test::WiredCanvasProject;
using canvas_test::WiredFixture;

namespace {

// Fixtures 0 to 2 in a row, at the rotations given; the first `selected` of them selected.
struct RotationProject : WiredCanvasProject
{
    explicit RotationProject(const std::vector<double> &rotations = {0, 0, 0}, quint32 selected = 2)
    {
        std::vector<WiredFixture> fixtures;
        for (quint32 id = 0; id < rotations.size(); ++id) {
            WiredFixture fixture;
            fixture.id = id;
            fixture.position = QPointF(100.0 * id, 100);
            fixture.rotation = rotations[id];
            fixtures.push_back(fixture);
        }
        change(fixtures);
        Bitvector ids(CanvasScenePrivate::FixtureSlots);
        for (quint32 id = 0; id < selected; ++id)
            ids.set(id);
        ZentavoSelectionManager::instance()->selectFixtures(ids, SelectionManager::Select);
    }

    RotateTool &tool() { return record().rotateTool; }
    QPointF pointAt(double degrees) const
    {
        const double radians = degrees * M_PI / 180;
        const QPointF anchor = scene->record().rotateTool.anchorPos();
        return anchor + QPointF(200 * std::sin(radians), -200 * std::cos(radians));
    }
    // A press on the handle, at view scale 1 (the scene has no view).
    void grabHandle()
    {
        tool().mouseMove(tool().handlePosition(1), Qt::NoModifier, 1);
        ASSERT_TRUE(tool().mousePress(tool().handlePosition(1), Qt::LeftButton, Qt::NoModifier, 1));
        ASSERT_EQ(tool().state(), RotateTool::Rotating);
    }
    void turnTo(double degrees) { tool().mouseMove(pointAt(degrees), Qt::NoModifier, 1); }
    void release() { tool().mouseRelease(pointAt(tool().angle()), Qt::LeftButton, 1); }
    // The commit timer fires (sent, not waited for).
    void fireTimer()
    {
        ASSERT_NE(record().dragTimer, -1) << "a step of the gesture starts the timer";
        QTimerEvent event(record().dragTimer);
        QCoreApplication::sendEvent(&record(), &event);
    }
    double sceneRotation(quint32 id) const { return CanvasGeometryCache::instance().fixtureRotation(id, true); }
};

// Refuses every command.
struct RefusingExecutor : CommandExecutor
{
    bool executeCommand(std::unique_ptr<ArchiveCommand> &) override
    {
        ++refused;
        return false;
    }
    bool executeUndoCommand(std::unique_ptr<QUndoCommand> &) override { return false; }
    std::shared_ptr<const PlatformDefinition> platformDefinition() const override { return {}; }
    int refused = 0;
};

} // namespace

TEST(CanvasSceneRotation, ShowingTheHandleTakesTheSelectionsCommonAngle)
{
    struct Case
    {
        std::vector<double> rotations;
        double angle;
        double committed;
    };
    const Case cases[] = {
        {{30, 30, 30}, 30, 30},
        {{30, 30, 45}, 0, 0},
        {{30, NAN, 30}, 0, 0},
        {{-90, -90}, -90, -90},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotations[0] << " " << c.rotations[1]);
        RotationProject project(c.rotations, quint32(c.rotations.size()));
        project.tool().setAngle(12);
        project.record().setRotationToolVisible(true);
        EXPECT_TRUE(project.tool().isVisible());
        EXPECT_EQ(project.tool().angle(), c.angle) << "showing forces the angle";
        EXPECT_EQ(project.record().committedAngle, c.committed);
        Bitvector all(CanvasScenePrivate::FixtureSlots);
        for (quint32 id = 0; id < c.rotations.size(); ++id)
            all.set(id);
        // A fixture at a NaN angle has no place to measure the anchor by.
        if (std::none_of(c.rotations.begin(), c.rotations.end(), [](double r) { return std::isnan(r); })) {
            EXPECT_EQ(project.tool().anchorPos(),
                      CanvasGeometryCache::instance().fixturesBoundingRect(all, true).center());
            EXPECT_EQ(CanvasGeometryCache::instance().rotationPivot, project.tool().anchorPos());
        }
    }
}

TEST(CanvasSceneRotation, FixtureChangesKeepTheHandleWhenTheAnglesNoLongerAgree)
{
    RotationProject project({30, 30, 30}, 3);
    project.record().setRotationToolVisible(true);
    ASSERT_EQ(project.tool().angle(), 30);
    project.edit(1, [](Fixture &fixture) { fixture.rotation = 45; });
    EXPECT_EQ(project.tool().angle(), 30);
    EXPECT_EQ(project.record().committedAngle, 0);
    project.edit(1, [](Fixture &fixture) { fixture.rotation = -60; });
    project.edit(0, [](Fixture &fixture) { fixture.rotation = -60; });
    project.edit(2, [](Fixture &fixture) { fixture.rotation = -60; });
    EXPECT_EQ(project.tool().angle(), -60) << "agreeing again, the handle follows";
}

TEST(CanvasSceneRotation, OneHandleDragIsOneUndoStep)
{
    RotationProject project;
    CanvasScenePrivate &record = project.record();
    record.setRotationToolVisible(true);
    const quint32 firstId = record.dragCommandId;
    const QPointF position0 = project.fixture(0).position;

    project.grabHandle();
    EXPECT_EQ(record.statusTips.back()(), QStringLiteral("Hold Shift for 1° precision"));
    project.turnTo(30);
    EXPECT_EQ(project.fixture(0).rotation, 0) << "previewed only";
    EXPECT_NEAR(project.sceneRotation(0), 30, 1e-9);
    EXPECT_TRUE(project.item(0)->state() & CanvasFixture::Moving);
    EXPECT_FALSE(project.item(2)->state() & CanvasFixture::Moving) << "not selected";
    project.fireTimer();
    EXPECT_NEAR(project.fixture(0).rotation, 30, 1e-9);
    EXPECT_NEAR(project.fixture(1).rotation, 30, 1e-9);
    EXPECT_EQ(project.fixture(2).rotation, 0);
    EXPECT_EQ(record.dragTimer, -1);
    project.turnTo(60);
    project.fireTimer();
    project.turnTo(90);
    EXPECT_NEAR(project.sceneRotation(1), 90, 1e-9);
    project.release();

    EXPECT_NEAR(project.fixture(0).rotation, 90, 1e-9);
    EXPECT_NEAR(project.fixture(1).rotation, 90, 1e-9);
    EXPECT_EQ(project.undoStack.count(), 1) << "two timed commits and the last one merged";
    EXPECT_EQ(record.dragCommandId, firstId + 1);
    EXPECT_EQ(project.tool().state(), RotateTool::Idle);
    EXPECT_EQ(record.statusTips.size(), 1u) << "the precision tip is gone";
    EXPECT_TRUE(record.draggedFixtures.none());
    EXPECT_EQ(CanvasGeometryCache::instance().dragMode, CanvasGeometryCache::DragNothing);
    EXPECT_FALSE(project.item(0)->state() & CanvasFixture::Moving);
    EXPECT_NEAR(project.sceneRotation(0), 90, 1e-9) << "no preview left over the committed turn";

    // The next gesture is a step of its own.
    project.grabHandle();
    project.turnTo(120);
    project.release();
    EXPECT_EQ(project.undoStack.count(), 2);
    EXPECT_NEAR(project.fixture(0).rotation, 120, 1e-9);
    project.undoStack.undo();
    project.undoStack.undo();
    EXPECT_NEAR(project.fixture(0).rotation, 0, 1e-9);
    EXPECT_NEAR(project.fixture(0).position.x(), position0.x(), 1e-9);
    EXPECT_NEAR(project.fixture(0).position.y(), position0.y(), 1e-9);
}

TEST(CanvasSceneRotation, TurningBackToTheCommittedAngleMakesNoCommand)
{
    RotationProject project;
    CanvasScenePrivate &record = project.record();
    record.setRotationToolVisible(true);
    project.grabHandle();
    project.turnTo(30);
    project.fireTimer();
    const QUndoCommand *committed = project.undoStack.command(0);
    ASSERT_NE(committed, nullptr);
    project.turnTo(45);
    project.turnTo(30);
    const int changeSets = project.fixtureChangeSets;
    project.fireTimer();
    project.release();
    EXPECT_EQ(project.fixtureChangeSets, changeSets) << "nothing was committed";
    EXPECT_EQ(project.undoStack.count(), 1);
    EXPECT_NEAR(project.fixture(0).rotation, 30, 1e-9);
}

TEST(CanvasSceneRotation, QuarterTurnPlatformsSnapTheHandleAndShowNoPrecisionTip)
{
    RotationProject project;
    CanvasScenePrivate &record = project.record();
    record.rotationSupport = 1;
    project.tool().setRotationSupport(1);
    record.setRotationToolVisible(true);
    project.grabHandle();
    EXPECT_EQ(record.statusTips.size(), 1u);
    project.turnTo(40);
    EXPECT_EQ(project.tool().angle(), 0);
    project.turnTo(50);
    EXPECT_EQ(project.tool().angle(), 90);
    project.release();
    EXPECT_NEAR(project.fixture(0).rotation, 90, 1e-9);
    EXPECT_EQ(project.undoStack.count(), 1);
}

TEST(CanvasSceneRotation, RefusedRotationsLeaveFixturesAndHandleWhereTheyStand)
{
    RotationProject project;
    CanvasScenePrivate &record = project.record();
    record.setRotationToolVisible(true);
    RefusingExecutor refusing;
    CommandExecutor::setInstance(&refusing);
    project.grabHandle();
    project.turnTo(30);
    project.fireTimer();
    project.turnTo(60);
    EXPECT_NEAR(project.sceneRotation(0), 60, 1e-9) << "the preview goes on from the refused commit";
    project.release();
    EXPECT_EQ(refusing.refused, 2);
    EXPECT_EQ(project.fixture(0).rotation, 0);
    EXPECT_NEAR(project.sceneRotation(0), 0, 1e-9);
    EXPECT_EQ(project.tool().angle(), 0) << "the handle shows where the fixtures stand";
    EXPECT_EQ(record.committedAngle, 0);

    CommandExecutor::setInstance(&project.executor);
    project.grabHandle();
    project.turnTo(30);
    project.release();
    EXPECT_NEAR(project.fixture(0).rotation, 30, 1e-9);
}

TEST(CanvasSceneRotation, FixturesAtDifferentAnglesTurnFromWhereTheHandleStands)
{
    RotationProject project({0, 0, 0}, 2);
    CanvasScenePrivate &record = project.record();
    record.setRotationToolVisible(true);
    project.grabHandle();
    project.turnTo(20);
    project.release();
    ASSERT_NEAR(project.fixture(1).rotation, 20, 1e-9);
    // Another client turns one of them: the handle stays at 20, the angles no longer agree.
    project.edit(1, [](Fixture &fixture) { fixture.rotation = 110; });
    ASSERT_EQ(project.tool().angle(), 20);

    project.grabHandle();
    project.turnTo(30);
    EXPECT_NEAR(project.sceneRotation(0), 30, 1e-9) << "turned by 10, not by 30";
    EXPECT_NEAR(project.sceneRotation(1), 120, 1e-9);
    project.release();
    EXPECT_NEAR(project.fixture(0).rotation, 30, 1e-9);
    EXPECT_NEAR(project.fixture(1).rotation, 120, 1e-9);
}

TEST(CanvasSceneRotation, GroupSelectionTurnsTheMembers)
{
    RotationProject project({0, 0, 0}, 0);
    project.addGroup(4, {1, 2});
    ZentavoSelectionManager::instance()->selectGroup(4, SelectionManager::Select);
    CanvasScenePrivate &record = project.record();
    record.setRotationToolVisible(true);
    project.grabHandle();
    project.turnTo(45);
    project.release();
    EXPECT_EQ(project.fixture(0).rotation, 0);
    EXPECT_NEAR(project.sceneRotation(1), 45, 1e-9);
    EXPECT_NEAR(project.sceneRotation(2), 45, 1e-9);
}
