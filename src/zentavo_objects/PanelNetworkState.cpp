/*
 * Keeps a link flag per panel interface and the link, mode and autodetect values per numbered
 * trunk, and streams both maps followed by the channel loops. Interface entries can be added and
 * removed at any time, whereas the trunk setters change only trunks that the constructor or a read
 * has put in place. Queries never add entries: an absent one reads as false, or as no value for
 * the distribution mode. read and write must keep the same order of blocks.
 */
#include "zentavo_objects/PanelNetworkState.h"

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <algorithm>

namespace {

// The smallest entries of the two maps: an interface block and a bool; an index and a trunk block.
constexpr uint64_t MinimumLinkEntryBytes = 6;
constexpr uint64_t MinimumTrunkEntryBytes = 7;

} // namespace

PanelNetworkState::PanelNetworkState(quint32 trunkCount)
{
    // A count of 4 gives trunks 0 to 3 in their default state; 0 leaves the map empty, and the
    // trunk setters then have nothing to change.
    for (quint32 trunk = 0; trunk < trunkCount; ++trunk)
        trunks.emplace(trunk, TrunkState());
}

void PanelNetworkState::read(InStream &in)
{
    readBaseBlock(in);

    interfaceLinks.clear();
    in.beginType(Archive::TypeCode::Map);
    quint32 count = 0;
    in >> count;
    in.checkCount(count, MinimumLinkEntryBytes);
    for (quint32 i = 0; i < count; ++i) {
        Panel::Interface panelInterface;
        // The interface is the map key, so it has to be complete before the lookup below; if it
        // repeats, the link flag read last stays.
        readValueBlock(in, panelInterface);
        in >> interfaceLinks[panelInterface];
    }
    in.endType(Archive::TypeCode::Map);

    // Trunks made by the constructor are dropped too, so after a read just the indexes in the
    // stream exist.
    trunks.clear();
    in.beginType(Archive::TypeCode::Map);
    in >> count;
    in.checkCount(count, MinimumTrunkEntryBytes);
    for (quint32 i = 0; i < count; ++i) {
        quint32 index = 0;
        in >> index;
        TrunkState trunk;
        readValueBlock(in, trunk);
        trunks[index] = trunk;
    }
    in.endType(Archive::TypeCode::Map);

    readValueBlock(in, channelLoops);
}

void PanelNetworkState::write(OutStream &out) const
{
    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(interfaceLinks.size());
    for (const auto &[panelInterface, linkUp] : interfaceLinks) {
        writeValueBlock(out, panelInterface);
        out << linkUp;
    }
    out.endType(Archive::TypeCode::Map);

    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(trunks.size());
    for (const auto &[index, trunk] : trunks) {
        out << index;
        writeValueBlock(out, trunk);
    }
    out.endType(Archive::TypeCode::Map);

    writeValueBlock(out, channelLoops);
}

std::unique_ptr<Archive::ObjectBase> PanelNetworkState::clone() const
{
    return copyWithoutId(*this);
}

bool PanelNetworkState::portLinkUp(const Panel::Interface &panelInterface) const
{
    const auto found = interfaceLinks.find(panelInterface);
    return found != interfaceLinks.end() && found->second;
}

void PanelNetworkState::setPortLinkUp(const Panel::Interface &panelInterface, bool linkUp)
{
    interfaceLinks[panelInterface] = linkUp;
}

// Queries answer false after this, as they do after setting the link to down, but here the entry
// also disappears from what write stores.
void PanelNetworkState::removePortLink(const Panel::Interface &panelInterface)
{
    interfaceLinks.erase(panelInterface);
}

bool PanelNetworkState::anyPortLinkUp(qint32 output) const
{
    // Matches on the output alone, whatever the distribution-unit index, so it scans the whole
    // map; an entry whose link is down does not count.
    return std::any_of(interfaceLinks.begin(), interfaceLinks.end(),
                       [&](const auto &entry) { return entry.first.output == output && entry.second; });
}

bool PanelNetworkState::trunkLinkUp(quint32 trunk) const
{
    const auto found = trunks.find(trunk);
    return found != trunks.end() && found->second.linkUp;
}

// The empty result tells an unknown trunk from one whose mode is 0.
std::optional<quint32> PanelNetworkState::trunkDistributionMode(quint32 trunk) const
{
    const auto found = trunks.find(trunk);
    if (found == trunks.end())
        return std::nullopt;
    return found->second.distributionMode;
}

bool PanelNetworkState::trunkAutodetect(quint32 trunk) const
{
    const auto found = trunks.find(trunk);
    return found != trunks.end() && found->second.autodetect;
}

// An unknown trunk is ignored rather than added, which keeps the set of trunks fixed; the two
// setters below do the same.
void PanelNetworkState::setTrunkLinkUp(quint32 trunk, bool linkUp)
{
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

// The mode takes one byte in the stream but 32 bits in memory, so it is read into a quint8 first.
InStream &operator>>(InStream &in, PanelNetworkState::TrunkState &trunk)
{
    quint8 mode = 0;
    in >> trunk.linkUp >> trunk.autodetect >> mode;
    trunk.distributionMode = mode;
    return in;
}

OutStream &operator<<(OutStream &out, const PanelNetworkState::TrunkState &trunk)
{
    // A mode has to lie within 0 to 255 to come back unchanged, since just its low byte is stored.
    return out << trunk.linkUp << trunk.autodetect << quint8(trunk.distributionMode);
}
