// The preset hot keys on a shown widget over the command harness's small project with presets
// recorded at the numbers 10, 11 and 36 beside its 1 and 2: Ctrl+Alt+Shift with a digit or a
// letter applies the preset of that position through the real executor, a number without a
// preset reaches the command (which refuses it), and disabled keys do nothing.
#include "widgets/presets/PresetHotKeys.h"

#include "command_helpers/PresetDirectory.h"
#include "commands/CommandExecutor.h"
#include "commands/PresetCommands.h"
#include "commands/tests/CommandHarness.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QApplication>
#include <QShortcut>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace preset_hot_keys_test {

using namespace command_test;

// Finds the object id filed under a number. The holder is declared first and outlives the lookup,
// and only the plain id leaves the function.
Archive::ObjectId presetIdAt(double number)
{
    Archive::ConstObjectPtr holder;
    return committedPresetDirectory(holder)->objectIdOf(number);
}

// Reads the edit preset afresh at each call, so a test sees the state after the last command.
// INVALID_OBJECT stands for no applied preset and is also the answer when the object is no
// EditPreset.
quint32 activePresetId()
{
    const Archive::ConstObjectPtr held = Archive::getObject(editPresetRef);
    const EditPreset *edit = held.as<EditPreset>();
    return edit ? edit->activePresetId : Archive::INVALID_OBJECT;
}

// The small project's edit preset as an EditPreset, which names the applied preset.
void makeEditPreset()
{
    commitEdit([] {
        const Archive::ConstObjectPtr old = Archive::getObject(editPresetRef);
        auto edit = std::make_unique<EditPreset>();
        // Assigns through the base class, so only the Preset part is copied; activePresetId is set
        // separately below.
        static_cast<Preset &>(*edit) = *old.as<Preset>();
        edit->kinds = old.as<Preset>()->kinds;
        edit->activePresetId = Archive::INVALID_OBJECT;
        // The new object goes in under the same id, so editPresetRef keeps finding it. Ownership
        // passes from the unique_ptr to the ObjectPtr.
        Archive::replaceObject(PRESET_ARRAY_ID, editPresetRef.objectId, old.sequence(),
                               Archive::ObjectPtr(std::move(edit)));
    });
}

// Counts the preset applications that reach the executor and hands every command on to the
// harness's executor.
class CountingExecutor : public CommandExecutor
{
public:
    explicit CountingExecutor(CommandExecutor &next) : m_next(next) { }

    bool executeCommand(std::unique_ptr<ArchiveCommand> &command) override
    {
        // Looked at before the hand-over, because the next executor gets the unique_ptr by
        // reference and can empty it. Refused applications are therefore counted too.
        if (dynamic_cast<ApplyPresetCommand *>(command.get()))
            ++applyCommands;
        return m_next.executeCommand(command);
    }
    bool executeUndoCommand(std::unique_ptr<QUndoCommand> &command) override
    {
        return m_next.executeUndoCommand(command);
    }
    std::shared_ptr<const PlatformDefinition> platformDefinition() const override
    {
        return m_next.platformDefinition();
    }

    int applyCommands = 0;

private:
    // Held by reference, so the wrapped executor has to outlive this one.
    CommandExecutor &m_next;
};

class PresetHotKeysTest : public CommandHarnessTest
{
protected:
    // Puts the harness's executor back first: the counting one is a member of the fixture and must
    // not stay the global instance after it.
    void TearDown() override
    {
        CommandExecutor::setInstance(&harness.executor());
        CommandHarnessTest::TearDown();
    }

    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        makeEditPreset();
        for (double number : {10.0, 11.0, 36.0}) {
            std::unique_ptr<ArchiveCommand> record =
                std::make_unique<RecordPresetCommand>(number, Preset::Kinds(Preset::Colour), std::set<unsigned int>());
            ASSERT_TRUE(harness.executor().executeCommand(record)) << number;
        }
        // The three recordings went through the harness's executor directly. Clearing them from
        // the stack lets the tests compare absolute counts, and the counter is still 0 as well.
        harness.stack().clear();
        CommandExecutor::setInstance(&counting);
        window.resize(200, 100);
        window.show();
        // A shortcut with window context fires only in the active window, so the tests must not
        // press keys before activation has happened.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        hotKeys = createPresetHotKeys(&window);
    }

    void press(Qt::Key key)
    {
        QTest::keyClick(&window, key, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    }

    // Built from the inherited harness, which as part of the base class exists earlier and is
    // destroyed later.
    CountingExecutor counting{harness.executor()};
    QWidget window;
    PresetHotKeys *hotKeys = nullptr;
};

TEST_F(PresetHotKeysTest, EachKeyAppliesThePresetOfItsPosition)
{
    ASSERT_NE(hotKeys, nullptr);
    EXPECT_EQ(hotKeys->parent(), &window);
    EXPECT_TRUE(hotKeys->isEnabled());
    struct Case
    {
        Qt::Key key;
        double preset;
    };
    int entries = 0;
    // The ends of both key ranges: digits 1 to 9 and then 0 cover the positions 1 to 10, the
    // letters 11 to 36, as A is 11 and Z is 11 + 25.
    for (const Case &c : {Case{Qt::Key_1, 1}, Case{Qt::Key_0, 10}, Case{Qt::Key_A, 11}, Case{Qt::Key_Z, 36}}) {
        SCOPED_TRACE(c.preset);
        const Archive::ObjectId expected = presetIdAt(c.preset);
        ASSERT_NE(expected, Archive::INVALID_OBJECT);
        press(c.key);
        EXPECT_EQ(activePresetId(), expected);
        // Raises entries as well, so the lines below already use the new count and entries - 1 is
        // the index of the newest stack entry.
        EXPECT_EQ(harness.stack().count(), ++entries);
        EXPECT_EQ(counting.applyCommands, entries);
        EXPECT_EQ(harness.stack().text(entries - 1), QStringLiteral("Apply Preset"));
    }
    // Without all three modifiers nothing is applied.
    QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(harness.stack().count(), entries);
    EXPECT_EQ(counting.applyCommands, entries);
    EXPECT_EQ(activePresetId(), presetIdAt(36));
}

TEST_F(PresetHotKeysTest, APositionWithoutAPresetStillRunsTheCommand)
{
    // Preset 5 does not exist: the command is built and executed, and the executor refuses it.
    const quint32 before = activePresetId();
    press(Qt::Key_5);
    // One counted command beside an empty stack shows that the key did its part and the refusal
    // came later, in the harness's executor.
    EXPECT_EQ(counting.applyCommands, 1);
    EXPECT_EQ(harness.stack().count(), 0);
    EXPECT_EQ(activePresetId(), before);
}

TEST_F(PresetHotKeysTest, DisabledKeysDoNothing)
{
    hotKeys->setEnabled(false);
    EXPECT_FALSE(hotKeys->isEnabled());
    const quint32 before = activePresetId();
    press(Qt::Key_1);
    press(Qt::Key_Z);
    EXPECT_EQ(counting.applyCommands, 0);
    EXPECT_EQ(harness.stack().count(), 0);
    EXPECT_EQ(activePresetId(), before);
    // Disabling a second time does not add up: a single setEnabled(true) makes the keys work
    // again.
    hotKeys->setEnabled(false);
    hotKeys->setEnabled(true);
    press(Qt::Key_1);
    EXPECT_EQ(activePresetId(), presetIdAt(1));
    // Destroyed keys apply nothing either.
    delete hotKeys;
    // The deletion has already taken the object out of the window's children, so the window does
    // not delete it again.
    hotKeys = nullptr;
    press(Qt::Key_A);
    EXPECT_EQ(activePresetId(), presetIdAt(1));
}

TEST_F(PresetHotKeysTest, EnablingTouchesTheShortcutsOnlyOnAChange)
{
    const QList<QShortcut *> shortcuts = window.findChildren<QShortcut *>();
    // Stops here on a wrong count, because the code below calls first() on the list, which must
    // not be empty.
    ASSERT_EQ(shortcuts.size(), PresetHotKeys::Count);
    for (QShortcut *shortcut : shortcuts) {
        EXPECT_EQ(shortcut->context(), Qt::WindowShortcut);
        EXPECT_TRUE(shortcut->key().toString().startsWith(QStringLiteral("Ctrl+Alt+Shift+")))
            << shortcut->key().toString().toStdString();
    }
    // A shortcut switched off behind the object's back shows whether it was touched.
    shortcuts.first()->setEnabled(false);
    // The keys are enabled already, so this call has to leave the shortcuts alone; passing the
    // value on would switch the first one back on. The two pairs below check the same for false
    // and, after a real change, for true again.
    hotKeys->setEnabled(true);
    EXPECT_FALSE(shortcuts.first()->isEnabled());
    hotKeys->setEnabled(false);
    shortcuts.first()->setEnabled(true);
    hotKeys->setEnabled(false);
    EXPECT_TRUE(shortcuts.first()->isEnabled());
    hotKeys->setEnabled(true);
    shortcuts.first()->setEnabled(false);
    hotKeys->setEnabled(true);
    EXPECT_FALSE(shortcuts.first()->isEnabled());
    // Skips the first shortcut, which was switched off by hand; the others must have followed the
    // last real change.
    for (QShortcut *shortcut : shortcuts.mid(1)) {
        EXPECT_TRUE(shortcut->isEnabled());
    }
}

TEST(PresetHotKeys, KeyTextOfEveryPosition)
{
    struct Case
    {
        int position;
        const char *text;
    };
    // Takes positions on both sides of each change of rule: 9 to 10 goes from "9" to "0", and 10
    // to 11 from digits to letters.
    for (const Case &c : {Case{1, "1"}, Case{9, "9"}, Case{10, "0"}, Case{11, "A"}, Case{35, "Y"}, Case{36, "Z"}}) {
        EXPECT_EQ(PresetHotKeys::keyText(c.position), QString::fromLatin1(c.text)) << c.position;
    }
    for (int outside : {0, -1, 37, 1000}) {
        // Null is stricter than empty: an empty but non-null string would fail here.
        EXPECT_TRUE(PresetHotKeys::keyText(outside).isNull()) << outside;
        EXPECT_TRUE(PresetHotKeys::keyText(outside).isEmpty()) << outside;
    }
}

} // namespace preset_hot_keys_test
