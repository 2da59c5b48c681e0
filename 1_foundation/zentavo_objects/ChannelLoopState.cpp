/*
 * Keeps the map of cable loops between panel interfaces and turns it into log text or a nested
 * stream block. The add methods filter out interfaces without an output, whereas reading from a
 * stream stores each key and member as it comes. Both the map and its sets are ordered, so the
 * text and the stream follow interface order, not the order in which links were found.
 */
#include "zentavo_objects/ChannelLoopState.h"

#include "zentavo_objects/ValueStreams.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <QStringList>

namespace {

// An interface block is 5 bytes of content within its frame; a set at least its count.
// An interface block: output and Dorsk index.
constexpr uint64_t MinimumInterfaceBytes = Archive::minimumBytes<Archive::TypeBlock, qint32, quint8>();
// A loop: its interface and the set of its members, empty at the least.
constexpr uint64_t MinimumLoopBytes = MinimumInterfaceBytes + Archive::minimumBytes<Archive::TypeBlock, quint32>();

QString interfaceLine(const char *prefix, const Panel::Interface &panelInterface)
{
    return QStringLiteral("%1Output %2 dorsk index %3")
        .arg(QLatin1String(prefix))
        .arg(panelInterface.output)
        .arg(int(panelInterface.dorskIndex));
}

} // namespace

const ChannelLoopState::Connections &ChannelLoopState::connections(const Panel::Interface &panelInterface) const
{
    // Returned by reference for an unknown interface, so it must outlive the call; the lookup
    // itself adds no key.
    static const Connections none;
    const auto found = loops.find(panelInterface);
    return found == loops.end() ? none : found->second;
}

void ChannelLoopState::addInterface(const Panel::Interface &panelInterface)
{
    // try_emplace leaves the connections of an existing key alone, so announcing an interface
    // again loses nothing.
    if (panelInterface.output != -1)
        loops.try_emplace(panelInterface);
}

void ChannelLoopState::addConnection(const Panel::Interface &arrival, const Panel::Interface &source)
{
    // Creates the key for the arrival side when needed, so addInterface need not come first. The
    // source does not become a key, and a repeated pair is absorbed by the set.
    if (arrival.output != -1 && source.output != -1)
        loops[arrival].insert(source);
}

QString ChannelLoopState::toString() const
{
    QStringList lines{QStringLiteral("Channel Loop State Now:")};
    for (const auto &[key, members] : loops) {
        lines << interfaceLine("    ", key);
        for (const Panel::Interface &member : members)
            lines << interfaceLine("        -> ", member);
    }
    return lines.join(QLatin1Char('\n'));
}

InStream &operator>>(InStream &in, ChannelLoopState &state)
{
    state.loops.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, MinimumLoopBytes, [&] {
        Panel::Interface key;
        readValueBlock(in, key);
        ChannelLoopState::Connections &members = state.loops[key];
        // Empties the set that an earlier occurrence of the same key may have filled, so two sets
        // are not merged.
        members.clear();
        Archive::readCountedBlock(in, Archive::TypeCode::Set, MinimumInterfaceBytes, [&] {
            Panel::Interface member;
            readValueBlock(in, member);
            members.insert(member);
        });
    });
    return in;
}

OutStream &operator<<(OutStream &out, const ChannelLoopState &state)
{
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, state.loops, [&](const auto &loop) {
        writeValueBlock(out, loop.first);
        Archive::writeCountedBlock(out, Archive::TypeCode::Set, loop.second,
                                   [&](const Panel::Interface &member) { writeValueBlock(out, member); });
    });
    return out;
}
