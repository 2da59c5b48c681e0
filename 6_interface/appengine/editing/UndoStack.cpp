/*
 * Joins several QUndoStacks in one group and drives a shared pair of Undo and Redo actions from
 * whichever stack is active. A change of index first passes through followDroppedCommands, which
 * corrects the marks, and then through refreshActions, which compares the newest mark with the
 * index and sets the actions' state and text. The undo slot checks the mark again before it acts.
 * Stacks must be watched before they are activated, so that their done commands are on record when
 * the first signal comes.
 */
#include "appengine/editing/UndoStack.h"

#include "commands/ArchiveCommand.h"

#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QUndoGroup>
#include <QUndoStack>

#include <algorithm>

QAction *UndoStack::undoAction = nullptr;
QAction *UndoStack::redoAction = nullptr;

UndoStack::UndoStack(std::optional<unsigned> undoLimit, QObject *parent) : QObject(parent)
{
    m_group = new QUndoGroup(this);
    // A stack whose parent is a QUndoGroup joins that group by itself, so addStack is not called
    // for it.
    m_mainStack = new QUndoStack(m_group);
    setUndoLimit(undoLimit);
    watchStack(m_mainStack);
    connect(m_group, &QUndoGroup::indexChanged, this, &UndoStack::onIndexChanged);

    undoAction = new QAction(this);
    undoAction->setIcon(
        iconFromFiles({QStringLiteral(":/icons/undo_16x16.png"), QStringLiteral(":/icons/undo_22x22.png")}));
    undoAction->setShortcut(QKeySequence::Undo);
    undoAction->setShortcutContext(Qt::WindowShortcut);
    undoAction->setEnabled(false);
    connect(undoAction, &QAction::triggered, this, &UndoStack::undo);

    redoAction = new QAction(this);
    redoAction->setIcon(
        iconFromFiles({QStringLiteral(":/icons/redo_16x16.png"), QStringLiteral(":/icons/redo_22x22.png")}));
    redoAction->setShortcuts(redoShortcuts(QKeySequence(QKeySequence::Redo)));
    redoAction->setShortcutContext(Qt::WindowShortcut);
    redoAction->setEnabled(false);
    connect(redoAction, &QAction::triggered, this, &UndoStack::redo);

    // Activating the stack signals its index, which leads to refreshActions, so both actions must
    // exist by now.
    m_group->setActiveStack(m_mainStack);
    updateActions();
}

QList<QKeySequence> UndoStack::redoShortcuts(const QKeySequence &standardRedo)
{
    // On X11 the standard Redo key is Ctrl+Shift+Z itself: an action holding one key twice is an
    // ambiguous shortcut, which Qt fires for neither.
    const QKeySequence extra(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    QList<QKeySequence> keys;
    if (!standardRedo.isEmpty())
        keys.append(standardRedo);
    if (!keys.contains(extra))
        keys.append(extra);
    return keys;
}

UndoStack::~UndoStack()
{
    // The group and its stacks go with this object; the stacks' last signals must not reach it.
    disconnect(m_group, nullptr, this, nullptr);
    for (QUndoStack *stack : m_group->stacks())
        disconnect(stack, nullptr, this, nullptr);
    // A later UndoStack may have put its own actions in these static pointers; those must stay.
    if (undoAction && undoAction->parent() == this)
        undoAction = nullptr;
    if (redoAction && redoAction->parent() == this)
        redoAction = nullptr;
}

QUndoStack *UndoStack::activeStack() const
{
    return m_group->activeStack();
}

void UndoStack::push(QUndoCommand *command)
{
    // Ownership has passed in either case, so without an active stack the command is deleted
    // without being run.
    if (QUndoStack *stack = activeStack())
        stack->push(command);
    else
        delete command;
}

void UndoStack::clear()
{
    if (QUndoStack *stack = activeStack())
        stack->clear();
}

void UndoStack::setUndoLimit(std::optional<unsigned> undoLimit)
{
    // Qt reads 0 as no limit, so an unset limit and a limit of 0 have the same effect.
    m_mainStack->setUndoLimit(int(undoLimit.value_or(0)));
}

void UndoStack::pushUndoMark()
{
    QUndoStack *stack = activeStack();
    const int index = stack ? stack->index() : 0;
    m_marks.push_back({stack, index});
    // The new mark stands at the current index, so this disables Undo at once.
    refreshActions(index);
}

void UndoStack::popUndoMark()
{
    if (m_marks.empty())
        return;
    m_marks.pop_back();
    QUndoStack *stack = activeStack();
    // The next older mark, if there is one, now decides whether Undo is enabled.
    refreshActions(stack ? stack->index() : 0);
}

void UndoStack::retranslate()
{
    for (int index = 0; index < m_mainStack->count(); ++index) {
        // Every command is an ArchiveCommand; a bare QUndoCommand keeps the text it was given.
        auto *command = dynamic_cast<ArchiveCommand *>(const_cast<QUndoCommand *>(m_mainStack->command(index)));
        if (command)
            command->retranslate();
    }
    // The actions hold finished strings, so they must be rebuilt from the new command texts and
    // translations.
    updateActions();
}

void UndoStack::addStack(QUndoStack *stack, bool activate)
{
    m_group->addStack(stack);
    watchStack(stack);
    if (activate)
        m_group->setActiveStack(stack);
}

void UndoStack::removeStack(QUndoStack *stack)
{
    // This also cuts the destroyed handler, so the stack's record is erased by hand below.
    disconnect(stack, nullptr, this, nullptr);
    m_group->removeStack(stack);
    m_doneCommands.erase(stack);
    m_group->setActiveStack(m_mainStack);
    bool dropped = false;
    while (!m_marks.empty() && m_marks.back().stack == stack) {
        m_marks.pop_back();
        dropped = true;
    }
    // A refresh during the switch above still saw the removed stack's marks; now an older mark may
    // disable Undo.
    if (dropped)
        refreshActions(m_mainStack->index());
}

void UndoStack::activateStack(QUndoStack *stack)
{
    if (!m_group->stacks().contains(stack))
        addStack(stack, false);
    m_group->setActiveStack(stack);
}

void UndoStack::undo()
{
    QUndoStack *stack = activeStack();
    if (!stack)
        return;
    followDroppedCommands(stack);
    if (!m_marks.empty()) {
        const UndoMark &mark = m_marks.back();
        // With a mark at 3, a stack at index 4 can be undone once, and at 3 the call ends here. A
        // mark on another stack blocks nothing.
        if (mark.stack == stack && mark.index >= stack->index())
            return;
    }
    m_group->undo();
}

void UndoStack::redo()
{
    m_group->redo();
}

void UndoStack::onIndexChanged(int index)
{
    // The marks must be moved before refreshActions compares them with the new index.
    if (QUndoStack *stack = activeStack())
        followDroppedCommands(stack);
    refreshActions(index);
}

void UndoStack::refreshActions(int index)
{
    bool enabled = m_group->canUndo();
    if (!m_marks.empty()) {
        const UndoMark &mark = m_marks.back();
        enabled = mark.stack != activeStack() || mark.index != index;
        // Below the bottom of the stack there is nothing to undo, whatever the mark says.
        enabled = enabled && m_group->canUndo();
    }
    setUndoEnabled(enabled);
    updateActions();
}

void UndoStack::setUndoEnabled(bool enabled)
{
    undoAction->setEnabled(enabled);
    m_undoEnabled = enabled;
    // Marks do not limit Redo; it follows the group alone.
    redoAction->setEnabled(m_group->canRedo());
}

void UndoStack::updateActions()
{
    QUndoStack *stack = activeStack();
    // The stored state is used instead of canUndo, so at a mark the action reads plain "Undo" and
    // names no command that it would refuse to undo.
    const QString undoText = m_undoEnabled && stack
        ? QCoreApplication::translate("UndoStack", "Undo %1").arg(stack->undoText())
        : QCoreApplication::translate("UndoStack", "Undo");
    const QString redoText = stack && stack->canRedo()
        ? QCoreApplication::translate("UndoStack", "Redo %1").arg(stack->redoText())
        : QCoreApplication::translate("UndoStack", "Redo");
    undoAction->setText(undoText);
    undoAction->setToolTip(undoText);
    redoAction->setText(redoText);
    redoAction->setToolTip(redoText);
}

void UndoStack::watchStack(QUndoStack *stack)
{
    // An empty record makes the call below move no marks and only note the commands already done.
    m_doneCommands[stack].clear();
    followDroppedCommands(stack);
    // The active stack is followed through the group, before its actions are refreshed; this
    // keeps the marks of an inactive stack right as well.
    connect(stack, &QUndoStack::indexChanged, this, [this, stack] { followDroppedCommands(stack); });
    // By the time destroyed is emitted the QUndoStack part is gone, so the pointer serves only as
    // a key and for comparison.
    connect(stack, &QObject::destroyed, this, [this, stack] {
        m_doneCommands.erase(stack);
        m_marks.erase(std::remove_if(m_marks.begin(), m_marks.end(),
                                     [stack](const UndoMark &mark) { return mark.stack == stack; }),
                      m_marks.end());
    });
}

void UndoStack::followDroppedCommands(QUndoStack *stack)
{
    auto &done = m_doneCommands[stack];
    if (!done.empty()) {
        // All recorded commands count as dropped unless the stack's bottom command is found among
        // them. With A, B, C, D recorded and B now at the bottom, one was dropped and a mark at 3
        // moves to 2. After a clear all four are gone, and the mark stops at 0.
        size_t dropped = done.size();
        if (stack->count() > 0) {
            const auto bottom = std::find(done.begin(), done.end(), stack->command(0));
            if (bottom != done.end())
                dropped = size_t(bottom - done.begin());
        }
        if (dropped > 0) {
            for (UndoMark &mark : m_marks) {
                if (mark.stack == stack)
                    mark.index = std::max(0, mark.index - int(dropped));
            }
        }
    }
    done.clear();
    // Undone commands are left out: the next push deletes them from the top, which must not move a
    // mark.
    for (int index = 0; index < stack->index(); ++index)
        done.push_back(stack->command(index));
}
