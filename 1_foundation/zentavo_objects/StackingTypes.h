#pragma once
// The vocabulary of stacking several processing units: a unit's role, the groups of settings a
// stack shares, the errors the stacking server reports, their names, and the stream form of a set
// of groups. Read-only tables: any thread.

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <set>

class InStream;
class OutStream;

enum class StackingMode : quint8 { Disabled = 0, Member = 1, Leader = 2 };

enum class StackGroup : quint8 {
    Blackout = 0,
    Freeze = 1,
    Curves = 2,
    TestPattern = 3,
    ColourReplace = 4,
    ColourCorrection = 5,
    GlobalColour = 6,
    Input = 7,
    Camera = 8,
};

// Bits of the stacking server's error flags (stored as a 32-bit integer).
enum StackingError : quint32 {
    StackingMalformedPackets = 1,
    StackingProtocolMismatch = 2,
    StackingIncompatiblePlatform = 4,
    StackingMultipleLeaders = 8,
};
using StackingErrorFlags = quint32;

using StackGroupSet = std::set<StackGroup>;

// "Disabled", "Member", "Leader" translated in the context "StackingMode"; "???" for another value.
QString stackingModeName(int mode);
// "Blackout" ... "Camera" translated in the context "StackGroup"; empty for another value.
QString stackGroupName(int group);
// The notification text of one error bit ("Multiple Leaders detected", ...); empty for another.
QString stackingErrorText(StackingError error);

// Membership of a group, taken as 8 bits; setting inserts or removes it.
bool containsStackGroup(const StackGroupSet &groups, int group);
void setStackGroup(StackGroupSet &groups, int group, bool member);

// Set block (code 9): uint32 count, one uint8 per group in ascending order. Reading replaces the set.
void readStackGroups(InStream &in, StackGroupSet &groups);
void writeStackGroups(OutStream &out, const StackGroupSet &groups);

Q_DECLARE_METATYPE(StackingMode)
