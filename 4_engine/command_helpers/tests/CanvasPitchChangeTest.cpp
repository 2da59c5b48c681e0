#include "command_helpers/CanvasPitchChange.h"

#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "archive/EditTransaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace {

// The canvas, the fixtures' positions and the group placements as one line.
std::string describeProject()
{
    std::ostringstream text;
    const auto canvas = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
    text << "pitch " << canvas->pixelPitch << (canvas->interpolated ? " interpolated" : "") << " background "
         << canvas->backgroundScale << " (" << canvas->backgroundPosition.x() << ", " << canvas->backgroundPosition.y()
         << ")";
    for (auto fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); fixtures.next();) {
        const QPointF p = fixtures.object().as<Fixture>()->position;
        text << " f" << fixtures.id() << " (" << p.x() << ", " << p.y() << ")";
    }
    const auto preset = Archive::getObject(PRESET_ARRAY_ID, 0).as<Preset>();
    for (const auto &[groupId, placement] : preset->positionPreset->placements())
        text << " g" << groupId << " (" << placement.offset.x() << ", " << placement.offset.y() << ") @ ("
             << placement.anchorPos.x() << ", " << placement.anchorPos.y() << ")";
    return text.str();
}

// An interpolated canvas of pitch 10 (background scale 2 at (40, 80)), two fixtures, the edit
// preset placing group 3 and preset 1 without a position part; the templates' pitches as given.
class CanvasPitchChangeTest : public command_test::CommandHarnessTest
{
protected:
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override
    {
        auto project = std::make_unique<object_test::ProjectTestDatabase>();
        auto canvas = std::make_unique<CanvasProperties>();
        canvas->pixelPitch = 10;
        canvas->interpolated = true;
        canvas->backgroundScale = 2;
        canvas->backgroundPosition = QPointF(40, 80);
        project->add(MISC_ARRAY_ID, std::move(canvas), canvasPropertiesRef.objectId);
        for (const QPointF &position : {QPointF(100, 40), QPointF(30, -20)}) {
            auto fixture = std::make_unique<Fixture>();
            fixture->position = position;
            project->add(FIXTURE_ARRAY_ID, std::move(fixture));
        }
        auto placing = std::make_unique<Preset>();
        placing->positionPreset = std::make_unique<PositionPreset>();
        placing->positionPreset->addGroupPlacement(3, QPointF(50, 60), QPointF(10, 10), 30);
        project->add(PRESET_ARRAY_ID, std::move(placing), 0);
        project->add(PRESET_ARRAY_ID, std::make_unique<Preset>(), 1);
        project->add(USAGE_TRACKER_ARRAY_ID, std::make_unique<FixtureUsageTracker>(), fixtureUsageTrackerRef.objectId);
        setPitches({10});
        return project;
    }

    static void setPitches(const std::set<double> &pitches)
    {
        Archive::EditTransaction transaction;
        Archive::editObject(fixtureUsageTrackerRef).as<FixtureUsageTracker>()->pitches = pitches;
        transaction.commit();
    }

    static void applyCommitted(CanvasPitchChange &change)
    {
        Archive::EditTransaction transaction;
        change.apply();
        transaction.commit();
    }

    // A command whose redo and undo both apply the change, as the pitch commands run it.
    static command_test::CommandFactory applying(std::shared_ptr<CanvasPitchChange> change)
    {
        return [change](const command_test::InjectedFailure *failure) -> std::unique_ptr<ArchiveCommand> {
            auto step = [change] { change->apply(); };
            if (failure)
                return std::make_unique<command_test::FailingCommand<command_test::EditStepCommand>>(failure, step,
                                                                                                     step);
            return std::make_unique<command_test::EditStepCommand>(step, step);
        };
    }

    // Through the harness: applied the project is described as given; applied again (undo) it is
    // as before, and so on; each step compared with the whole project.
    void expectApplyRoundTrip(CanvasPitchChange &change, const std::string &after)
    {
        auto held = std::make_shared<CanvasPitchChange>(std::move(change));
        harness.run(
            {"", {}, {applying(held)}, command_test::pushed(), [after] { EXPECT_EQ(describeProject(), after); }});
        change = std::move(*held);
    }
};

TEST_F(CanvasPitchChangeTest, AFinerPitchHalvesEveryCoordinate)
{
    CanvasPitchChange change;
    change.offerPitch(5);
    EXPECT_EQ(change.pixelPitch, 5.0);
    EXPECT_EQ(change.groupPlacements.count(1), 0u) << "a preset without position part keeps no entry";
    expectApplyRoundTrip(change,
                         "pitch 5 interpolated background 1 (20, 40) f0 (50, 20) f1 (15, -10) "
                         "g3 (25, 30) @ (5, 5)");
}

TEST_F(CanvasPitchChangeTest, OffersThatAreNotFinerOrNotAPitchChangeNothing)
{
    for (double pitch : {10.0, 12.0, 0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(pitch);
        CanvasPitchChange change;
        change.offerPitch(pitch);
        EXPECT_FALSE(change.pixelPitch);
        EXPECT_TRUE(change.fixturePositions.empty());
        const std::string before = describeProject();
        applyCommitted(change);
        EXPECT_EQ(describeProject(), before);
    }
    setPitches({});
    CanvasPitchChange empty;
    empty.offerPitch(0.0);
    EXPECT_FALSE(empty.pixelPitch) << "a template without a size is no pitch, even in an empty project";
}

TEST_F(CanvasPitchChangeTest, WithoutInterpolationOnlyThePitchChanges)
{
    {
        Archive::EditTransaction transaction;
        Archive::editObject(canvasPropertiesRef).as<CanvasProperties>()->interpolated = false;
        transaction.commit();
    }
    CanvasPitchChange change;
    change.offerPitch(5);
    EXPECT_EQ(change.pixelPitch, 5.0);
    EXPECT_TRUE(change.fixturePositions.empty());
    expectApplyRoundTrip(change, "pitch 5 background 2 (40, 80) f0 (100, 40) f1 (30, -20) g3 (50, 60) @ (10, 10)");
}

TEST_F(CanvasPitchChangeTest, RefittingAfterARemovalFollowsThePitchesLeft)
{
    struct Case
    {
        std::set<double> left;
        std::string after;
    };
    const Case cases[] = {
        // One pitch left: interpolation goes off and coordinates return to an effective pitch of 1.
        {{5}, "pitch 5 background 0.2 (4, 8) f0 (10, 4) f1 (3, -2) g3 (5, 6) @ (1, 1)"},
        {{}, "pitch 1 background 0.2 (4, 8) f0 (10, 4) f1 (3, -2) g3 (5, 6) @ (1, 1)"},
        {{10, 20}, "pitch 10 interpolated background 2 (40, 80) f0 (100, 40) f1 (30, -20) g3 (50, 60) @ (10, 10)"},
        {{4, 20}, "pitch 4 interpolated background 0.8 (16, 32) f0 (40, 16) f1 (12, -8) g3 (20, 24) @ (4, 4)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.after);
        setPitches(c.left);
        CanvasPitchChange change;
        {
            Archive::EditTransaction transaction;
            change.refitAfterRemoval();
        }
        expectApplyRoundTrip(change, c.after);
    }
}

TEST_F(CanvasPitchChangeTest, AFailingApplyLeavesTheProjectAsItWas)
{
    // The change is offered when the row's command is built, on the row's project.
    auto finer = [](const command_test::InjectedFailure *failure) {
        auto change = std::make_shared<CanvasPitchChange>();
        change->offerPitch(5);
        return applying(change)(failure);
    };
    runRows({
        {"failing redo", {}, {finer}, command_test::failedRedo()},
        {"failing undo", {}, {finer}, command_test::failedUndo()},
    });
}

TEST_F(CanvasPitchChangeTest, PanelsAndSubFixturesOfferTheirFinerPitch)
{
    struct Case
    {
        FixtureClass fixtureClass;
        std::optional<double> offered;
    };
    const Case cases[] = {
        {FixtureClass::Fixture, 5.0},
        {FixtureClass::Subdevice, 5.0},
        {FixtureClass::RootNode, std::nullopt},
        {FixtureClass::DistributionUnit, std::nullopt},
    };
    for (const Case &c : cases) {
        FixtureTemplate panel;
        panel.fixtureClass = c.fixtureClass;
        panel.setDimensions(10, 10, 50, 80);
        CanvasPitchChange change;
        change.offerTemplatePitch(panel);
        EXPECT_EQ(change.pixelPitch, c.offered) << int(c.fixtureClass);
    }
}

TEST_F(CanvasPitchChangeTest, AnEmptyRecordChangesNothing)
{
    CanvasPitchChange change;
    const std::string before = describeProject();
    applyCommitted(change);
    EXPECT_EQ(describeProject(), before);
}

} // namespace
