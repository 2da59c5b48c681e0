/*
 * Checks the commands that look after presets already stored: deleting chosen ones or all,
 * renaming them, and setting fade times and transitions. The commands take a set of object ids,
 * and renaming also accepts the user's preset number, which the directory turns into an id. Rows
 * run through the harness with their expected outcome, and the helpers read or change committed
 * state outside the undo stack. Two further tests share one helper to show that undoing a deletion
 * brings back everything or nothing.
 */
#include "commands/PresetMaintenanceCommands.h"
#include "command_helpers/PresetDirectory.h"
#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace command_test;

// Gives null for an id whose preset has been deleted, which the deletion checks rely on. The
// static holder is replaced on each call, so a returned pointer lasts only until the next one.
const Preset *storedPreset(Archive::ObjectId id)
{
    static Archive::ConstObjectPtr held;
    held = Archive::getObject(PRESET_ARRAY_ID, id);
    return held.as<Preset>();
}

// The holder is filled by committedPresetDirectory and keeps the directory alive. Don't keep the
// reference across a later call, which fills the holder again.
const PresetDirectory &directoryNow()
{
    static Archive::ConstObjectPtr held;
    return *committedPresetDirectory(held);
}

// Each call is a commit of its own and leaves nothing to undo. The preset must exist, as it is
// dereferenced directly.
void changeStored(quint32 id, const std::function<void(Preset &)> &change)
{
    commitEdit([&] { change(*Archive::editObject(PRESET_ARRAY_ID, id).as<Preset>()); });
}

// A third preset, number 7, placing nothing; its id.
quint32 addSeventh()
{
    // Filled in by the directory's add inside the edit, so the lambda captures it by reference.
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    commitEdit([&] {
        auto preset = std::make_unique<Preset>();
        preset->name = QStringLiteral("seventh");
        Archive::ObjectPtr directory = Archive::editObject(presetDirectoryRef);
        directory.as<PresetDirectory>()->add(Archive::ObjectPtr(std::move(preset)), id, Archive::CURRENT_DATABASE, 7);
    });
    return id;
}

// Builds the text for a set of ids in the event log, in the order given. The length decides about
// the comma: "{" has length 1 and gets none, "{1" has length 2 and does, so 1 and 2 give "{1,2}".
std::string presetIdsText(std::initializer_list<quint32> list)
{
    std::string text = "{";
    for (const quint32 id : list)
        text += (text.size() > 1 ? "," : "") + std::to_string(id);
    return text + "}";
}

class PresetMaintenanceCommandsTest : public CommandHarnessTest
{
protected:
    quint32 first() const { return smallProject().firstPreset; }
    quint32 second() const { return smallProject().secondPreset; }
    quint32 groupB() const { return smallProject().groupB; }
};

TEST_F(PresetMaintenanceCommandsTest, Deleting)
{
    const quint32 p1 = first(), p2 = second(), b = groupB();
    // Known only once a row's setup has added the preset, so the lambdas that need it capture it
    // by reference.
    quint32 seventh = 0;
    int asked = 0;
    // Makes a confirmation that counts how often it is asked. The counter is shared by the rows,
    // so rows that depend on it set it to 0 in their setup. The reply is copied into the inner
    // lambda because the parameter is gone by the time the question comes.
    const auto answer = [&](bool yes) {
        return [&asked, yes] {
            ++asked;
            return yes;
        };
    };
    // Id 0 is the edit preset, which these commands do not delete: alone in the selection it leads
    // to a refusal, and together with others it is passed over.
    runRows({
        {"the current preset alone", {}, {make<ClearPresetsCommand>(idSet({0}))}, refused()},
        {"ids 0, 2 and 7",
         [&] { seventh = addSeventh(); },
         {[&](const InjectedFailure *) {
             // Written as a lambda so that seventh is read when the row runs. The whole table is
             // built before the first setup, when seventh is still 0.
             return std::make_unique<ClearPresetsCommand>(idSet({0, p2, seventh}));
         }},
         pushed(),
         [&] {
             EXPECT_EQ(storedPreset(p2), nullptr);
             EXPECT_EQ(storedPreset(seventh), nullptr);
             EXPECT_NE(storedPreset(p1), nullptr);
             // The edit preset survives although its id was in the selection.
             EXPECT_NE(storedPreset(0), nullptr);
             // Preset 1 is the one entry left of the three numbers in use.
             EXPECT_EQ(directoryNow().byNumber().size(), 1u);
         },
         "Delete Presets"},
        {"delete, undo and redo",
         {},
         {make<ClearPresetsCommand>(idSet({p1}))},
         pushed(),
         [=] {
             // The directory entry goes together with the object, so number 1 no longer leads
             // anywhere.
             EXPECT_EQ(directoryNow().objectIdOf(1), Archive::INVALID_OBJECT);
             const auto tracker = Archive::getObject(groupUsageTrackerRef).as<GroupUsageTracker>();
             EXPECT_FALSE(tracker->isGroupPlacedByPresets(b));
         },
         std::nullopt,
         std::vector<std::string>{"redo removed 4 " + presetIdsText({p1}),
                                  "redo again removed 4 " + presetIdsText({p1})}},
        {"failing deletion", {}, {make<ClearPresetsCommand>(idSet({p1, p2}))}, failedUndo()},
        {"clear all",
         [&] { asked = 0; },
         {[&](const InjectedFailure *) { return std::make_unique<ClearAllPresetsCommand>(answer(true)); }},
         pushed(),
         [&] {
             // One question for the whole row: the log shows the deletion being redone, and the
             // redo does not ask again.
             EXPECT_EQ(asked, 1);
             EXPECT_TRUE(directoryNow().byNumber().empty());
             EXPECT_EQ(storedPreset(p1), nullptr);
             EXPECT_NE(storedPreset(0), nullptr);
         },
         "Clear All Presets",
         std::vector<std::string>{"redo removed 4 " + presetIdsText({p1, p2}),
                                  "redo again removed 4 " + presetIdsText({p1, p2})}},
        {"clear all declined",
         [&] { asked = 0; },
         {[&](const InjectedFailure *) { return std::make_unique<ClearAllPresetsCommand>(answer(false)); }},
         refused()},
        {"clear all failing",
         {},
         {make<ClearAllPresetsCommand>(std::function<bool()>([] { return true; }))},
         failedRedo()},
    });
    // The count comes from the declined row. The failing row after it uses a confirmation of its
    // own that does not count.
    EXPECT_EQ(asked, 1) << "asked also when declining";

    // Asked even when there is nothing to delete.
    asked = 0;
    // Kept out of the table so that the counter can be read straight after this one refused
    // command.
    runRow({"clear all of an empty directory",
            [&] {
                commitEdit([] {
                    Archive::ObjectPtr directory = Archive::editObject(presetDirectoryRef);
                    directory.as<PresetDirectory>()->removeByNumber(Archive::CURRENT_DATABASE, 1);
                    directory.as<PresetDirectory>()->removeByNumber(Archive::CURRENT_DATABASE, 2);
                });
            },
            {[&](const InjectedFailure *) { return std::make_unique<ClearAllPresetsCommand>(answer(true)); }},
            refused()});
    EXPECT_EQ(asked, 1);
}

// A number taken while the presets were deleted brings none of them back.
void expectNoneComesBack(std::unique_ptr<ArchiveCommand> command, CommandHarness &harness, quint32 presetId)
{
    ASSERT_TRUE(harness.executor().executeCommand(command));
    // Number 2 is given to another id while both presets are gone, so the undo can't put preset 2
    // back under its number.
    commitEdit([] { Archive::editObject(presetDirectoryRef).as<PresetDirectory>()->enter(2, 77); });
    // Taken after the number was given away, so equality below means that the undo changed nothing
    // at all.
    const std::string before = snapshotProject();
    harness.stack().undo();
    EXPECT_EQ(snapshotProject(), before);
    // The callers pass preset 1, whose own number is still free; it stays away because its
    // companion could not return.
    EXPECT_EQ(storedPreset(presetId), nullptr);
    // The step whose undo failed does not remain on the stack.
    EXPECT_EQ(harness.stack().count(), 0);
}

TEST_F(PresetMaintenanceCommandsTest, ARestoreOntoATakenNumberBringsBackNoneOfTheChosen)
{
    // The chosen ids cover both presets, so one clashes with the taken number and the other does
    // not.
    expectNoneComesBack(std::make_unique<ClearPresetsCommand>(idSet({first(), second()})), harness, first());
}

TEST_F(PresetMaintenanceCommandsTest, ARestoreOntoATakenNumberBringsBackNoneOfAll)
{
    expectNoneComesBack(std::make_unique<ClearAllPresetsCommand>([] { return true; }), harness, first());
}

TEST_F(PresetMaintenanceCommandsTest, NamesFadeTimesAndTransitions)
{
    const quint32 p1 = first(), p2 = second();
    quint32 seventh = 0;
    const auto withSeventh = [&] { seventh = addSeventh(); };
    // As in the deletion table, the ids are read when the row runs, after withSeventh has set
    // seventh.
    const auto renameThree = [&](const InjectedFailure *) -> std::unique_ptr<ArchiveCommand> {
        return std::make_unique<SetPresetNameCommand>(idSet({p1, p2, seventh}), QStringLiteral("seventh"));
    };
    // A command is pushed when at least one chosen preset changes and refused when none does,
    // which includes an empty selection. A number such as 2.0 is looked up in the directory, so a
    // number without a preset and NaN are refused too. An empty name is a valid value.
    runRows({
        {"rename three of which one has the name",
         withSeventh,
         {renameThree},
         pushed(),
         [&] {
             // The third preset had this name from the start; the other two had to change, so the
             // step is pushed.
             EXPECT_EQ(storedPreset(p1)->name, QStringLiteral("seventh"));
             EXPECT_EQ(storedPreset(p2)->name, QStringLiteral("seventh"));
         },
         "Rename Preset"},
        {"rename to the name it has",
         {},
         {make<SetPresetNameCommand>(idSet({p1}), QStringLiteral("first"))},
         refused()},
        {"rename by user number",
         {},
         {make<SetPresetNameCommand>(2.0, QStringLiteral("Wide"))},
         pushed(),
         [=] { EXPECT_EQ(storedPreset(p2)->name, QStringLiteral("Wide")); }},
        {"rename by a number without preset", {}, {make<SetPresetNameCommand>(3.0, QStringLiteral("Wide"))}, refused()},
        {"rename by NaN", {}, {make<SetPresetNameCommand>(std::nan(""), QStringLiteral("Wide"))}, refused()},
        {"an empty name is stored",
         {},
         {make<SetPresetNameCommand>(1.0, QString())},
         pushed(),
         [=] { EXPECT_TRUE(storedPreset(p1)->name.isEmpty()); }},
        {"fade time already set everywhere",
         [=] {
             // Both presets already have the 2000 ms that is asked for, so nothing is left to
             // change. The next row sets only preset 1, and the same command then goes through for
             // preset 2.
             changeStored(p1, [](Preset &p) { p.fadeTimeMs = 2000; });
             changeStored(p2, [](Preset &p) { p.fadeTimeMs = 2000; });
         },
         {make<SetPresetFadeTimeCommand>(idSet({p1, p2}), 2000u)},
         refused()},
        {"fade time on a mix",
         [=] { changeStored(p1, [](Preset &p) { p.fadeTimeMs = 2000; }); },
         {make<SetPresetFadeTimeCommand>(idSet({p1, p2}), 2000u)},
         pushed(),
         [=] { EXPECT_EQ(storedPreset(p2)->fadeTimeMs, 2000u); },
         "Set Preset Fade Time"},
        {"fade through black",
         [=] { changeStored(p2, [](Preset &p) { p.transition = Preset::Transition::FadeThroughBlack; }); },
         {make<SetPresetTransitionCommand>(idSet({p1, p2}), Preset::Transition::FadeThroughBlack)},
         pushed(),
         [=] { EXPECT_EQ(storedPreset(p1)->transition, Preset::Transition::FadeThroughBlack); },
         "Set Preset Transition"},
        {"an empty selection",
         {},
         {make<SetPresetTransitionCommand>(Bitvector(129), Preset::Transition::Fade)},
         refused()},
        {"failing rename", {}, {make<SetPresetNameCommand>(idSet({p1, p2}), QStringLiteral("x"))}, failedUndo()},
    });
}

} // namespace
