#pragma once
// The vocabulary of cable-redundancy reports: how one output's loops are classified, the report
// entry per output, its texts, and the merge of one loop seen from each of its outputs. The
// platform definitions classify and build reports with these; the output property model and the
// redundancy log show them. Pure functions; any thread.

#include "zentavo_objects/ChannelLoopState.h"

#include <QLatin1String>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>
#include <set>

enum class RedundantLoopState : quint8 {
    LoopWithoutRedundancy = 0, // joined to another output while redundancy is off
    NoLoopWithRedundancy = 1, // redundancy is on, but no loop joins the output
    IncorrectLoop = 2, // joined to an output that is not its redundancy partner
    OneToMany = 3, // joined to more than one interface
};

struct RedundantLoopEntry
{
    RedundantLoopState state = RedundantLoopState::LoopWithoutRedundancy;
    std::set<quint32> outputs; // the outputs joined to the reported one

    bool operator==(const RedundantLoopEntry &other) const { return state == other.state && outputs == other.outputs; }
};

// Output number to its entry.
using RedundantLoopReport = std::map<quint32, RedundantLoopEntry>;

// NoLoopWithRedundancy without connections, OneToMany with more than one; with exactly one,
// LoopWithoutRedundancy when the two outputs are the pair 2k and 2k + 1, IncorrectLoop otherwise
// (also for the same output). Distribution-unit indices play no part.
RedundantLoopState classifyRedundantLoop(const Panel::Interface &panelInterface,
                                         const ChannelLoopState::Connections &connections);
RedundantLoopState classifyInterfaceLoops(const Panel::Interface &panelInterface, const ChannelLoopState &loops);

// The untranslated text of a state; empty (length 0) for any other value.
QLatin1String panelLoopStatusText(RedundantLoopState state);

// The names of the entry's outputs in ascending order, joined by ", "; "No connection" when it
// has none. outputName gives an output's display name; by default the number plus 1.
QString panelConnectionListText(const RedundantLoopEntry &entry,
                                const std::function<QString(quint32)> &outputName = nullptr);

// Same state, and the same set of the output together with its connections.
bool sameRedundantLoop(quint32 output, const RedundantLoopEntry &entry, quint32 otherOutput,
                       const RedundantLoopEntry &otherEntry);
// Keeps each loop once, under its lowest output.
void removeDuplicateRedundantLoops(RedundantLoopReport &report);

// The faults of every key of the loops: for each interface the classifier's state, kept when it
// is a fault for the output's redundancy setting (bit n of redundancyMask for output n: state
// LoopWithoutRedundancy only when off, NoLoopWithRedundancy only when on, the others always),
// with the outputs of its connections; the first entry per output stays; duplicates removed.
using LoopClassifier =
    std::function<RedundantLoopState(const Panel::Interface &, const ChannelLoopState::Connections &)>;
RedundantLoopReport buildRedundantLoopReport(const ChannelLoopState &loops, quint64 redundancyMask,
                                             const LoopClassifier &classify = classifyRedundantLoop);
