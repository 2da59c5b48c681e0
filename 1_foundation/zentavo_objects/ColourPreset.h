#pragma once
// The colour part of a preset: the global colour settings of the output and the overrides that
// groups and fixtures carry. Colour parameters and spectral light settings can be overridden per
// group only (a fixture takes its group's); gains per fixture and per group (a fixture's own gains
// win over its group's); replacement, correction, curves and the look-up table are global.
//
// References name a fixture (array 2) or a group (array 3) when none of their three parts is
// INVALID_ID; a null reference stands for the global settings where an operation says so, and any
// other reference falls back to the global settings in lookups and changes nothing in edits.
// Map keys are object ids; a group or fixture without an entry uses the next level up.
//
// A plain value (every map copied deeply), registered as "ColourPreset" (104); its holder frames
// it in a block of that code. Lookups of a fixture read the fixture from its database with
// Archive::getObject (under the database's own lock); nothing else locks.

#include "zentavo_objects/ColourCorrection.h"
#include "zentavo_objects/ColourCorrector.h"
#include "zentavo_objects/ColourCurves.h"
#include "zentavo_objects/ColourGains.h"
#include "zentavo_objects/ColourLut.h"
#include "zentavo_objects/ColourParameters.h"
#include "zentavo_objects/ColourReplace.h"
#include "zentavo_objects/VeridelParameters.h"

#include "archive/ObjectRef.h"

#include <QtGlobal>

#include <cstdint>
#include <map>
#include <optional>

struct ColourPreset
{
    static constexpr uint32_t staticTypeId() { return 104; }
    uint32_t typeId() const { return staticTypeId(); }

    // Where a reference is overridden (isGainsOverridden, overrideGroupOf): the array of the
    // level that holds the override, or NotOverridden.
    static constexpr qint32 NotOverridden = -1;
    static constexpr qint32 FixtureLevel = 2;
    static constexpr qint32 GroupLevel = 3;

    // The group whose overrides apply to the reference: a group reference itself; for a fixture
    // reference the group of the committed fixture in the reference's database (none when the
    // fixture is absent, of another class, or in no group); none for anything else.
    static std::optional<Archive::ObjectRef> groupOverrideRef(const Archive::ObjectRef &ref);

    const ColourParameters &parametersFor(const Archive::ObjectRef &ref) const;
    ColourParameters &editableParametersFor(const Archive::ObjectRef &ref);
    const VeridelParameters &veridelParametersFor(const Archive::ObjectRef &ref) const;
    VeridelParameters &editableVeridelParametersFor(const Archive::ObjectRef &ref);
    // A fixture's own entry, else its group's, else the global gains.
    const ColourGains &gainsFor(const Archive::ObjectRef &ref) const;
    // GroupLevel for a group reference with a groupParameters entry; NotOverridden otherwise,
    // also for fixtures (their group is not resolved here).
    qint32 overrideGroupOf(const Archive::ObjectRef &ref) const;
    bool hasVeridelOverride(quint32 groupId) const { return groupVeridel.count(groupId) != 0; }
    // FixtureLevel when a fixture has its own gains, else GroupLevel when the resolved group has
    // some, else NotOverridden.
    qint32 isGainsOverridden(const Archive::ObjectRef &ref) const;

    // The null reference sets the global parameters, a group reference its entry.
    void setGroupParameters(const Archive::ObjectRef &ref, const ColourParameters &value);
    void removeGroupParameters(const Archive::ObjectRef &ref);
    // The null reference sets the global gains, a fixture or group reference its entry.
    void setGains(const Archive::ObjectRef &ref, const ColourGains &value);
    void removeGains(const Archive::ObjectRef &ref);

    // Appends the enabled stages in application order: replacement, fourteen-way correction,
    // curves, and the look-up table when `lut` is enabled and names a committed, non-empty
    // ColourLutData of the current database. The replacement and fourteen-way correctors borrow
    // this record's settings: it must outlive the list and stay unchanged while the list is used.
    void buildColourCorrectors(ColourCorrectorList &list) const;

    bool operator==(const ColourPreset &other) const;
    bool operator!=(const ColourPreset &other) const { return !(*this == other); }

    ColourParameters parameters;
    VeridelParameters veridel;
    ColourGains gains;
    ColourReplace replace;
    ColourCorrection correction;
    ColourCurves curves;
    ColourLut lut;
    std::map<quint32, ColourParameters> groupParameters;
    std::map<quint32, ColourGains> groupGains;
    std::map<quint32, VeridelParameters> groupVeridel;
    std::map<quint32, ColourGains> fixtureGains;
};

// Blocks in order: 124 parameters; map (tag 8) of group parameters (uint32 count, per entry a
// uint32 id and a block 124); 127 gains; maps of group gains and fixture gains (blocks 127); 140
// replacement; 141 correction; 204 curves; 261 look-up table; 340 spectral light; map of group
// spectral light (blocks 340). Older streams hold a prefix of these by version; the missing parts
// keep the record's values. A repeated key reads its later block into the same entry.
InStream &operator>>(InStream &in, ColourPreset &preset);
OutStream &operator<<(OutStream &out, const ColourPreset &preset);
