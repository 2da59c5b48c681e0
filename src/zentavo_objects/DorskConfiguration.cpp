/*
 * Keeps optional settings for distribution units, one chain per output and one slot per place in
 * the chain. Reading picks one of three stream layouts by version, and all three share readOutputs
 * for the outer structure and differ in how a chain's entries are read. Writing knows only the
 * newest layout. The accessors address a slot by position and treat a missing slot like an empty
 * one.
 */
#include "zentavo_objects/DorskConfiguration.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

namespace {

// Stream versions at which the layout changed: the first one that keeps its settings, and the
// first with optional blocks around the entries (and without the base block).
constexpr uint16_t FirstKeptLayoutVersion = 255;

// The smallest stream forms, to bound the counts read from a stream before they size anything.
constexpr uint64_t MinimumChainBytes = 2 + 4; // vector block, count
constexpr uint64_t MinimumOptionalEntryBytes = 2 + 1; // optional block, presence flag
constexpr uint64_t MinimumFlaggedEntryBytes = 1; // presence flag
constexpr uint64_t MinimumPropertiesBytes = 2 + 4 + 3 + 1; // block, name, three bytes, flag

// Reads the outer vector block: each chain with readChain.
template<class ReadChain> std::vector<DorskConfiguration::Chain> readOutputs(InStream &in, ReadChain readChain)
{
    // readChain is called with the stream just behind the entry count and must consume exactly
    // that many entries, or the end of the block will not line up. The count it receives is
    // unchecked, so it has to check it before reserving.
    std::vector<DorskConfiguration::Chain> outputs;
    in.beginType(Archive::TypeCode::Vector);
    quint32 outputCount = 0;
    in >> outputCount;
    in.checkCount(outputCount, MinimumChainBytes);
    outputs.reserve(outputCount);
    for (quint32 output = 0; output < outputCount; ++output) {
        in.beginType(Archive::TypeCode::Vector);
        quint32 entryCount = 0;
        in >> entryCount;
        outputs.push_back(readChain(entryCount));
        in.endType(Archive::TypeCode::Vector);
    }
    in.endType(Archive::TypeCode::Vector);
    return outputs;
}

std::optional<DorskProperties> readPresentProperties(InStream &in)
{
    bool present = false;
    in >> present;
    // An absent entry consists of the flag alone, so nothing more may be read.
    if (!present)
        return std::nullopt;
    DorskProperties properties;
    readDorskProperties(in, properties);
    return properties;
}

} // namespace

void DorskConfiguration::read(InStream &in)
{
    const uint16_t version = in.version();
    if (version >= NoBaseBlockVersion) {
        // The result is assigned only when the whole structure has been read, so an exception on
        // the way leaves the old units in place.
        units = readOutputs(in, [&in](quint32 count) {
            in.checkCount(count, MinimumOptionalEntryBytes);
            Chain chain;
            chain.reserve(count);
            for (quint32 i = 0; i < count; ++i) {
                in.beginType(Archive::TypeCode::Optional);
                chain.push_back(readPresentProperties(in));
                in.endType(Archive::TypeCode::Optional);
            }
            return chain;
        });
        return;
    }
    readBaseBlock(in);
    if (version < FirstKeptLayoutVersion) {
        // The first layout: every entry present. Read past it; its settings are not taken over.
        readOutputs(in, [&in](quint32 count) {
            // Entries carry no flag here, so the smallest is a full 2 + 4 + 3 + 1 = 10 bytes.
            in.checkCount(count, MinimumPropertiesBytes);
            for (quint32 i = 0; i < count; ++i) {
                DorskProperties dropped;
                readDorskProperties(in, dropped);
            }
            return Chain();
        });
        // The returned chains are discarded, so units stays as it was before the call.
        return;
    }
    // The middle layout: a bare flag before each entry, without a block around it.
    units = readOutputs(in, [&in](quint32 count) {
        in.checkCount(count, MinimumFlaggedEntryBytes);
        Chain chain;
        chain.reserve(count);
        for (quint32 i = 0; i < count; ++i)
            chain.push_back(readPresentProperties(in));
        return chain;
    });
}

void DorskConfiguration::write(OutStream &out) const
{
    // This matches the branch of read for NoBaseBlockVersion and later, so no base block is
    // written; the two have to change together.
    out.beginType(Archive::TypeCode::Vector, true);
    out << quint32(units.size());
    for (const Chain &chain : units) {
        out.beginType(Archive::TypeCode::Vector, true);
        out << quint32(chain.size());
        for (const std::optional<DorskProperties> &entry : chain) {
            out.beginType(Archive::TypeCode::Optional, true);
            // Empty slots are written as a false flag, so that later entries keep their index.
            out << entry.has_value();
            if (entry)
                writeDorskProperties(out, *entry);
            out.endType(Archive::TypeCode::Optional);
        }
        out.endType(Archive::TypeCode::Vector);
    }
    out.endType(Archive::TypeCode::Vector);
}

std::unique_ptr<Archive::ObjectBase> DorskConfiguration::clone() const
{
    return copyWithoutId(*this);
}

std::optional<DorskProperties> DorskConfiguration::properties(const DorskPosition &position) const
{
    // Null stands both for a position outside the stored chains and for an empty slot inside them.
    if (position.output >= units.size())
        return std::nullopt;
    const Chain &chain = units[position.output];
    if (position.index >= chain.size())
        return std::nullopt;
    return chain[position.index];
}

void DorskConfiguration::setProperties(const DorskPosition &position, const DorskProperties &properties)
{
    // Slots created on the way stay empty: output 1, index 2 in an empty configuration makes two
    // chains, the first without entries, the second with two empty slots before the new one.
    // Widening before the + 1 keeps the largest quint32 from wrapping to 0 where size_t has 64
    // bits.
    if (position.output >= units.size())
        units.resize(size_t(position.output) + 1);
    // Taken after the resize, which may move the chains and leave an earlier reference dangling.
    Chain &chain = units[position.output];
    if (position.index >= chain.size())
        chain.resize(size_t(position.index) + 1);
    chain[position.index] = properties;
}

void DorskConfiguration::clearProperties(const DorskPosition &position)
{
    // Only the slot is emptied; the chain keeps its length, so its other entries do not shift.
    if (position.output < units.size() && position.index < units[position.output].size())
        units[position.output][position.index].reset();
}
