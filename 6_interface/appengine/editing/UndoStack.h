#pragma once
// The undo stack of the interface: a group of QUndoStacks (the program's main stack, and any page
// stack added to it), the Undo and Redo actions that menus and tool bars list, and the undo marks
// that keep the user from undoing past the step at which a canvas task began.
//
// Every command pushed is an ArchiveCommand with a text provider, so that retranslate can give
// each command its text in the current language. A mark names a stack and that stack's count of
// done commands when the mark was pushed; the count is kept in step when the stack's undo limit
// drops its oldest commands, so a mark always stands between the same two commands. The newest
// mark alone decides: while it names the active stack at the stack's index, Undo is disabled.
//
// Undo, Redo and both action texts follow the group's active stack. Created without a parent by
// the tool set, which owns it; main thread only.

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include <deque>
#include <map>
#include <optional>
#include <vector>

class QAction;
class QUndoCommand;
class QUndoGroup;
class QUndoStack;

class UndoStack : public QObject
{
public:
    struct UndoMark
    {
        QUndoStack *stack = nullptr;
        int index = 0;
    };

    // The two actions of the constructed stack, children of it.
    static QAction *undoAction;
    static QAction *redoAction;

    // The Redo action's keys: the platform's standard Redo key (its first binding), then
    // Ctrl+Shift+Z unless that is the same key.
    static QList<QKeySequence> redoShortcuts(const QKeySequence &standardRedo);

    // An unset limit gives a stack without limit.
    explicit UndoStack(std::optional<unsigned> undoLimit = std::nullopt, QObject *parent = nullptr);
    ~UndoStack() override;

    QUndoStack *mainStack() const { return m_mainStack; }
    QUndoGroup *group() const { return m_group; }
    QUndoStack *activeStack() const;

    // Pushes on the active stack, which runs the command's redo; ownership passes.
    void push(QUndoCommand *command);
    // Deletes every command of the active stack; marks on it then stand at its bottom.
    void clear();
    // Qt takes a new limit only while the main stack is empty.
    void setUndoLimit(std::optional<unsigned> undoLimit);

    void pushUndoMark();
    // No mark: nothing at all.
    void popUndoMark();
    const std::deque<UndoMark> &marks() const { return m_marks; }

    // Every command of the main stack takes its text provider's current text.
    void retranslate();

    void addStack(QUndoStack *stack, bool activate);
    // Makes the main stack active and drops the newest marks that name the removed stack.
    void removeStack(QUndoStack *stack);
    void activateStack(QUndoStack *stack);

private:
    void undo();
    void redo();
    void onIndexChanged(int index);
    void refreshActions(int index);
    void setUndoEnabled(bool enabled);
    void updateActions();
    void watchStack(QUndoStack *stack);
    // Moves the marks of the stack down by the commands its undo limit dropped since the last
    // call, and records the stack's done commands for the next one.
    void followDroppedCommands(QUndoStack *stack);

    QUndoStack *m_mainStack = nullptr;
    QUndoGroup *m_group = nullptr;
    bool m_undoEnabled = false;
    std::deque<UndoMark> m_marks;
    // Per watched stack, its done commands (indices 0 to index - 1) as last seen. Only compared
    // by address: every command listed is alive until the stack next reports a change of index,
    // and a command pushed later is allocated before the push deletes any of them.
    std::map<const QUndoStack *, std::vector<const QUndoCommand *>> m_doneCommands;
};
