#pragma once
// The undoable edits of the built-in test patterns' settings (TestPatternProperties): signal
// format, colour restriction, the custom, foreground and background colours and the gradient
// direction. Each command exchanges its value with the stored one, so one routine serves redo and
// undo. Colours compare by their four 16-bit components. Main thread only.

#include "commands/ArchiveCommand.h"

#include "zentavo_objects/HdrFormat.h"
#include "zentavo_objects/TestPatternProperties.h"

#include <QColor>

template<class Value> class TestPatternPropertyCommand : public ArchiveCommand
{
public:
    using Field = Value TestPatternProperties::*;

    // True when the committed value differs.
    bool prepare() override;

protected:
    TestPatternPropertyCommand(const TextProvider &textProvider, Field field, Value value)
        : ArchiveCommand(textProvider), m_field(field), m_value(value)
    { }

    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }
    void exchange();

    Field m_field;
    Value m_value;
};

// Pushed also when the format is set already.
class SetTestPatternFormat : public TestPatternPropertyCommand<quint8>
{
public:
    explicit SetTestPatternFormat(HdrFormat format);
    bool prepare() override { return true; }
};

// Pushed also when the flag is set already.
class SetTestPatternColoursRestricted : public TestPatternPropertyCommand<bool>
{
public:
    explicit SetTestPatternColoursRestricted(bool restricted);
    bool prepare() override { return true; }
};

// A later edit of the same colour merges only when both replaced the same colour.
class TestPatternColourCommand : public TestPatternPropertyCommand<QColor>
{
public:
    bool mergeWith(const QUndoCommand *other) override;

protected:
    using TestPatternPropertyCommand::TestPatternPropertyCommand;
};

class SetTestPatternCustomColour : public TestPatternColourCommand
{
public:
    explicit SetTestPatternCustomColour(const QColor &colour);
    int id() const override { return mergeIdOf<SetTestPatternCustomColour>(); }
};

class SetTestPatternForegroundColour : public TestPatternColourCommand
{
public:
    explicit SetTestPatternForegroundColour(const QColor &colour);
    int id() const override { return mergeIdOf<SetTestPatternForegroundColour>(); }
};

class SetTestPatternBackgroundColour : public TestPatternColourCommand
{
public:
    explicit SetTestPatternBackgroundColour(const QColor &colour);
    int id() const override { return mergeIdOf<SetTestPatternBackgroundColour>(); }
};

// Edits in a row merge; a pair that ends where it started leaves the undo stack.
class SetTestPatternGradientOrientation : public TestPatternPropertyCommand<Qt::Orientation>
{
public:
    explicit SetTestPatternGradientOrientation(Qt::Orientation orientation);
    int id() const override { return mergeIdOf<SetTestPatternGradientOrientation>(); }
    bool mergeWith(const QUndoCommand *other) override;
};
