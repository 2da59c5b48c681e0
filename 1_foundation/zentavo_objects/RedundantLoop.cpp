/*
 * Judges how each output's loop is wired and gathers the faults into a report. Building the report
 * asks the classifier for the state of each interface, weighs that state against the output's
 * redundancy bit, and at the end merges entries that describe one loop seen from several outputs.
 * The merge leans on the report being sorted by output, since the entry met first is the one that
 * stays. The text functions turn a state or an entry into words for display.
 */
#include "zentavo_objects/RedundantLoop.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

RedundantLoopState classifyRedundantLoop(const Panel::Interface &panelInterface,
                                         const ChannelLoopState::Connections &connections)
{
    if (connections.empty())
        return RedundantLoopState::NoLoopWithRedundancy;
    if (connections.size() > 1)
        return RedundantLoopState::OneToMany;
    const quint32 a = quint32(panelInterface.output);
    const quint32 b = quint32(connections.begin()->output);
    const quint32 low = std::min(a, b);
    const quint32 high = std::max(a, b);
    // Outputs 2 and 3 are a pair: they differ by 1 and the lower is even. Outputs 3 and 4 are
    // neighbours too, but the lower is odd, so the loop is incorrect. The state for a pair does
    // not look at the redundancy setting; buildRedundantLoopReport drops it when redundancy is on.
    return high - low == 1 && low % 2 == 0 ? RedundantLoopState::LoopWithoutRedundancy
                                           : RedundantLoopState::IncorrectLoop;
}

RedundantLoopState classifyInterfaceLoops(const Panel::Interface &panelInterface, const ChannelLoopState &loops)
{
    return classifyRedundantLoop(panelInterface, loops.connections(panelInterface));
}

QLatin1String panelLoopStatusText(RedundantLoopState state)
{
    switch (state) {
    case RedundantLoopState::LoopWithoutRedundancy:
        return QLatin1String("Loop detected while redundancy disabled");
    case RedundantLoopState::NoLoopWithRedundancy:
        return QLatin1String("No loops detected while redundancy enabled");
    case RedundantLoopState::IncorrectLoop:
        return QLatin1String("Incorrect loop connection");
    case RedundantLoopState::OneToMany:
        return QLatin1String("One-to-many connections");
    }
    return QLatin1String("", 0);
}

QString panelConnectionListText(const RedundantLoopEntry &entry, const std::function<QString(quint32)> &outputName)
{
    if (entry.outputs.empty())
        return QStringLiteral("No connection");
    QStringList names;
    // The sum is made in 64 bits, so the largest 32-bit output number shows as 4294967296 and does
    // not wrap to 0.
    for (const quint32 output : entry.outputs)
        names << (outputName ? outputName(output) : QString::number(quint64(output) + 1));
    return names.join(QLatin1String(", "));
}

bool sameRedundantLoop(quint32 output, const RedundantLoopEntry &entry, quint32 otherOutput,
                       const RedundantLoopEntry &otherEntry)
{
    if (entry.state != otherEntry.state)
        return false;
    // Adding each output to its own connections makes the two views comparable: output 0 joined to
    // 1 and output 1 joined to 0 both become {0, 1}.
    std::set<quint32> members = entry.outputs;
    members.insert(output);
    std::set<quint32> otherMembers = otherEntry.outputs;
    otherMembers.insert(otherOutput);
    return members == otherMembers;
}

void removeDuplicateRedundantLoops(RedundantLoopReport &report)
{
    for (auto kept = report.begin(); kept != report.end(); ++kept) {
        for (auto later = std::next(kept); later != report.end();) {
            // Erasing from a std::map invalidates only the iterator of the erased element, so kept
            // stays valid, and the returned iterator takes the place of the step forward.
            if (sameRedundantLoop(kept->first, kept->second, later->first, later->second))
                later = report.erase(later);
            else
                ++later;
        }
    }
}

RedundantLoopReport buildRedundantLoopReport(const ChannelLoopState &loops, quint64 redundancyMask,
                                             const LoopClassifier &classify)
{
    RedundantLoopReport report;
    for (const auto &[panelInterface, connections] : loops.loops) {
        const quint32 output = quint32(panelInterface.output);
        // The bound comes first because shifting a 64-bit value by 64 or more is undefined.
        // Outputs from 64 on therefore count as having redundancy off.
        const bool redundancy = output < 64 && (redundancyMask >> output) & 1;
        const RedundantLoopState state = classify(panelInterface, connections);
        const bool fault = state == RedundantLoopState::LoopWithoutRedundancy ? !redundancy
            : state == RedundantLoopState::NoLoopWithRedundancy               ? redundancy
                                                                              : true;
        // Interfaces with the same output share one entry. The first faulty one in map order fills
        // it, and a faultless one before it does not stand in the way.
        if (!fault || report.count(output))
            continue;
        RedundantLoopEntry entry{state, {}};
        for (const Panel::Interface &connection : connections)
            entry.outputs.insert(quint32(connection.output));
        report.emplace(output, std::move(entry));
    }
    removeDuplicateRedundantLoops(report);
    return report;
}
