#pragma once
// The stack's communication state ("misc_state" array 9, object 17): the error bits
// (StackingError) seen since the stacking server last reset them, and the stacking values last
// exchanged, by name. Written by the stacking server as the copy of an open transaction.

#include "zentavo_objects/StackingTypes.h"

#include "archive/ObjectBase.h"

#include <QString>

#include <map>

class StackingCommunicationState : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 302; }

    StackingCommunicationState() = default;
    StackingCommunicationState(const StackingCommunicationState &) = default;
    StackingCommunicationState &operator=(const StackingCommunicationState &) = default;

    // No base block, no version differences; a repeated name keeps the value read last.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    StackingErrorFlags errorFlags = 0;
    std::map<QString, QString> values;
};
