/*
 * Checks that removing groups takes their placements, colour parameters and gains out of the
 * presets, and that the returned records are enough to put them back. A preset left with nothing
 * leaves the project and the preset directory too, except the edit preset. One factory builds the
 * commands for the table rows and can make a step fail either around or inside the real work. The
 * last test works on the directory directly, to pin down when it accepts a restored preset.
 */
#include "command_helpers/GroupPresetEntries.h"

#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveDirectory.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace command_test;
using PresetDirectory = ArchiveDirectory<Preset, PRESET_ARRAY_ID>;

// What the records hold, one preset per line: "<preset> number <n|-> removed <0|1> placements
// {..} parameters {..} gains {..}".
std::string describe(const GroupPresetEntries &entries)
{
    std::ostringstream text;
    auto keys = [&](const auto &map) {
        // The list starts as the brace alone, with size 1, so a comma goes in only from the second
        // key on: keys 3 and 4 give {3,4}.
        std::string list = "{";
        for (const auto &entry : map)
            list += (list.size() > 1 ? "," : "") + std::to_string(entry.first);
        return list + "}";
    };
    for (const auto &[presetId, record] : entries) {
        text << presetId << " number ";
        // The number is recorded only for a preset that was removed. For one that stays it is
        // infinite and shows as a dash.
        if (std::isinf(record.userNumber))
            text << "-";
        else
            text << record.userNumber;
        text << " removed " << bool(record.removedPreset) << " placements " << keys(record.placements) << " parameters "
             << keys(record.colourParameters) << " gains " << keys(record.gains) << "\n";
    }
    return text.str();
}

// The static holder keeps the preset alive, but only until the next call, which replaces it. Rows
// that keep the pointer in `edit` are done with it before they ask for another preset. The result
// is null for a preset that has left the project.
const Preset *presetAt(Archive::ObjectId id)
{
    static Archive::ConstObjectPtr held;
    held = Archive::getObject(PRESET_ARRAY_ID, id);
    return held.as<Preset>();
}

// Has a holder of its own, so it does not disturb a pointer from presetAt(). The directory must
// exist, as the result is dereferenced.
const PresetDirectory &presetDirectory()
{
    static Archive::ConstObjectPtr held;
    held = Archive::getObject(presetDirectoryRef);
    return *held.as<PresetDirectory>();
}

// Removes the groups' entries on redo and restores them on undo. With a failure switch and
// failInside, the failure comes from the state the step finds: on redo the preset directory is
// gone, on undo the number of a removed preset was taken meanwhile.
CommandFactory removeEntries(const Bitvector &groups, std::shared_ptr<GroupPresetEntries> entries,
                             bool failInside = false)
{
    // Captures by value: the group ids are copied, while the copied shared pointer still leads to
    // the row's own records. The commands fill what the row's check then reads.
    return [=](const InjectedFailure *failure) -> std::unique_ptr<ArchiveCommand> {
        auto redo = [=] {
            // Taking the directory away is part of the same step, so the rollback of the failed
            // redo has to return it as well.
            if (failInside && failure && failure->redo)
                Archive::removeObject(presetDirectoryRef.arrayId, Archive::getObject(presetDirectoryRef));
            *entries = removeGroupPresetEntries(groups);
        };
        auto undo = [=] {
            if (failInside && failure && failure->undo) {
                auto edited = Archive::editObject(presetDirectoryRef);
                // Gives number 2 to another id before the restore, which then cannot enter the
                // removed preset under its old number.
                edited.as<PresetDirectory>()->enter(2, 77);
            }
            restoreGroupPresetEntries(*entries);
        };
        // With failInside the step fails by itself, so wrapping it in FailingCommand as well would
        // hide which of the two failures was tested.
        if (failure && !failInside)
            return std::make_unique<FailingCommand<EditStepCommand>>(failure, redo, undo);
        return std::make_unique<EditStepCommand>(redo, undo);
    };
}

class GroupPresetEntriesTest : public CommandHarnessTest
{
protected:
    quint32 groupA() const { return smallProject().groupA; }
    quint32 groupB() const { return smallProject().groupB; }
    quint32 first() const { return smallProject().firstPreset; }
    quint32 second() const { return smallProject().secondPreset; }
};

TEST_F(GroupPresetEntriesTest, EveryPresetLosesTheGroupsEntriesAndGetsThemBack)
{
    // One record object serves all the rows, so each row clears it first; what its check reads
    // then comes from its own commands.
    const auto entries = std::make_shared<GroupPresetEntries>();
    const quint32 a = groupA(), b = groupB(), p1 = first(), p2 = second();
    runRows({
        // The edit preset loses A's override, gains and placement; preset 2, left with nothing,
        // leaves the project and the directory; preset 1 is not edited.
        {"group A",
         [&] { entries->clear(); },
         {removeEntries(idSet({a}), entries)},
         pushed(),
         [&] {
             const std::string group = "{" + std::to_string(a) + "}";
             // Preset 1 has no line here, because it does not mention group A: a record exists
             // only for a preset that loses something.
             EXPECT_EQ(describe(*entries),
                       "0 number - removed 0 placements " + group + " parameters " + group + " gains " + group + "\n" +
                           std::to_string(p2) + " number 2 removed 1 placements " + group +
                           " parameters {} gains {}\n");
             const Preset *edit = presetAt(0);
             EXPECT_EQ(edit->colourPreset->groupParameters.count(a), 0u);
             EXPECT_EQ(edit->colourPreset->groupGains.count(a), 0u);
             EXPECT_EQ(edit->positionPreset->placements().count(a), 0u);
             EXPECT_EQ(edit->positionPreset->placements().count(b), 1u);
             EXPECT_EQ(presetAt(p2), nullptr);
             // The directory is asked in both directions, by number and by id, since a leftover in
             // either would still lead to the removed preset. Number 1 must be untouched.
             EXPECT_EQ(presetDirectory().objectIdOf(2), Archive::INVALID_OBJECT);
             EXPECT_FALSE(presetDirectory().numberOf(p2));
             EXPECT_EQ(presetDirectory().objectIdOf(1), p1);
         }},
        // Preset 1 keeps its colour and loses its position preset; B's gains reach it only
        // through the defaults and are not recorded.
        {"group B",
         [&] { entries->clear(); },
         {removeEntries(idSet({b}), entries)},
         pushed(),
         [&] {
             const std::string group = "{" + std::to_string(b) + "}";
             EXPECT_EQ(describe(*entries),
                       "0 number - removed 0 placements " + group + " parameters {} gains {}\n" + std::to_string(p1) +
                           " number - removed 0 placements " + group + " parameters {} gains {}\n");
             // The kinds have to follow the parts: once the position preset is gone, only the
             // colour flag may be left.
             EXPECT_EQ(presetAt(p1)->kinds, Preset::Kinds(Preset::Colour));
             EXPECT_EQ(presetAt(p1)->positionPreset, nullptr);
             // Preset 2 places only group A, so removing B must not take it away.
             EXPECT_NE(presetAt(p2), nullptr);
         }},
        // The edit preset keeps its empty position preset.
        {"both groups",
         [&] { entries->clear(); },
         {removeEntries(idSet({a, b}), entries)},
         pushed(),
         [&] {
             const Preset *edit = presetAt(0);
             ASSERT_NE(edit->positionPreset, nullptr);
             EXPECT_TRUE(edit->positionPreset->isEmpty());
             EXPECT_TRUE(edit->kinds.testFlag(Preset::Position));
             EXPECT_EQ(presetAt(p2), nullptr);
         }},
        // An edit preset without colour that loses every placement is still never removed.
        {"the edit preset with nothing left",
         [&] {
             entries->clear();
             commitEdit([] {
                 // setColourPreset() takes its pointer by reference, so an empty one needs a name.
                 // It strips the colour part and leaves the edit preset with its position only.
                 std::unique_ptr<ColourPreset> none;
                 Archive::editObject(editPresetRef).as<Preset>()->setColourPreset(none);
             });
         },
         {removeEntries(idSet({a, b}), entries)},
         pushed(),
         [&] {
             // Preset 2 is removed in the same situation; the edit preset has to stay, with an
             // empty position part.
             ASSERT_NE(presetAt(0), nullptr);
             EXPECT_EQ(presetAt(0)->kinds, Preset::Kinds(Preset::Position));
         }},
        {"a group no preset mentions",
         [&] { entries->clear(); },
         {removeEntries(idSet({150}), entries)},
         pushed(),
         [&] { EXPECT_TRUE(entries->empty()); }},
    });
}

TEST_F(GroupPresetEntriesTest, APresetThatMentionsNoneOfTheGroupsIsNotEdited)
{
    const Archive::ConstObjectPtr before = Archive::getObject(PRESET_ARRAY_ID, first());
    commitEdit([&] { removeGroupPresetEntries(idSet({groupA()})); });
    // Comparing contents would miss an edit that changed nothing, so the test compares the
    // object's sequence from before and after.
    EXPECT_EQ(Archive::getObject(PRESET_ARRAY_ID, first()).sequence(), before.sequence());
    EXPECT_NE(Archive::getObject(PRESET_ARRAY_ID, 0).sequence(), Archive::ConstObjectPtr().sequence());
}

TEST_F(GroupPresetEntriesTest, AFailureInTheMiddleOfARemovalOrARestoreChangesNothing)
{
    const auto entries = std::make_shared<GroupPresetEntries>();
    const quint32 a = groupA(), b = groupB();
    // The first two rows fail after the real work is finished, the last two in the middle of it
    // with some presets already changed. The project has to come out unchanged either way.
    runRows({
        {"injected after the removal",
         [&] { entries->clear(); },
         {removeEntries(idSet({a, b}), entries)},
         failedRedo()},
        {"injected after the restore",
         [&] { entries->clear(); },
         {removeEntries(idSet({a, b}), entries)},
         failedUndo()},
        // The edit preset has been edited when the removal of preset 2 finds no directory.
        {"the directory is gone", [&] { entries->clear(); }, {removeEntries(idSet({a}), entries, true)}, failedRedo()},
        // The edit preset is restored when preset 2's number turns out to be taken.
        {"the number was taken meanwhile",
         [&] { entries->clear(); },
         {removeEntries(idSet({a}), entries, true)},
         failedUndo()},
    });
}

TEST_F(GroupPresetEntriesTest, TheDirectoryRestoresOnlyAnEmptyNumberWithAPreset)
{
    Archive::ConstObjectPtr removed;
    commitEdit([&] {
        auto edited = Archive::editObject(presetDirectoryRef);
        // The returned pointer keeps the removed preset alive outside the project, to be handed
        // back to insertRestored() below.
        removed = edited.as<PresetDirectory>()->removeByNumber(Archive::CURRENT_DATABASE, 2);
        EXPECT_FALSE(edited.as<PresetDirectory>()->removeByNumber(Archive::CURRENT_DATABASE, 9))
            << "no entry, nothing removed";
    });
    ASSERT_TRUE(removed);
    EXPECT_EQ(presetAt(second()), nullptr);
    // Each number breaks one condition: 1 comes with a real preset but is taken by preset 1, while
    // 2 is free but comes with no preset.
    for (double number : {1.0, 2.0}) {
        // Opened anew for each number and dropped without a commit, so neither attempt leaves
        // anything behind.
        Archive::EditTransaction transaction;
        auto edited = Archive::editObject(presetDirectoryRef);
        try {
            edited.as<PresetDirectory>()->insertRestored(number == 1.0 ? removed : Archive::ConstObjectPtr(),
                                                         Archive::CURRENT_DATABASE, number);
            // Reached only if insertRestored() did not throw.
            ADD_FAILURE() << number;
        } catch (const Archive::archive_exception &error) {
            EXPECT_EQ(error.code(), Archive::DirectoryRestoredInvalidObject) << number;
        }
    }
    commitEdit([&] {
        Archive::editObject(presetDirectoryRef)
            .as<PresetDirectory>()
            ->insertRestored(removed, Archive::CURRENT_DATABASE, 2.5);
    });
    // The preset returns under its old id although it now has number 2.5 instead of 2: the number
    // comes from the call, the id from the object.
    EXPECT_EQ(presetDirectory().objectIdOf(2.5), second());
    EXPECT_EQ(presetAt(second())->name, QStringLiteral("second"));
}

} // namespace
