#pragma once
// The undoable edits of the project's DMX live-control profile (LiveControlProfile): switching it
// on and off, the protocol, universe, start address and template, which group or video input each
// parameter acts on, and a parameter's minimum and maximum.
//
// Two things follow the profile: the control array (array 5), which holds one LiveControlValue
// per parameter under the parameter's index, and the process-wide LiveControlTracker. The
// protocol and template commands bring the control array in line inside their step; every command
// that changes assignments rebuilds the tracker from the committed profile at the end of each
// step, also of a step that failed, so the tracker never claims what the project does not hold.
//
// Parameter indices that are not parameters of the committed profile are refused silently, as is
// a template that cannot begin inside the 512-channel DMX frame at any start address. Main thread
// only.

#include "commands/SettingsFieldCommand.h"

#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlProfileTemplate.h"
#include "zentavo_objects/VideoInputKey.h"

#include "archive/ObjectHandle.h"

#include <vector>

// Gives every LiveControlValue of the control array the code and target of the parameter with its
// index, removes those beyond the profile's parameters and adds those missing, all in the open
// transaction, from the profile as that transaction sees it.
void syncLiveControlValues();

// Rebuilds the tracker from the committed profile (cleared when there is none).
void rebuildLiveControlTracker();

// The base of the commands that change assignments: rebuilds the tracker after every step.
class LiveControlAssignmentCommand : public ArchiveCommand
{
protected:
    using ArchiveCommand::ArchiveCommand;
    void afterApply() override { rebuildLiveControlTracker(); }
};

class SetLiveControlEnabledCommand : public SettingsFieldCommand<LiveControlProfile, bool>
{
public:
    explicit SetLiveControlEnabledCommand(bool enabled, QUndoCommand *parent = nullptr);
};

// A run of universe changes merges into one step back to the universe before the run.
class SetLiveControlUniverseCommand : public SettingsFieldCommand<LiveControlProfile, quint16>
{
public:
    explicit SetLiveControlUniverseCommand(unsigned short universe, QUndoCommand *parent = nullptr);
    int id() const override { return mergeIdOf<SetLiveControlUniverseCommand>(); }
    bool mergeWith(const QUndoCommand *) override { return true; }
};

// Refused also when the profile's parameters would not begin inside the DMX frame there. A run of
// changes merges into one step.
class SetLiveControlStartAddressCommand : public ArchiveCommand
{
public:
    explicit SetLiveControlStartAddressCommand(unsigned short startAddress, QUndoCommand *parent = nullptr);
    bool prepare() override;
    int id() const override { return mergeIdOf<SetLiveControlStartAddressCommand>(); }
    bool mergeWith(const QUndoCommand *) override { return true; }

protected:
    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }

private:
    void exchange();

    quint16 m_startAddress;
};

// Sets the protocol; sACN (3) sets universe 1, the others universe 0, and protocol 0 switches an
// enabled profile off. The first redo edits the profile; later steps exchange the whole profile
// with the one kept, so undo restores every field.
class SetLiveControlProfileProtocolCommand : public LiveControlAssignmentCommand
{
public:
    explicit SetLiveControlProfileProtocolCommand(unsigned int protocol, QUndoCommand *parent = nullptr);
    bool prepare() override;

protected:
    void redoApply() override { apply(); }
    void undoApply() override { apply(); }

private:
    enum EnableDecision { SwitchOff = 0, SwitchOn = 1, Leave = 2 };

    void apply();

    quint32 m_protocol;
    Archive::ConstObjectPtr m_keptProfile;
    int m_enableDecision = Leave;
};

// Gives the profile the template, with every assignment cleared; the start address moves down so
// that the template ends inside the frame (0 at the least), and a template without parameters
// switches live control off. Pushed also when nothing changes. Later steps exchange whole profiles.
class SetLiveControlProfileCommand : public LiveControlAssignmentCommand
{
public:
    explicit SetLiveControlProfileCommand(const LiveControlProfileTemplate &profileTemplate,
                                          QUndoCommand *parent = nullptr);
    bool prepare() override;

protected:
    void redoApply() override { apply(); }
    void undoApply() override { apply(); }

private:
    void apply();

    LiveControlProfileTemplate m_template;
    Archive::ConstObjectPtr m_keptProfile;
};

// Assigns the listed parameters to a target: a group id or a video input key. Refused when the
// list is empty, names an index that is no parameter, the first parameter has that target
// already, or the target has one of the parameters' operations under control already (with a
// message). Undo gives each parameter back the target it had.
template<class Target> class SetLiveControlTargetCommand : public LiveControlAssignmentCommand
{
public:
    bool prepare() override;

protected:
    SetLiveControlTargetCommand(const TextProvider &textProvider, const std::vector<unsigned int> &indices,
                                const Target &target, QUndoCommand *parent);

    void redoApply() override;
    void undoApply() override;

private:
    std::vector<unsigned int> m_indices;
    Target m_target;
    // Each listed parameter's target before the last redo.
    std::vector<Target> m_previous;
};

// LiveControlProfile::NoGroup assigns to no group.
class SetLiveControlGroupCommand : public SetLiveControlTargetCommand<quint32>
{
public:
    SetLiveControlGroupCommand(const std::vector<unsigned int> &indices, unsigned int groupId,
                               QUndoCommand *parent = nullptr);
};

// {0, 255} assigns to no input.
class SetLiveControlVideoInputCommand : public SetLiveControlTargetCommand<VideoInputKey>
{
public:
    SetLiveControlVideoInputCommand(const std::vector<unsigned int> &indices, const VideoInputKey &key,
                                    QUndoCommand *parent = nullptr);
};

// The minimum or maximum of one parameter; pushed also when the value is the parameter's already.
class SetLiveControlLimitCommand : public ArchiveCommand
{
public:
    bool prepare() override;

protected:
    enum class Limit { Minimum, Maximum };
    SetLiveControlLimitCommand(const TextProvider &textProvider, Limit limit, quint8 index, qint16 value,
                               QUndoCommand *parent);

    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }

private:
    void exchange();

    Limit m_limit;
    quint8 m_index;
    qint16 m_value;
};

class SetLiveControlMinimumCommand : public SetLiveControlLimitCommand
{
public:
    SetLiveControlMinimumCommand(unsigned char index, short minimum, QUndoCommand *parent = nullptr);
};

class SetLiveControlMaximumCommand : public SetLiveControlLimitCommand
{
public:
    SetLiveControlMaximumCommand(unsigned char index, short maximum, QUndoCommand *parent = nullptr);
};
