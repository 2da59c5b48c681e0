#include "appengine/editing/UndoStack.h"

#include "commands/ArchiveCommand.h"

#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QAction>
#include <QMainWindow>
#include <QTest>
#include <QUndoGroup>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A command that counts its applications in a shared value; its text names it and changes with
// the language number, so retranslation shows.
class CountingCommand : public ArchiveCommand
{
public:
    CountingCommand(int *value, int number, const int *language)
        : ArchiveCommand([number, language] {
              return QStringLiteral("Step %1%2").arg(number).arg(*language ? QStringLiteral(" (fr)") : QString());
          }),
          m_value(value)
    { }

protected:
    void redoApply() override { ++*m_value; }
    void undoApply() override { --*m_value; }

private:
    int *m_value;
};

class UndoStackTest : public ::testing::Test
{
protected:
    void push(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            stack.push(new CountingCommand(&value, ++pushed, &language));
    }
    // Triggers Undo the given number of times.
    void undo(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            UndoStack::undoAction->trigger();
    }
    std::string texts() const
    {
        return (UndoStack::undoAction->text() + QStringLiteral(" | ") + UndoStack::redoAction->text()).toStdString();
    }

    object_test::ProjectTestDatabase database;
    UndoStack stack{12u};
    int value = 0;
    int pushed = 0;
    int language = 0;
};

TEST_F(UndoStackTest, ActionsFollowTheStackAndItsTexts)
{
    EXPECT_FALSE(UndoStack::undoAction->isEnabled());
    EXPECT_FALSE(UndoStack::redoAction->isEnabled());
    EXPECT_EQ(texts(), "Undo | Redo");
    push(2);
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(UndoStack::undoAction->isEnabled());
    EXPECT_EQ(texts(), "Undo Step 2 | Redo");
    undo();
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(UndoStack::redoAction->isEnabled());
    EXPECT_EQ(texts(), "Undo Step 1 | Redo Step 2");
    EXPECT_EQ(UndoStack::redoAction->toolTip().toStdString(), "Redo Step 2");
    UndoStack::redoAction->trigger();
    EXPECT_EQ(value, 2);
    EXPECT_EQ(texts(), "Undo Step 2 | Redo");

    language = 1;
    stack.retranslate();
    EXPECT_EQ(stack.mainStack()->text(0).toStdString(), "Step 1 (fr)");
    EXPECT_EQ(texts(), "Undo Step 2 (fr) | Redo");

    stack.clear();
    EXPECT_EQ(stack.mainStack()->count(), 0);
    EXPECT_EQ(texts(), "Undo | Redo");
    EXPECT_FALSE(UndoStack::undoAction->isEnabled());
}

TEST_F(UndoStackTest, LimitDropsTheOldestAndUnsetMeansNoLimit)
{
    push(14);
    EXPECT_EQ(stack.mainStack()->count(), 12);
    EXPECT_EQ(stack.mainStack()->text(0).toStdString(), "Step 3");

    UndoStack unlimited;
    EXPECT_EQ(unlimited.mainStack()->undoLimit(), 0);
    for (int i = 0; i < 20; ++i)
        unlimited.push(new CountingCommand(&value, i, &language));
    EXPECT_EQ(unlimited.mainStack()->count(), 20);
}

// A mark keeps undo inside the task, also when the undo limit drops commands below it.
TEST_F(UndoStackTest, MarksStopUndoAtTheStartOfATask)
{
    struct Row
    {
        int before; // commands before the mark
        int inside; // commands pushed after it
        int undoable; // undo steps possible before the mark blocks
    };
    const Row rows[] = {
        {0, 0, 0},
        {0, 2, 2},
        {3, 0, 0},
        {3, 2, 2},
        {11, 2, 2},
        {12, 2, 2},
        {13, 2, 2},
        {11, 1, 1},
        // Every command before the mark dropped, and then some of the task's own.
        {5, 12, 12},
        {5, 14, 12},
        {12, 13, 12},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.before << " before, " << row.inside << " inside");
        stack.clear();
        while (!stack.marks().empty())
            stack.popUndoMark();
        value = 0;
        push(row.before);
        stack.pushUndoMark();
        EXPECT_FALSE(UndoStack::undoAction->isEnabled()) << "just after the mark";
        EXPECT_EQ(UndoStack::undoAction->text().toStdString(), "Undo");
        push(row.inside);
        const int top = value;
        EXPECT_EQ(UndoStack::undoAction->isEnabled(), row.undoable > 0);
        undo(row.undoable);
        EXPECT_EQ(value, top - row.undoable);
        EXPECT_FALSE(UndoStack::undoAction->isEnabled()) << "at the mark";
        undo();
        EXPECT_EQ(value, top - row.undoable) << "an undo at the mark does nothing";
        stack.popUndoMark();
        EXPECT_EQ(UndoStack::undoAction->isEnabled(), stack.mainStack()->canUndo()) << "after the pop";
    }
}

TEST_F(UndoStackTest, NestedMarksAndPopWithoutMark)
{
    stack.popUndoMark();
    EXPECT_TRUE(stack.marks().empty());
    push(2);
    stack.pushUndoMark();
    push(1);
    stack.pushUndoMark();
    EXPECT_FALSE(UndoStack::undoAction->isEnabled()) << "the newest mark decides";
    stack.popUndoMark();
    EXPECT_TRUE(UndoStack::undoAction->isEnabled());
    undo(3);
    EXPECT_EQ(value, 2) << "the older mark stops undo";
}

// Undo, Redo and the texts follow the active stack of the group; removing a stack drops its marks.
TEST_F(UndoStackTest, ActiveStackDecides)
{
    push(1);
    auto *page = new QUndoStack(&stack);
    stack.activateStack(page);
    stack.pushUndoMark();
    stack.push(new CountingCommand(&value, 50, &language));
    stack.push(new CountingCommand(&value, 51, &language));
    EXPECT_EQ(page->count(), 2);
    EXPECT_EQ(texts(), "Undo Step 51 | Redo");
    undo();
    EXPECT_EQ(texts(), "Undo Step 50 | Redo Step 51");
    UndoStack::redoAction->trigger();
    EXPECT_EQ(page->index(), 2) << "redo acts on the active stack";
    EXPECT_EQ(stack.mainStack()->index(), 1);
    undo(3);
    EXPECT_EQ(page->index(), 0) << "the mark holds at the page's bottom";

    stack.activateStack(stack.mainStack());
    EXPECT_TRUE(UndoStack::undoAction->isEnabled()) << "the mark names another stack";
    stack.activateStack(page);
    stack.removeStack(page);
    EXPECT_TRUE(stack.marks().empty());
    EXPECT_EQ(stack.activeStack(), stack.mainStack());
    delete page;
}

// The Redo keys on each platform's standard Redo key: Ctrl+Shift+Z is added unless it is that key
// (X11, KDE, GNOME, macOS), for a key held twice by one action fires neither.
TEST(UndoStackRedoShortcuts, CtrlShiftZFollowsTheStandardKeyOnce)
{
    const struct
    {
        const char *standard;
        const char *expected;
    } cases[] = {
        {"Ctrl+Shift+Z", "Ctrl+Shift+Z"},
        {"Ctrl+Y", "Ctrl+Y; Ctrl+Shift+Z"},
        {"", "Ctrl+Shift+Z"},
    };
    for (const auto &each : cases) {
        const QList<QKeySequence> keys = UndoStack::redoShortcuts(QKeySequence(QString::fromLatin1(each.standard)));
        EXPECT_EQ(QKeySequence::listToString(keys).toStdString(), each.expected) << "standard " << each.standard;
    }
}

// Ctrl+Shift+Z and the platform's Redo key both redo in a shown window; no key is held twice.
TEST_F(UndoStackTest, RedoKeys)
{
    const QList<QKeySequence> keys = UndoStack::redoAction->shortcuts();
    EXPECT_EQ(keys, UndoStack::redoShortcuts(QKeySequence(QKeySequence::Redo)));

    QMainWindow window;
    window.addAction(UndoStack::undoAction);
    window.addAction(UndoStack::redoAction);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    push(3);
    QTest::keySequence(&window, QKeySequence(QKeySequence::Undo));
    EXPECT_EQ(value, 2);
    QTest::keySequence(&window, QKeySequence(QKeySequence::Undo));
    EXPECT_EQ(value, 1);
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(value, 2) << "Ctrl+Shift+Z";
    QTest::keySequence(&window, QKeySequence(QKeySequence::Redo));
    EXPECT_EQ(value, 3) << "the standard Redo key";
}

} // namespace
