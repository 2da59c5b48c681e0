// The hidden-marker panel over the real global and override models and command stack of the small
// project: a panel edit is one undoable command on the global set or on the selected groups'
// overrides (never both), an undo comes back into the panel without another command, and with no
// group selected the override panel shows no values and only the mode row.
#include "video_panels/HiddenMarkerPropertiesWidget.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "commands/tests/CommandHarness.h"
#include "property_models/tests/HiddenMarkerModelsRig.h"
#include "vortan_widgets/SegmentedControl.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace hidden_marker_real_model_test {

using command_test::commitEdit;
using MarkersMode = HiddenMarker::MarkersMode;

// Returns a copy of the committed state at the time of the call, so it has to be called again
// after each edit or undo.
VideoProperties committedVideo()
{
    const Archive::ConstObjectPtr holder = Archive::getObject(videoPropertiesRef);
    return *holder.as<VideoProperties>();
}

// Holds two panels of the same class, one over the global model and one over the override model,
// so a test can edit one and watch the other.
class HiddenMarkerOnRealModelTest : public command_test::CommandHarnessTest
{
protected:
    // The base harness comes first, then the selection manager, the models and the panels, each
    // built on what is already there.
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        ZentavoSelectionManager::createInstance(nullptr, nullptr);
        models = std::make_unique<property_model_test::HiddenMarkerModelsRig>();
        globalPanel = std::make_unique<HiddenMarkerPropertiesWidget>();
        overridePanel = std::make_unique<HiddenMarkerPropertiesWidget>();
        globalPanel->setModel(models->global.get());
        overridePanel->setModel(models->override.get());
        globalPanel->show();
        overridePanel->show();
    }
    // Runs in the reverse order of SetUp: the panels hold plain pointers to the models, so they
    // must go before them.
    void TearDown() override
    {
        overridePanel.reset();
        globalPanel.reset();
        models.reset();
        ZentavoSelectionManager::destroyInstance();
        CommandHarnessTest::TearDown();
    }

    // Each id is the index of a bit. Clear together with Select replaces the former selection
    // instead of adding to it.
    static void select(std::initializer_list<quint32> ids)
    {
        Bitvector bits(Group::GroupBits);
        for (quint32 id : ids)
            bits.set(id);
        ZentavoSelectionManager::instance()->selectGroups(bits, SelectionManager::Clear | SelectionManager::Select);
    }
    // Finds the mode by its displayed text and sets the index as a user's choice would. A text
    // that matches no item changes nothing, and the checks that follow then fail.
    static void chooseMode(HiddenMarkerPropertiesWidget &panel, const QString &text)
    {
        SegmentedControl *modes = panel.modeControl();
        for (int i = 0; i < modes->count(); ++i)
            if (modes->itemText(i) == text)
                modes->setCurrentIndex(i);
    }
    // The old text is selected so that the new one replaces it, and Return finishes the edit that
    // makes the command.
    static void type(QSpinBox *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // The box is found by its object name, so the name here must match the one set in the panel,
    // or the result is null.
    static QSpinBox *gainBox(HiddenMarkerPropertiesWidget &panel)
    {
        return panel.findChild<QSpinBox *>(QStringLiteral("backgroundGainSpinBox"));
    }
    // The text belongs to the command that the next undo would take back.
    QString undoText() { return harness.stack().undoText(); }

    // Declared before the panels, so the models would also outlive them if the members were
    // destroyed without TearDown.
    std::unique_ptr<property_model_test::HiddenMarkerModelsRig> models;
    std::unique_ptr<HiddenMarkerPropertiesWidget> globalPanel;
    std::unique_ptr<HiddenMarkerPropertiesWidget> overridePanel;
};

// The steps depend on each other: the undos at the end walk back through the commands made before
// them.
TEST_F(HiddenMarkerOnRealModelTest, GlobalAndGroupEditsGoToTheirOwnSetsAndUndoIntoThePanel)
{
    // No group selected: the override panel has no values and shows only the mode row.
    EXPECT_EQ(overridePanel->modeControl()->currentIndex(), -1);
    // isVisibleTo() asks whether the row would show inside its panel, whatever the state of the
    // window on screen.
    EXPECT_FALSE(
        overridePanel->findChild<QCheckBox *>(QStringLiteral("enabledEdit"))->isVisibleTo(overridePanel.get()));

    chooseMode(*globalPanel, QStringLiteral("StarTracker"));
    ASSERT_EQ(harness.stack().count(), 1);
    EXPECT_EQ(undoText(), QStringLiteral("Set Hidden Markers Markers mode"));
    EXPECT_EQ(committedVideo().hiddenMarkers.markersMode, MarkersMode::StarTracker);
    // The red distance box belongs to the StarTracker mode, so seeing it proves that the panel
    // followed the committed value.
    EXPECT_TRUE(globalPanel->findChild<QWidget *>(QStringLiteral("distanceSpinBoxRed"))->isVisibleTo(globalPanel.get()))
        << "the committed mode came back and shows its rows";

    type(gainBox(*globalPanel), QStringLiteral("55"));
    ASSERT_EQ(harness.stack().count(), 2) << "typing 55 is one command";
    EXPECT_EQ(committedVideo().hiddenMarkers.backgroundGain, 55);

    // Group A gets its own set; edits in the override panel change only that set.
    commitEdit([this] {
        auto *video = Archive::editObject(videoPropertiesRef).as<VideoProperties>();
        // The group's set is a copy of the global one, so its gain starts at 55 too, and a later
        // difference must come from the override panel.
        video->hiddenMarkerOverrides[smallProject().groupA] = video->hiddenMarkers;
    });
    select({smallProject().groupA});
    EXPECT_EQ(gainBox(*overridePanel)->value(), 55);
    // The count is taken after the group set was made, so the check below measures the panel's
    // edit alone.
    const int steps = harness.stack().count();
    type(gainBox(*overridePanel), QStringLiteral("30"));
    ASSERT_EQ(harness.stack().count(), steps + 1);
    EXPECT_TRUE(undoText().startsWith(QStringLiteral("Override"))) << undoText().toStdString();
    EXPECT_EQ(committedVideo().hiddenMarkerOverrides.at(smallProject().groupA).backgroundGain, 30);
    EXPECT_EQ(committedVideo().hiddenMarkers.backgroundGain, 55) << "the global set stays";
    EXPECT_EQ(gainBox(*globalPanel)->value(), 55);

    harness.stack().undo();
    EXPECT_EQ(gainBox(*overridePanel)->value(), 55) << "the undo came back into the panel";
    EXPECT_EQ(harness.stack().count(), steps + 1) << "and made no command";
    // The first undo took the group's gain from 30 back to 55. These two take back the global gain
    // of 55 and then the StarTracker mode, which leaves 100 and None.
    harness.stack().undo();
    harness.stack().undo();
    EXPECT_EQ(gainBox(*globalPanel)->value(), 100);
    EXPECT_EQ(globalPanel->modeControl()->itemText(globalPanel->modeControl()->currentIndex()), QStringLiteral("None"));
}

} // namespace hidden_marker_real_model_test
