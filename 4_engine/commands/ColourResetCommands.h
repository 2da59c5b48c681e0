#pragma once
// The undoable resets of the current preset's colour settings: the colour parameters and gains
// (of the preset or of groups or fixtures), the fourteen-way corrector, one of its colours, one of
// its RGB-offsets entries, and colour replace. The corrector and colour replace resets keep the
// enabled flag of what they reset. Every reset is refused silently when there is nothing to reset
// (or the project lacks the edit preset's colour part); an apply exchanges the stored values with
// the preset's, so one function serves redo and undo. None merges. Main thread only.

#include "commands/ExchangeCommand.h"

#include "zentavo_objects/ColourCorrection.h"
#include "zentavo_objects/ColourGains.h"
#include "zentavo_objects/ColourParameters.h"
#include "zentavo_objects/ColourReplace.h"

#include "archive/ArchiveTypes.h"
#include "os/util/Bitvector.h"

#include <map>
#include <set>

// Resets the preset's default parameters and gains, or those of groups (array id 3) or fixtures
// (array id 2, gains only). The reset parameters carry the BT.709 colour space (kind 3, gamma
// 9625, 6504 K), not the bare defaults of ColourParameters.
//
// A target without a parameter override or an own gains entry gets one holding the reset values;
// undo removes it again. Such a group override counts one use of the GroupUsageTracker: a reset
// that needs more slots than are free is refused with the override commands' message.
class ResetColourParametersCommand : public ExchangeCommand
{
public:
    ResetColourParametersCommand();
    ResetColourParametersCommand(Archive::ArrayId arrayId, const Bitvector &targetIds);

    bool prepare() override;

    // The parameters a reset puts in place.
    static ColourParameters resetParameters();

protected:
    void exchange() override;

private:
    Archive::ArrayId m_arrayId;
    Bitvector m_targetIds;
    std::map<qint32, ColourParameters> m_parameters;
    std::map<qint32, ColourGains> m_gains;
    // The targets without an override or own gains entry before the reset.
    std::set<qint32> m_createdParameters;
    std::set<qint32> m_createdGains;
};

class ResetColourCorrectionCommand : public ExchangeCommand
{
public:
    ResetColourCorrectionCommand();

    bool prepare() override;

protected:
    void exchange() override;

private:
    ColourCorrection m_correction;
};

// Zeroes one of the twelve colour entries (0 to 11).
class ResetColourCorrectionColourCommand : public ExchangeCommand
{
public:
    explicit ResetColourCorrectionColourCommand(int colour);

    bool prepare() override;

protected:
    void exchange() override;

private:
    int m_colour;
    ColourCorrection::ColourData m_entry;
};

// Zeroes one of the two RGB-offsets entries (0 white, 1 black).
class ResetColourCorrectionRgbOffsetsCommand : public ExchangeCommand
{
public:
    explicit ResetColourCorrectionRgbOffsetsCommand(int component);

    bool prepare() override;

protected:
    void exchange() override;

private:
    int m_component;
    ColourCorrection::RgbOffsets m_entry;
};

class SetColourReplaceResetCommand : public ExchangeCommand
{
public:
    SetColourReplaceResetCommand();

    bool prepare() override;

protected:
    void exchange() override;

private:
    ColourReplace m_replace;
};
