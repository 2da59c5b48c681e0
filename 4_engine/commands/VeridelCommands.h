#pragma once
// The undoable edits of the spectral light (Veridel) settings of the current preset's colour part:
// one parameter of the default parameters (the whole wall) or of the parameters that apply to each
// of a set of groups, and switching group overrides on and off; with the factories through which
// the preset editor and the remote-control interface run them.
//
// A group with an override edits its own block; a group without one edits the default
// parameters. Groups that resolve to the default parameters share one entry of the command (under
// DefaultsKey), so that the default block is exchanged once per step. A value whose parameter is
// already in force is left out; a command with nothing left is refused silently, and so is a
// non-finite double (values come from the remote-control interface too). Main thread only.

#include "commands/ExchangeCommand.h"

#include "zentavo_objects/VeridelParameters.h"

#include "os/util/Bitvector.h"

#include <QtGlobal>

#include <map>

namespace Veridel {

// The target array of a command on the default parameters, and the key of the default block.
constexpr qint32 DefaultParametersArray = -1;
constexpr qint32 DefaultsKey = -1;

} // namespace Veridel

// One parameter; instantiated for bool (never merges) and double (merges runs with the same merge
// key, parameter, target array and keys).
template<class T> class SetVeridelParameterCommand : public ExchangeCommand
{
public:
    using Member = T VeridelParameters::*;
    // Target key (a group id, or DefaultsKey) to the value to write; after a redo, the value it
    // replaced.
    using TargetMap = std::map<qint32, T>;

    // The default parameters.
    SetVeridelParameterCommand(const TextProvider &text, Member parameter, T value, quint32 mergeKey,
                               QUndoCommand *parent = nullptr);
    // The parameters that apply to each group of the set.
    SetVeridelParameterCommand(const TextProvider &text, const Bitvector &groupIds, Member parameter, T value,
                               quint32 mergeKey, QUndoCommand *parent = nullptr);

    int id() const override { return mergeIdOf<SetVeridelParameterCommand>(); }
    // The newer command is dropped; this one keeps the values from before the first of them.
    bool mergeWith(const QUndoCommand *other) override;
    bool prepare() override { return !m_targets.empty(); }

    qint32 targetArray() const { return m_targetArray; }
    const TargetMap &targets() const { return m_targets; }
    quint32 mergeKey() const { return m_mergeKey; }
    Member parameter() const { return m_parameter; }

protected:
    void exchange() override;

private:
    qint32 m_targetArray;
    TargetMap m_targets;
    quint32 m_mergeKey;
    Member m_parameter;
};

extern template class SetVeridelParameterCommand<bool>;
extern template class SetVeridelParameterCommand<double>;

// Gives groups an override (a copy of the default parameters as they are when the command is
// prepared) or takes their overrides away. Groups already as asked are left out; refused when none
// is left. Undo takes away or puts back the very same blocks. Never merges.
class SetVeridelOverrideEnabled : public ExchangeCommand
{
public:
    SetVeridelOverrideEnabled(const Bitvector &groupIds, bool enable, QUndoCommand *parent = nullptr);

    bool prepare() override;

    const Bitvector &groups() const { return m_groups; }
    // What the next apply does: add (true) or remove overrides.
    bool enables() const { return m_enable; }
    const std::map<quint32, VeridelParameters> &heldOverrides() const { return m_held; }

protected:
    void exchange() override;

private:
    Bitvector m_groups;
    bool m_enable;
    std::map<quint32, VeridelParameters> m_held;
};

// Each builds one command, runs it through the executor and returns whether it was pushed. The
// set... functions edit the default parameters, the override... functions the parameters of the
// groups; the value comes before the merge key.
namespace Veridel::Command {

bool setEnabled(bool value, unsigned int mergeKey);
bool setSpectralPreference(double value, unsigned int mergeKey);
bool setSpectralBoost(double value, unsigned int mergeKey);
bool setSpectralBalanceEnabled(bool value, unsigned int mergeKey);
bool setRedSpectralBalance(double value, unsigned int mergeKey);
bool setGreenSpectralBalance(double value, unsigned int mergeKey);
bool setBlueSpectralBalance(double value, unsigned int mergeKey);

bool overrideEnabled(const Bitvector &groupIds, bool value, unsigned int mergeKey);
bool overrideSpectralPreference(const Bitvector &groupIds, double value, unsigned int mergeKey);
bool overrideSpectralBoost(const Bitvector &groupIds, double value, unsigned int mergeKey);
bool overrideSpectralBalanceEnabled(const Bitvector &groupIds, bool value, unsigned int mergeKey);
bool overrideRedSpectralBalance(const Bitvector &groupIds, double value, unsigned int mergeKey);
bool overrideGreenSpectralBalance(const Bitvector &groupIds, double value, unsigned int mergeKey);
bool overrideBlueSpectralBalance(const Bitvector &groupIds, double value, unsigned int mergeKey);

bool enableOverride(const Bitvector &groupIds, bool enable);

} // namespace Veridel::Command
