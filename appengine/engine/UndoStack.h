#pragma once
// The undo stack of the interface (the undo group, its main stack and the Undo and Redo actions).
// Stand-in until the undo stack lands: the constructor and the calls that the engine record and its tool set
// make, doing nothing. Main thread.

#include <QObject>
#include <optional>

class UndoStack : public QObject
{
public:
    explicit UndoStack(std::optional<unsigned> undoLimit, QObject *parent = nullptr)
        : QObject(parent), m_undoLimit(undoLimit)
    { }
    ~UndoStack() override = default;

    std::optional<unsigned> undoLimit() const { return m_undoLimit; }
    virtual void retranslate() { }

private:
    std::optional<unsigned> m_undoLimit;
};
