/*
 * Checks the undoable commands that set the strength, the switch and the table of the colour
 * preset's look-up table, and the one that resets them. The cases are rows of setup, commands,
 * expected outcome and an optional check. runWith stores which table object the project should
 * hold, and the beforeCommands override commits that object, so the kind must be chosen before the
 * rows run. The checks read the committed preset through committedColour and the committed table
 * through committedTable. The pointer comparison leaves the rows and drives one command and the
 * undo stack by hand, because it looks into the command after execution.
 */
#include "commands/ColourLutCommands.h"
#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/ColourLut3dData.h"
#include "zentavo_objects/ColourLutData.h"
#include "zentavo_objects/ColourPreset.h"

#include "archive/Archive.h"

#include <gtest/gtest.h>

#include <memory>

namespace colour_lut_commands_test {

using namespace command_test;

// Builds a table with content. An edge of 2 is enough to count as loaded, since the tests take
// size() 0 as the empty state; the loading rows pass 3 to get a size that can be told from the
// default.
Archive::ConstObjectPtr loadedTable(uint32_t edge = 2)
{
    auto table = std::make_unique<ColourLut3dData>();
    table->resize(edge);
    table->title = QStringLiteral("loaded");
    return Archive::ConstObjectPtr(std::move(table));
}

// A table object whose size() is 0. It is not the same as a null pointer: replacing a loaded table
// by this one clears it, while a null replacement is refused.
Archive::ConstObjectPtr emptyTable()
{
    return Archive::ConstObjectPtr(std::make_unique<ColourLut3dData>());
}

// The static holder keeps the fetched object alive after the return, so the raw pointer can be
// used in an expectation. The next call overwrites the holder, so fetch the table again after an
// edit instead of keeping an earlier pointer. The result is null when the project has no table
// object.
const ColourLutData *committedTable()
{
    static Archive::ConstObjectPtr holder;
    holder = Archive::getObject(ColourLutData::TableArrayId, ColourLutData::TableObjectId);
    return holder.as<ColourLutData>();
}

// The project's table object: empty or loaded; none leaves the array empty.
enum class Table { None, Empty, Loaded };

// The project's look-up-table object, as every project made by the system has one; the LUT off.
class ColourLutCommandsTest : public CommandHarnessTest
{
protected:
    // Read by beforeCommands, so a change takes effect with the next row that is run.
    Table table = Table::Empty;

    void beforeCommands() override
    {
        if (table == Table::None)
            return;
        commitEdit([this] {
            Archive::ObjectId id = ColourLutData::TableObjectId;
            Archive::ConstObjectPtr data = table == Table::Loaded ? loadedTable() : emptyTable();
            // addObject takes a pointer to a mutable object while both helpers return a const one,
            // hence the cast. The object was made just above and is held by nothing but this
            // lambda.
            Archive::addObject(ColourLutData::TableArrayId, id,
                               Archive::ObjectPtr(std::const_pointer_cast<Archive::ObjectBase>(data.shared())));
        });
    }

    // Sets the member first, so the rows of one call start from the same kind of table.
    void runWith(Table projectTable, const std::vector<CommandRow> &rows)
    {
        table = projectTable;
        runRows(rows);
    }
};

// Returns a setup step for a row instead of editing at once. The values are captured by copy
// because the step runs after this function has returned.
std::function<void()> lut(quint16 strength, bool enabled)
{
    return [=] {
        editColour([=](ColourPreset &p) {
            p.lut.strength = strength;
            p.lut.enabled = enabled;
        });
    };
}

// Setting the strength also turns the LUT on if the table has content; with an empty or absent
// table, enabled stays false. The project starts at strength 1000, so a command for 1000 changes
// nothing and is refused.
TEST_F(ColourLutCommandsTest, TheStrengthSwitchesTheLutOnOnlyWithATable)
{
    // Merging depends on the key: 500, 400 and 300 under key 7 leave one step with strength 300,
    // while keys 1 and 2 leave two steps. The rows for 0xFFFFFFFF and 65535 pin down that these
    // two merge like an ordinary key.
    runWith(
        Table::Empty,
        {
            {"without a table",
             {},
             {make<SetColourLutStrengthCommand>(quint16(500), 1u)},
             pushed(),
             [] {
                 EXPECT_EQ(committedColour().lut.strength, 500);
                 EXPECT_FALSE(committedColour().lut.enabled);
             },
             std::string("Set 3D LUT Strength")},
            {"the current strength", {}, {make<SetColourLutStrengthCommand>(quint16(1000), 1u)}, refused()},
            {"equal keys merge",
             {},
             {make<SetColourLutStrengthCommand>(quint16(500), 7u), make<SetColourLutStrengthCommand>(quint16(400), 7u),
              make<SetColourLutStrengthCommand>(quint16(300), 7u)},
             pushed(1),
             [] { EXPECT_EQ(committedColour().lut.strength, 300); }},
            {"the key -1 merges",
             {},
             {make<SetColourLutStrengthCommand>(quint16(500), 0xFFFFFFFFu),
              make<SetColourLutStrengthCommand>(quint16(400), 0xFFFFFFFFu)},
             pushed(1)},
            {"the key 65535 merges",
             {},
             {make<SetColourLutStrengthCommand>(quint16(500), 65535u),
              make<SetColourLutStrengthCommand>(quint16(400), 65535u)},
             pushed(1)},
            {"other keys do not",
             {},
             {make<SetColourLutStrengthCommand>(quint16(500), 1u), make<SetColourLutStrengthCommand>(quint16(400), 2u)},
             pushed(2)},
            {"failing undo", {}, {make<SetColourLutStrengthCommand>(quint16(500), 1u)}, failedUndo()},
        });
    // With content in the table, strength 500 gives enabled as well. Strength 1000 over 1000 is
    // refused even here, so an unchanged strength does not serve to switch the LUT on.
    runWith(
        Table::Loaded,
        {
            {"with a table, off",
             {},
             {make<SetColourLutStrengthCommand>(quint16(500), 1u)},
             pushed(),
             [] {
                 EXPECT_EQ(committedColour().lut.strength, 500);
                 EXPECT_TRUE(committedColour().lut.enabled);
             }},
            {"the current strength, off", {}, {make<SetColourLutStrengthCommand>(quint16(1000), 1u)}, refused()},
            {"merged with a table",
             {},
             {make<SetColourLutStrengthCommand>(quint16(500), 7u), make<SetColourLutStrengthCommand>(quint16(400), 7u)},
             pushed(1),
             [] { EXPECT_TRUE(committedColour().lut.enabled); }},
        });
    // A damaged file without the table object: the strength alone changes.
    runWith(Table::None,
            {
                {"without the table object",
                 {},
                 {make<SetColourLutStrengthCommand>(quint16(500), 1u)},
                 pushed(),
                 [] { EXPECT_FALSE(committedColour().lut.enabled); }},
            });
}

// Unlike the strength command, the switch turns the LUT on even with an empty table. Asking for
// the state it already has is refused, and so is a command for which the edit preset has been
// removed.
TEST_F(ColourLutCommandsTest, TheSwitch)
{
    runWith(Table::Empty,
            {
                {"on",
                 {},
                 {make<SetColourLutEnabledCommand>(true)},
                 pushed(),
                 [] { EXPECT_TRUE(committedColour().lut.enabled); },
                 std::string("Set 3D LUT Enabled")},
                {"already off", {}, {make<SetColourLutEnabledCommand>(false)}, refused()},
                {"no edit preset",
                 [] { commitEdit([] { Archive::removeObject(PRESET_ARRAY_ID, Archive::getObject(editPresetRef)); }); },
                 {make<SetColourLutEnabledCommand>(true)},
                 refused()},
            });
}

// The command swaps its own table object with the project's. Empty by empty is refused, but a
// loaded table replaced by one of equal content is pushed, so equal content alone is no ground for
// refusal.
TEST_F(ColourLutCommandsTest, ReplacingExchangesTheVeryObjects)
{
    runWith(Table::Empty,
            {
                {"empty by empty", {}, {make<ReplaceColourLutDataCommand>(0u, emptyTable())}, refused()},
                {"loading",
                 {},
                 {make<ReplaceColourLutDataCommand>(0u, loadedTable(3))},
                 pushed(),
                 [] {
                     // ASSERT_NE leaves this lambda on failure, which keeps the next line from
                     // reading through null.
                     ASSERT_NE(committedTable(), nullptr);
                     EXPECT_EQ(committedTable()->size(), 3u);
                     EXPECT_FALSE(committedColour().lut.enabled) << "loading does not switch the LUT on";
                 },
                 std::string("Replace LUT Data")},
                {"failing load", {}, {make<ReplaceColourLutDataCommand>(0u, loadedTable(3))}, failedRedo()},
            });
    // Id 7 names no object in the table array, and a null replacement leaves nothing to exchange,
    // so both are refused.
    runWith(Table::Loaded,
            {
                {"clearing",
                 {},
                 {make<ReplaceColourLutDataCommand>(0u, emptyTable())},
                 pushed(),
                 [] { EXPECT_EQ(committedTable()->size(), 0u); }},
                {"identical data", {}, {make<ReplaceColourLutDataCommand>(0u, loadedTable())}, pushed()},
                {"an id beyond the array", {}, {make<ReplaceColourLutDataCommand>(7u, loadedTable())}, refused()},
                {"no data", {}, {make<ReplaceColourLutDataCommand>(0u, Archive::ConstObjectPtr())}, refused()},
            });
    // The command replaces and does not add: with the array empty there is no partner for the
    // exchange.
    runWith(Table::None,
            {
                {"no object to replace", {}, {make<ReplaceColourLutDataCommand>(0u, loadedTable())}, refused()},
            });

    // Pointer equality, not equal content: no table is copied on the way.
    table = Table::Loaded;
    // Running a row brings the project with the loaded table into place; the steps below continue
    // from it.
    runRow({"set up", {}, {make<SetColourLutEnabledCommand>(true)}, pushed()});
    // Both pointers are held until the end of the test. If one object were freed, its address
    // could be reused and an equal address would prove nothing.
    const Archive::ConstObjectPtr before = Archive::getObject(ColourLutData::TableArrayId, 0);
    const Archive::ConstObjectPtr replacement = emptyTable();
    std::unique_ptr<ArchiveCommand> command = std::make_unique<ReplaceColourLutDataCommand>(0u, replacement);
    // Taken before the command is handed over. It is valid while the undo stack keeps the command,
    // so the stack must not be cleared or given another command after the undo.
    auto *raw = static_cast<ReplaceColourLutDataCommand *>(command.get());
    ASSERT_TRUE(executeCommand(command));
    EXPECT_EQ(Archive::getObject(ColourLutData::TableArrayId, 0).get(), replacement.get());
    // The other half of the exchange: after execution the command holds the old table, after undo
    // the new one.
    EXPECT_EQ(raw->heldData().get(), before.get());
    harness.stack().undo();
    EXPECT_EQ(Archive::getObject(ColourLutData::TableArrayId, 0).get(), before.get());
    EXPECT_EQ(raw->heldData().get(), replacement.get());
    harness.stack().redo();
    EXPECT_EQ(Archive::getObject(ColourLutData::TableArrayId, 0).get(), replacement.get());
}

// The reset covers the setting and the table together. It is refused when the setting is at its
// default and the table is empty or absent; one difference, such as strength 400 or a loaded
// table, is enough for a step.
TEST_F(ColourLutCommandsTest, TheReset)
{
    runWith(Table::Empty,
            {
                {"default setting, empty table", {}, {make<ResetColourLutCommand>()}, refused()},
                {"only the strength changed",
                 lut(400, false),
                 {make<ResetColourLutCommand>()},
                 pushed(),
                 [] {
                     EXPECT_TRUE(committedColour().lut == ColourLut());
                     ASSERT_NE(committedTable(), nullptr);
                     // The table object stays in the project as an empty 3D table; the reset does
                     // not remove it.
                     EXPECT_EQ(committedTable()->typeId(), ColourLut3dData::staticTypeId());
                     EXPECT_EQ(committedTable()->size(), 0u);
                 },
                 std::string("Reset 3D LUT To Default")},
                {"failing reset", lut(400, true), {make<ResetColourLutCommand>()}, failedUndo()},
            });
    // Undo (the harness compares every object) gives back the setting and the table.
    runWith(Table::Loaded,
            {
                {"default setting, a table",
                 {},
                 {make<ResetColourLutCommand>()},
                 pushed(),
                 [] { EXPECT_EQ(committedTable()->size(), 0u); }},
                {"all changed", lut(200, true), {make<ResetColourLutCommand>()}, pushed()},
            });
    // Strength 200 and enabled go back to the default, and no table object is created along the
    // way.
    runWith(Table::None,
            {
                {"without the table object the setting alone",
                 lut(200, true),
                 {make<ResetColourLutCommand>()},
                 pushed(),
                 [] {
                     EXPECT_TRUE(committedColour().lut == ColourLut());
                     EXPECT_EQ(committedTable(), nullptr);
                 }},
                {"nothing to reset", {}, {make<ResetColourLutCommand>()}, refused()},
            });
}

} // namespace colour_lut_commands_test
