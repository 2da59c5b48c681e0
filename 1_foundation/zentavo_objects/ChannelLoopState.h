#pragma once
// Which panel interfaces are joined by cable loops: for each interface that has a link or received
// topology frames, the interfaces whose frames arrived there (empty when it has no loop). Built by
// the topology discovery, stored in PanelNetworkState, read by the topology view and the loop
// classification. Nested in other values it travels in a type block of its code (182). A plain
// value; copy it freely between threads.

#include "zentavo_objects/Panel.h"

#include <QString>

#include <map>
#include <set>

class InStream;
class OutStream;

struct ChannelLoopState
{
    static constexpr uint32_t staticTypeId() { return 182; }
    uint32_t typeId() const { return staticTypeId(); }

    using Connections = std::set<Panel::Interface>;

    // The interfaces joined to the given one; an empty set when it is not a key.
    const Connections &connections(const Panel::Interface &panelInterface) const;
    // Adds a key with no connections, unless the interface has no output or is a key already.
    void addInterface(const Panel::Interface &panelInterface);
    // Records that frames from `source` arrived at `arrival`; nothing when either has no output.
    void addConnection(const Panel::Interface &arrival, const Panel::Interface &source);

    // "Channel Loop State Now:", then per key "    Output %d dorsk index %d" and per connection
    // "        -> Output %d dorsk index %d", joined by newlines, no final newline.
    QString toString() const;

    bool operator==(const ChannelLoopState &other) const { return loops == other.loops; }
    bool operator!=(const ChannelLoopState &other) const { return !(*this == other); }

    std::map<Panel::Interface, Connections> loops;
};

// The body of the type block: a map of interfaces, each with a set of interfaces. A key named
// twice keeps the set read last.
InStream &operator>>(InStream &in, ChannelLoopState &state);
OutStream &operator<<(OutStream &out, const ChannelLoopState &state);
