/*
 * Holds link flags, trunk states and channel loops, and carries them through an archive stream in
 * that fixed order. The parts follow one another without names, so read and write have to change
 * together. Ports and trunks behave differently on purpose: setPortLinkUp creates the entry it
 * needs, while the trunk setters only touch trunks that the constructor or read put there. The
 * queries never insert, so asking about an unknown key leaves the state as it was.
 */
#include "zentavo_objects/PanelNetworkState.h"

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <algorithm>

namespace {

using Archive::minimumBytes;
using Archive::TypeBlock;

// The entries of the two maps: an interface block (output, Dorsk index) and the link flag; an
// index and a trunk block (link flag, detection flag, distribution mode).
constexpr uint64_t MinimumLinkEntryBytes = minimumBytes<TypeBlock, qint32, quint8, bool>();
constexpr uint64_t MinimumTrunkEntryBytes = minimumBytes<quint32, TypeBlock, bool, bool, quint8>();

} // namespace

PanelNetworkState::PanelNetworkState(quint32 trunkCount)
{
    for (quint32 trunk = 0; trunk < trunkCount; ++trunk)
        trunks.emplace(trunk, TrunkState());
}

void PanelNetworkState::read(InStream &in)
{
    readBaseBlock(in);

    // The loop below only adds or overwrites, so entries absent from the stream would survive
    // without this.
    interfaceLinks.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, MinimumLinkEntryBytes, [&] {
        Panel::Interface panelInterface;
        // The key has to be complete before the map is indexed with it; the flag is then read
        // straight into the entry.
        readValueBlock(in, panelInterface);
        in >> interfaceLinks[panelInterface];
    });

    trunks.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, MinimumTrunkEntryBytes, [&] {
        quint32 index = 0;
        in >> index;
        // Starts from the defaults for each entry and is stored whole, so nothing carries over
        // from the trunk before.
        TrunkState trunk;
        readValueBlock(in, trunk);
        trunks[index] = trunk;
    });

    readValueBlock(in, channelLoops);
}

void PanelNetworkState::write(OutStream &out) const
{
    // A std::map is walked in ascending key order, so equal maps give the same sequence of
    // entries.
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, interfaceLinks, [&](const auto &link) {
        writeValueBlock(out, link.first);
        out << link.second;
    });
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, trunks, [&](const auto &trunk) {
        out << trunk.first;
        writeValueBlock(out, trunk.second);
    });

    writeValueBlock(out, channelLoops);
}

std::unique_ptr<Archive::ObjectBase> PanelNetworkState::clone() const
{
    return copyWithoutId(*this);
}

bool PanelNetworkState::portLinkUp(const Panel::Interface &panelInterface) const
{
    const auto found = interfaceLinks.find(panelInterface);
    // A missing flag and a link that is down give the same answer here.
    return found != interfaceLinks.end() && found->second;
}

void PanelNetworkState::setPortLinkUp(const Panel::Interface &panelInterface, bool linkUp)
{
    interfaceLinks[panelInterface] = linkUp;
}

void PanelNetworkState::removePortLink(const Panel::Interface &panelInterface)
{
    interfaceLinks.erase(panelInterface);
}

bool PanelNetworkState::anyPortLinkUp(qint32 output) const
{
    // The output is only part of the key, so every entry may have to be looked at. With (2, 0)
    // down and (2, 1) up, output 2 gives true; an empty map gives false.
    return std::any_of(interfaceLinks.begin(), interfaceLinks.end(),
                       [&](const auto &entry) { return entry.first.output == output && entry.second; });
}

bool PanelNetworkState::trunkLinkUp(quint32 trunk) const
{
    const auto found = trunks.find(trunk);
    return found != trunks.end() && found->second.linkUp;
}

std::optional<quint32> PanelNetworkState::trunkDistributionMode(quint32 trunk) const
{
    const auto found = trunks.find(trunk);
    // Mode 0 is a real mode, so an unknown trunk needs an answer of its own.
    if (found == trunks.end())
        return std::nullopt;
    return found->second.distributionMode;
}

bool PanelNetworkState::trunkAutodetect(quint32 trunk) const
{
    const auto found = trunks.find(trunk);
    return found != trunks.end() && found->second.autodetect;
}

void PanelNetworkState::setTrunkLinkUp(quint32 trunk, bool linkUp)
{
    // Indexing with [] would add the trunk. With four trunks, 0 to 3, a call for trunk 4 does
    // nothing and reports nothing.
    const auto found = trunks.find(trunk);
    if (found != trunks.end())
        found->second.linkUp = linkUp;
}

void PanelNetworkState::setTrunkDistributionMode(quint32 trunk, quint32 mode)
{
    const auto found = trunks.find(trunk);
    if (found != trunks.end())
        found->second.distributionMode = mode;
}

void PanelNetworkState::setTrunkAutodetect(quint32 trunk, bool autodetect)
{
    const auto found = trunks.find(trunk);
    if (found != trunks.end())
        found->second.autodetect = autodetect;
}

InStream &operator>>(InStream &in, PanelNetworkState::TrunkState &trunk)
{
    // The mode takes one byte in the stream but 32 bits in memory, so it must stay within 0 to 255
    // to survive a round trip.
    quint8 mode = 0;
    in >> trunk.linkUp >> trunk.autodetect >> mode;
    trunk.distributionMode = mode;
    return in;
}

OutStream &operator<<(OutStream &out, const PanelNetworkState::TrunkState &trunk)
{
    return out << trunk.linkUp << trunk.autodetect << quint8(trunk.distributionMode);
}
