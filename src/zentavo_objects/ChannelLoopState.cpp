/*
 * Keeps, for each arrival interface, the set of source interfaces whose frames reached it, and
 * moves that map to and from the archive. addInterface and addConnection fill the map, connections
 * looks one interface up, and toString lists the whole map. An interface with an empty set is
 * known but has no connection so far. The two add methods ignore an output of -1; the stream
 * reader stores what it finds.
 */
#include "zentavo_objects/ChannelLoopState.h"

#include "zentavo_objects/ValueStreams.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <QStringList>

namespace {

// An interface block is 5 bytes of content within its frame; a set at least its count.
constexpr uint64_t MinimumInterfaceBytes = 5;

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
    // One shared empty set lets an unknown interface return a reference without being added to the
    // map. A reference to a stored set lasts only as long as its entry, so reading the state again
    // ends it.
    static const Connections none;
    const auto found = loops.find(panelInterface);
    return found == loops.end() ? none : found->second;
}

void ChannelLoopState::addInterface(const Panel::Interface &panelInterface)
{
    // try_emplace leaves an interface that is already present untouched, with its connections.
    if (panelInterface.output != -1)
        loops.try_emplace(panelInterface);
}

void ChannelLoopState::addConnection(const Panel::Interface &arrival, const Panel::Interface &source)
{
    // Recorded one way only: the source gets no entry of its own, and a repeated pair changes
    // nothing.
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
    in.beginType(Archive::TypeCode::Map);
    quint32 count = 0;
    in >> count;
    in.checkCount(count, MinimumInterfaceBytes);
    for (quint32 i = 0; i < count; ++i) {
        Panel::Interface key;
        readValueBlock(in, key);
        ChannelLoopState::Connections &members = state.loops[key];
        // A key that occurs twice in the stream keeps its last set, not the union of both.
        members.clear();
        in.beginType(Archive::TypeCode::Set);
        quint32 memberCount = 0;
        in >> memberCount;
        in.checkCount(memberCount, MinimumInterfaceBytes);
        for (quint32 m = 0; m < memberCount; ++m) {
            Panel::Interface member;
            readValueBlock(in, member);
            members.insert(member);
        }
        in.endType(Archive::TypeCode::Set);
    }
    in.endType(Archive::TypeCode::Map);
    return in;
}

OutStream &operator<<(OutStream &out, const ChannelLoopState &state)
{
    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(state.loops.size());
    for (const auto &[key, members] : state.loops) {
        writeValueBlock(out, key);
        out.beginType(Archive::TypeCode::Set, true);
        out << quint32(members.size());
        for (const Panel::Interface &member : members)
            writeValueBlock(out, member);
        out.endType(Archive::TypeCode::Set);
    }
    out.endType(Archive::TypeCode::Map);
    return out;
}
