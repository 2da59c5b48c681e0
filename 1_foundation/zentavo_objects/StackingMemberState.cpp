/*
 * Streams the joined flag, the active groups and the three leader strings, in the same order both
 * ways.
 */
#include "zentavo_objects/StackingMemberState.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

void StackingMemberState::read(InStream &in)
{
    in >> joinedLeader;
    // The groups precede the strings here, although the class declares them last.
    readStackGroups(in, activeGroups);
    in >> leaderName >> leaderSerial >> leaderStackingName;
}

void StackingMemberState::write(OutStream &out) const
{
    out << joinedLeader;
    writeStackGroups(out, activeGroups);
    out << leaderName << leaderSerial << leaderStackingName;
}

std::unique_ptr<Archive::ObjectBase> StackingMemberState::clone() const
{
    return copyWithoutId(*this);
}
