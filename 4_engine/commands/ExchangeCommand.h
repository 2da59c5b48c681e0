#pragma once
// A command whose redo and undo are one and the same exchange of the values it holds with the
// project's: after a redo it holds the old values, after an undo the new ones again.

#include "commands/ArchiveCommand.h"

class ExchangeCommand : public ArchiveCommand
{
protected:
    using ArchiveCommand::ArchiveCommand;

    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }
    // Called with the step's edit transaction open.
    virtual void exchange() = 0;
};
