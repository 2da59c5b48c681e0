// The unit's output property model over what the unit itself finds and computes: a panel too
// large for an output makes the unit's load calculator overload it, and the model raises the
// capacity banner, which goes when the panel is taken off the output.
#include "main/management_app_local/tests/LocalTestSupport.h"

#include "appengine/engine/ZentavoAppEngine.h"
#include "appengine/notifications/NotificationController.h"
#include "panel_comms/topology/NetworkLoadCalculator.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "property_models/OutputPropertyModel.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Gives a null string when no notification with this id is held, so a comparison of the text fails
// cleanly instead of dereferencing null.
QString bannerText(const NotificationId &id)
{
    const auto notification = NotificationController::notification(id);
    return notification ? notification->text() : QString();
}

// Gives each edit a transaction of its own. The test leans on this order: an id filled in during
// one commit is read while the next is being built.
void commitEdit(const std::function<void()> &edit)
{
    Archive::EditTransaction transaction;
    edit();
    transaction.commit();
}

class UnitOutputModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launched();
        ASSERT_TRUE(app().platformConfiguration());
        NewProjectData data;
        data.filePath = projectsDirectory() + QStringLiteral("/output-model.zvb");
        ASSERT_TRUE(app().newProject(data));
        // Set only once newProject() has succeeded. GoogleTest runs TearDown() even after a fatal
        // failure in SetUp(), and the flag keeps it from closing a project that was never opened.
        projectOpen = true;
        // The cast yields null if the configuration hands out another kind of model, and the
        // assertion below then ends the set-up before a test can use the pointer.
        model = dynamic_cast<OutputPropertyModel *>(app().platformConfiguration()->outputModel());
        ASSERT_TRUE(model) << "the unit's factory makes the real output model";
    }
    void TearDown() override
    {
        if (projectOpen)
            app().closeProjectPrivate();
    }

    OutputPropertyModel *model = nullptr;
    bool projectOpen = false;
};

TEST_F(UnitOutputModel, AnOverloadedOutputRaisesTheCapacityBanner)
{
    const NotificationId &banner = OutputPropertyModel::capacityOverloadNotificationId;
    // The banner has to be absent at the start, or the wait for it further down would succeed
    // without any overload.
    EXPECT_FALSE(NotificationController::contains(banner));

    // The output runs at 60 Hz, as the engine's timing report would say.
    commitEdit([] { Archive::editObject(videoTimingStateRef).as<VideoTimingState>()->outputFrameRate = 60.0; });
    // A 4096 x 4096 panel, configured on output 0 as the panel controller's commit does.
    Archive::ObjectId templateId = Archive::INVALID_OBJECT;
    Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
    commitEdit([&] {
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        // 4096 x 4096 is 16,777,216 pixels, which at the 60 frames a second set above comes to
        // about 1.007 billion pixels a second on one output.
        fixtureTemplate->setDimensions(4096, 4096, 4096.0, 4096.0);
        fixtureTemplate->fixtureClass = FixtureClass::Fixture;
        fixtureTemplate->loadPenalty = 1.0;
        Archive::addObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId, Archive::ObjectPtr(std::move(fixtureTemplate)));
    });
    commitEdit([&] {
        // The fixture is built from templateId, which holds INVALID_OBJECT until the commit above
        // has run, so the two edits cannot be swapped.
        Archive::addObject(FIXTURE_ARRAY_ID, fixtureId, Archive::ObjectPtr(std::make_unique<Fixture>(templateId)));
    });
    // Puts the panel on the output or takes it off, each time as one commit, so that both
    // directions go through the same path.
    const auto configure = [&](bool onOutput) {
        commitEdit([&] {
            auto *configured = Archive::editObject(configuredFixturesRef).as<ConfiguredFixtures>();
            ASSERT_TRUE(configured);
            if (onOutput) {
                ConfiguredFixtures::Entry entry;
                entry.fixtureClass = 0;
                entry.panelId = fixtureId;
                entry.interface = Panel::Interface(0, 0);
                configured->setFixture(fixtureId, entry);
            } else {
                configured->removeFixture(fixtureId);
            }
        });
    };
    configure(true);
    // The event loop is pumped for up to 10 seconds because the banner need not be there when the
    // commit returns. A timeout ends the test here, as the removal below proves nothing unless the
    // banner was up.
    ASSERT_TRUE(pumpUntil([&] { return NotificationController::contains(banner); }, 10000))
        << "total load " << app().engine().networkLoadCalculator->totalLoad();
    EXPECT_EQ(bannerText(banner), QStringLiteral("Panel network capacity has been exceeded."));
    // The model's own flag has to agree with the banner: Indicator2 is set while the overload
    // lasts and clear again after the removal.
    EXPECT_TRUE(model->flags(OutputPropertyModel::OutputCapacityExceeded) & AbstractPropertyModel::Indicator2);

    // Taken off the output: the banner goes.
    configure(false);
    EXPECT_TRUE(pumpUntil([&] { return !NotificationController::contains(banner); }, 10000));
    EXPECT_FALSE(model->flags(OutputPropertyModel::OutputCapacityExceeded) & AbstractPropertyModel::Indicator2);
}

} // namespace
