/*
 * Checks the commands that store the edit preset in the preset array and that bring stored presets
 * back into it. Each table row names a setup, the commands to run, the expected outcome and, where
 * wanted, a check, the undo text and the expected event log; runRows works through them. The
 * helpers read committed state from the Archive or change it in separate edits that leave no step
 * on the undo stack. Separate tests cover a full preset array, the state that survives an undo,
 * and the order and content of the announced events.
 */
#include "commands/PresetCommands.h"
#include "command_helpers/PresetDirectory.h"
#include "commands/tests/CommandHarness.h"

#include "commands/ArchiveObjectEvent.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace command_test;

// The sign matters when recording: plus infinity asks for the lowest free number, while minus
// infinity is refused.
constexpr double Infinity = std::numeric_limits<double>::infinity();

// The static holder keeps the object alive after the function returns. Each call replaces it, so
// use a returned pointer before calling this again.
const Preset *presetAt(Archive::ObjectId id)
{
    static Archive::ConstObjectPtr held;
    held = Archive::getObject(PRESET_ARRAY_ID, id);
    return held.as<Preset>();
}

// Reads the object behind editPresetRef as an EditPreset and dereferences it without a null check,
// so the tests call useEditPreset before they come here. As in presetAt, the static holder makes
// the reference good only until the next call.
const EditPreset &editPreset()
{
    static Archive::ConstObjectPtr held;
    held = Archive::getObject(editPresetRef);
    return *held.as<EditPreset>();
}

// Goes from the user's preset number to the object id through the committed directory, and gives
// INVALID_OBJECT for a number that is not in use. A local holder is enough, because only the id
// leaves the function.
Archive::ObjectId idAt(double number)
{
    Archive::ConstObjectPtr holder;
    return committedPresetDirectory(holder)->objectIdOf(number);
}

// Writes one id the way the expected event log shows a set of ids: id 12 becomes "{12}".
std::string idText(quint32 id)
{
    return "{" + std::to_string(id) + "}";
}

// The small project's edit preset as an EditPreset naming the active preset.
void useEditPreset(quint32 activePresetId)
{
    commitEdit([=] {
        const Archive::ConstObjectPtr old = Archive::getObject(editPresetRef);
        auto edit = std::make_unique<EditPreset>();
        // The assignment fills only the Preset part of the new object; what EditPreset adds, such
        // as activePresetId, has to be set separately.
        static_cast<Preset &>(*edit) = *old.as<Preset>();
        edit->kinds = old.as<Preset>()->kinds;
        edit->activePresetId = activePresetId;
        // The new object goes in under the edit preset's own id, so editPresetRef still finds it
        // afterwards.
        Archive::replaceObject(PRESET_ARRAY_ID, editPresetRef.objectId, old.sequence(),
                               Archive::ObjectPtr(std::move(edit)));
    });
}

// Changes a stored preset in a commit of its own, without a command. The id must exist, because
// the object is dereferenced directly.
void editStored(quint32 id, const std::function<void(Preset &)> &change)
{
    commitEdit([&] { change(*Archive::editObject(PRESET_ARRAY_ID, id).as<Preset>()); });
}

// Records the preset events the application object receives, with their group sets.
class AppliedGroups : public QObject
{
public:
    // A filter on the application object sees an event before its receiver does. The
    // QCoreApplication must exist before this object is built, and events sent earlier are not
    // seen, so tests create it after their setup.
    AppliedGroups() { QCoreApplication::instance()->installEventFilter(this); }
    ~AppliedGroups() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // The type is compared first because the static_cast is valid only for an event of exactly
        // that kind.
        if (event->type() == PresetAppliedEvent::eventType())
            applied.push_back(static_cast<PresetAppliedEvent *>(event)->groupIds);
        else if (event->type() == PresetRecordedEvent::eventType())
            ++recorded;
        // Returning false lets the event go on to its receiver, so that listening does not change
        // what is tested.
        return false;
    }

    // One entry for each applied event, in order of arrival. An entry is empty when the preset
    // places no groups, which differs from an entry holding an empty set.
    std::vector<std::optional<std::set<quint32>>> applied;
    int recorded = 0;
};

class PresetCommandsTest : public CommandHarnessTest
{
protected:
    quint32 first() const { return smallProject().firstPreset; }
    quint32 second() const { return smallProject().secondPreset; }
    quint32 groupA() const { return smallProject().groupA; }
    quint32 groupB() const { return smallProject().groupB; }
    // The next free id of the preset array.
    quint32 next() const { return second() + 1; }
};

// Gives a factory rather than a finished command, so that the harness can build the command when
// the row runs.
CommandFactory record(double number, Preset::Kinds kinds, std::set<unsigned int> groups = {})
{
    return make<RecordPresetCommand>(number, kinds, groups);
}

TEST_F(PresetCommandsTest, Recording)
{
    // These ids are fixed before any row runs. Several rows expect their new preset under the same
    // id, fresh, so each row has to start from the same project and not from what the row before
    // left behind.
    const quint32 p1 = first(), a = groupA(), b = groupB(), fresh = next();
    const Preset::Kinds colour(Preset::Colour);
    // Position needs named groups, so it is refused alone without them and dropped when colour
    // comes with it. The event log of a new preset shows that its undo announces a removal, not a
    // second recording. The last two rows make the command fail, once in the redo of a new preset
    // and once in the undo of a changed one.
    runRows({
        {"position without groups", {}, {record(5, Preset::Position)}, refused()},
        {"nothing to record", {}, {record(5, {})}, refused()},
        {"NaN", {}, {record(std::nan(""), colour)}, refused()},
        {"-infinity", {}, {record(-Infinity, colour)}, refused()},
        {"colour and position without groups records colour",
         {},
         {record(5, Preset::Colour | Preset::Position)},
         pushed(),
         [=] {
             // An assertion rather than an expectation, because the lines below dereference the
             // preset with this id.
             ASSERT_EQ(idAt(5), fresh);
             const Preset *created = presetAt(fresh);
             // Colour and position were asked for, but with no groups given only colour is kept in
             // kinds.
             EXPECT_EQ(created->kinds, colour);
             EXPECT_TRUE(created->recorded);
             EXPECT_EQ(created->name, QString());
             // Group A's override comes from the edit preset, whose colour is what gets recorded.
             EXPECT_EQ(created->colourPreset->groupParameters.count(a), 1u);
         },
         "Record Preset",
         std::vector<std::string>{"redo recorded 4 " + idText(fresh), "undo removed 4 " + idText(fresh),
                                  "undo again removed 4 " + idText(fresh)}},
        {"+infinity takes the lowest free number",
         {},
         {record(Infinity, colour)},
         pushed(),
         [=] { EXPECT_EQ(idAt(3), fresh); }},
        {"+infinity in an empty directory",
         [=] {
             // With numbers 1 and 2 in use the lowest free number is 3; removing both makes it 1.
             commitEdit([=] {
                 Archive::ObjectPtr directory = Archive::editObject(presetDirectoryRef);
                 directory.as<PresetDirectory>()->removeByNumber(Archive::CURRENT_DATABASE, 1);
                 directory.as<PresetDirectory>()->removeByNumber(Archive::CURRENT_DATABASE, 2);
             });
         },
         {record(Infinity, colour)},
         pushed(),
         [=] {
             EXPECT_NE(idAt(1), Archive::INVALID_OBJECT);
             // Number 2 must stay free, which shows that exactly the lowest number was taken.
             EXPECT_EQ(idAt(2), Archive::INVALID_OBJECT);
         }},
        // Preset 1 holds colour and position: recording colour only replaces the whole content.
        {"colour only into colour and position",
         {},
         {record(1, colour)},
         pushed(),
         [=] {
             // Found under the id from before: recording over a used number keeps the object's id
             // and changes its content.
             const Preset *stored = presetAt(p1);
             EXPECT_EQ(stored->kinds, colour);
             EXPECT_EQ(stored->positionPreset, nullptr);
             EXPECT_EQ(stored->colourPreset->groupParameters.count(a), 1u);
         },
         std::nullopt,
         std::vector<std::string>{"redo recorded 4 " + idText(p1)}},
        {"a preset that was not applicable becomes applicable",
         [=] { editStored(p1, [](Preset &p) { p.recorded = false; }); },
         {record(1, colour)},
         pushed(),
         [=] { EXPECT_TRUE(presetAt(p1)->recorded); }},
        {"position of a group the edit preset does not place",
         {},
         {record(7, Preset::Position, {a, 150})},
         pushed(),
         [=] {
             // The number leads to the id and the id to the preset, as the row does not assume
             // which id the new preset got.
             const Preset *created = presetAt(idAt(7));
             ASSERT_NE(created->positionPreset, nullptr);
             // This offset is the one group A has in the edit preset.
             EXPECT_EQ(created->positionPreset->groupPlacement(a).offset, QPointF(10, 20));
             EXPECT_EQ(created->positionPreset->groupIds(), (std::set<quint32>{a, 150}));
             // Group 150 has no placement to copy, yet it was asked for, so it gets an entry with
             // its anchor at (0, 0).
             EXPECT_EQ(created->positionPreset->groupPlacement(150).anchorPos, QPointF());
         }},
        {"position into preset 2 keeps the tracker in step",
         {},
         {record(2, Preset::Position, {b})},
         pushed(),
         [=] {
             // The tracker maps each group to the presets that place it. Before this row preset 2
             // does not place group B, so the recording has to add the preset's id to that group's
             // set.
             const auto tracker = Archive::getObject(groupUsageTrackerRef);
             EXPECT_TRUE(tracker.as<GroupUsageTracker>()->presetsOfGroup.at(b).count(second()));
         }},
        // The preset keeps no settings for DVI 0: they are filed by the recording and taken out
        // again by its undo.
        {"video input into a preset without the input's settings",
         [] {
             // Gives the edit preset settings for DVI 0, selects that input and adds an active
             // area, so that there is something to record which preset 1 lacks.
             commitEdit([] {
                 Preset &edit = *Archive::editObject(editPresetRef).as<Preset>();
                 // The setter takes the unique_ptr by reference, hence a named local instead of a
                 // moved temporary.
                 auto dvi = std::make_unique<VideoInputPreset>(VideoInputKey{VideoInputKey::Dvi, 0});
                 edit.setVideoInputPreset(dvi);
                 edit.setVideoInput(VideoInputKey{VideoInputKey::Dvi, 0});
                 auto area = std::make_unique<ActiveAreaPreset>();
                 edit.setActiveAreaPreset(area);
             });
         },
         {record(1, Preset::VideoInput)},
         pushed(),
         [=] {
             const Preset *stored = presetAt(p1);
             EXPECT_EQ(stored->kinds, Preset::Kinds(Preset::VideoInput));
             EXPECT_EQ(stored->videoInput, (VideoInputKey{VideoInputKey::Dvi, 0}));
             EXPECT_NE(stored->videoInputPreset(VideoInputKey{VideoInputKey::Dvi, 0}), nullptr);
             // The active area is stored together with the video input, although kinds names only
             // VideoInput.
             EXPECT_NE(stored->activeAreaPreset, nullptr);
         }},
        {"failing new preset", {}, {record(5, colour)}, failedRedo()},
        {"failing existing preset", {}, {record(1, colour)}, failedUndo()},
    });
}

TEST_F(PresetCommandsTest, AFullPresetArrayFailsTheRecordingWithoutAnEvent)
{
    commitEdit([] {
        // The array already holds the edit preset and the project's two presets, so 126 more make
        // 129 objects. They go straight into the array and not into the directory, so number 5 is
        // still free and the recording fails for want of an object id, not of a number.
        for (int n = 0; n < 126; ++n) {
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(PRESET_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<Preset>()));
        }
    });
    // Taken after the filling, so that the comparison at the end covers the command alone.
    const std::string before = snapshotProject();
    AppliedGroups events;
    // Held as the base type because executeCommand takes a reference to a unique_ptr of
    // ArchiveCommand.
    std::unique_ptr<ArchiveCommand> command =
        std::make_unique<RecordPresetCommand>(5, Preset::Colour, std::set<unsigned>{});
    EXPECT_FALSE(harness.executor().executeCommand(command));
    EXPECT_EQ(harness.stack().count(), 0);
    EXPECT_EQ(events.recorded, 0);
    EXPECT_EQ(snapshotProject(), before);
}

TEST_F(PresetCommandsTest, Applying)
{
    const quint32 p1 = first(), p2 = second(), a = groupA(), b = groupB();
    // The edit preset names preset 1 as active already, so that the undo (which keeps the
    // active id) gives back the state from before.
    const auto active1 = [=] { useEditPreset(p1); };
    // Only numbers 1 and 2 are in use, so 4 finds nothing. Applying the same preset twice in a row
    // merges into one undo step, while applying two different presets gives two.
    runRows({
        {"no preset at the number", active1, {make<ApplyPresetCommand>(4.0)}, refused()},
        {"NaN", active1, {make<ApplyPresetCommand>(std::nan(""))}, refused()},
        {"not applicable",
         [=] {
             useEditPreset(p1);
             // Number 2 still leads to a preset, but with recorded cleared the preset cannot be
             // applied.
             editStored(p2, [](Preset &p) { p.recorded = false; });
         },
         {make<ApplyPresetCommand>(2.0)},
         refused()},
        {"apply 1",
         active1,
         {make<ApplyPresetCommand>(1.0)},
         pushed(),
         [=] {
             const EditPreset &edit = editPreset();
             EXPECT_EQ(edit.activePresetId, p1);
             // Colour from preset 1: the defaults without group A's override.
             EXPECT_EQ(edit.colourPreset->groupParameters.count(a), 0u);
             // Group B takes its offset from preset 1, while group A still has the (10, 20) it had
             // in the edit preset before.
             EXPECT_EQ(edit.positionPreset->groupPlacement(b).offset, QPointF(5, 5));
             EXPECT_EQ(edit.positionPreset->groupPlacement(a).offset, QPointF(10, 20));
         },
         "Apply Preset",
         std::vector<std::string>{"redo applied 4 " + idText(p1), "undo applied 4 " + idText(p1),
                                  "redo again applied 4 " + idText(p1), "undo again applied 4 " + idText(p1)}},
        {"apply 1 and 1 is one step",
         active1,
         {make<ApplyPresetCommand>(1.0), make<ApplyPresetCommand>(1.0)},
         pushed(1)},
        {"apply 1 and 2 is two steps",
         active1,
         {make<ApplyPresetCommand>(1.0), make<ApplyPresetCommand>(2.0)},
         pushed(2),
         [=] {
             EXPECT_EQ(editPreset().activePresetId, p2);
             // Preset 2 moves group A from (10, 20) to its own offset.
             EXPECT_EQ(editPreset().positionPreset->groupPlacement(a).offset, QPointF(-10, 0));
         }},
        {"fade time and transition",
         [=] {
             useEditPreset(p1);
             editStored(p1, [](Preset &p) {
                 p.fadeTimeMs = 0;
                 p.transition = Preset::Transition::Fade;
             });
         },
         {make<ApplyPresetCommand>(1.0)},
         pushed()},
        {"failing apply", active1, {make<ApplyPresetCommand>(1.0)}, failedRedo()},
        {"failing undo", active1, {make<ApplyPresetCommand>(2.0)}, failedUndo()},
    });
}

TEST_F(PresetCommandsTest, AfterAnUndoTheAppliedPresetStaysActive)
{
    // Starts with no active preset. If the undo put the old value back, the check below would find
    // INVALID_OBJECT instead of preset 1.
    useEditPreset(Archive::INVALID_OBJECT);
    editStored(first(), [](Preset &p) {
        p.fadeTimeMs = 2500;
        p.transition = Preset::Transition::FadeThroughBlack;
    });
    std::unique_ptr<ArchiveCommand> command = std::make_unique<ApplyPresetCommand>(1.0);
    ASSERT_TRUE(harness.executor().executeCommand(command));
    EXPECT_EQ(editPreset().fadeTimeMs, 2500u);
    EXPECT_EQ(editPreset().transition, Preset::Transition::FadeThroughBlack);
    harness.stack().undo();
    // The undo leaves the active id and the fade time as the applied preset set them.
    EXPECT_EQ(editPreset().activePresetId, first());
    EXPECT_EQ(editPreset().fadeTimeMs, 2500u);
}

TEST_F(PresetCommandsTest, TheAppliedEventNamesTheGroupsAndFollowsOnlyACommit)
{
    useEditPreset(first());
    // Preset 2 places group A and group 150, which the edit preset does not place; a preset
    // without content places none.
    editStored(second(), [](Preset &p) { p.positionPreset->addGroupPlacement(150, QPointF(1, 1), QPointF(), 0); });
    // Handing over empty pointers takes colour and position out of preset 1, so its event has no
    // groups to name.
    editStored(first(), [](Preset &p) {
        std::unique_ptr<ColourPreset> none;
        p.setColourPreset(none);
        std::unique_ptr<PositionPreset> nothing;
        p.setPositionPreset(nothing);
    });
    AppliedGroups events;
    std::unique_ptr<ArchiveCommand> command = std::make_unique<ApplyPresetCommand>(2.0);
    ASSERT_TRUE(harness.executor().executeCommand(command));
    // The event names the groups the preset places, not the groups that moved: 150 is announced
    // below although the edit preset never gets it.
    EXPECT_FALSE(editPreset().positionPreset->groupIds().count(150)) << "group 150 stays unplaced";
    harness.stack().undo();
    command = std::make_unique<ApplyPresetCommand>(1.0);
    ASSERT_TRUE(harness.executor().executeCommand(command));
    // Three events are due: applying preset 2, undoing it, and applying preset 1. The assertion
    // guards the indexing that follows.
    ASSERT_EQ(events.applied.size(), 3u);
    EXPECT_EQ(events.applied[0], (std::set<quint32>{groupA(), 150}));
    // The undo announces the same groups as the step it takes back.
    EXPECT_EQ(events.applied[1], (std::set<quint32>{groupA(), 150}));
    EXPECT_EQ(events.applied[2], std::nullopt);
    EXPECT_EQ(editPreset().activePresetId, first());
    harness.stack().clear();

    // A step that fails is not announced.
    InjectedFailure failure{true, false};
    // The command is given the address of failure, which is declared first and so outlives it.
    std::unique_ptr<ArchiveCommand> failing = std::make_unique<FailingCommand<ApplyPresetCommand>>(&failure, 2.0);
    EXPECT_FALSE(harness.executor().executeCommand(failing));
    EXPECT_EQ(events.applied.size(), 3u);
}

} // namespace
