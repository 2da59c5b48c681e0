#include "zentavo_objects/DorskConfiguration.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"

namespace {

// Stream versions at which the layout changed: the first one that keeps its settings, and the
// first with optional blocks around the entries (and without the base block).
constexpr uint16_t FirstKeptLayoutVersion = 255;

using Archive::minimumBytes;
using Archive::TypeBlock;

// The smallest stream forms of a chain (an empty vector block) and of its entries in each layout:
// an optional block with its presence flag, the flag alone, and a properties block (name,
// brightness, two time-outs, the LED flag).
constexpr uint64_t MinimumChainBytes = minimumBytes<TypeBlock, quint32>();
constexpr uint64_t MinimumOptionalEntryBytes = minimumBytes<TypeBlock, bool>();
constexpr uint64_t MinimumFlaggedEntryBytes = minimumBytes<bool>();
constexpr uint64_t MinimumPropertiesBytes = minimumBytes<TypeBlock, QString, quint8, quint8, quint8, bool>();

// Reads the outer vector block of chains, each a vector block whose entries readEntry reads into
// the chain.
template<class ReadEntry>
std::vector<DorskConfiguration::Chain> readOutputs(InStream &in, uint64_t minimumEntryBytes, ReadEntry readEntry)
{
    std::vector<DorskConfiguration::Chain> outputs;
    Archive::readCountedBlock(in, Archive::TypeCode::Vector, MinimumChainBytes, [&] {
        DorskConfiguration::Chain chain;
        Archive::readCountedBlock(in, Archive::TypeCode::Vector, minimumEntryBytes, [&] { readEntry(chain); });
        outputs.push_back(std::move(chain));
    });
    return outputs;
}

std::optional<DorskProperties> readPresentProperties(InStream &in)
{
    bool present = false;
    in >> present;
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
        units = readOutputs(in, MinimumOptionalEntryBytes, [&in](Chain &chain) {
            in.beginType(Archive::TypeCode::Optional);
            chain.push_back(readPresentProperties(in));
            in.endType(Archive::TypeCode::Optional);
        });
        return;
    }
    readBaseBlock(in);
    if (version < FirstKeptLayoutVersion) {
        // The first layout: every entry present. Read past it; its settings are not taken over.
        readOutputs(in, MinimumPropertiesBytes, [&in](Chain &) {
            DorskProperties dropped;
            readDorskProperties(in, dropped);
        });
        return;
    }
    units =
        readOutputs(in, MinimumFlaggedEntryBytes, [&in](Chain &chain) { chain.push_back(readPresentProperties(in)); });
}

void DorskConfiguration::write(OutStream &out) const
{
    Archive::writeCountedBlock(out, Archive::TypeCode::Vector, units, [&](const Chain &chain) {
        Archive::writeCountedBlock(out, Archive::TypeCode::Vector, chain,
                                   [&](const std::optional<DorskProperties> &entry) {
                                       out.beginType(Archive::TypeCode::Optional, true);
                                       out << entry.has_value();
                                       if (entry)
                                           writeDorskProperties(out, *entry);
                                       out.endType(Archive::TypeCode::Optional);
                                   });
    });
}

std::unique_ptr<Archive::ObjectBase> DorskConfiguration::clone() const
{
    return copyWithoutId(*this);
}

std::optional<DorskProperties> DorskConfiguration::properties(const DorskPosition &position) const
{
    if (position.output >= units.size())
        return std::nullopt;
    const Chain &chain = units[position.output];
    if (position.index >= chain.size())
        return std::nullopt;
    return chain[position.index];
}

void DorskConfiguration::setProperties(const DorskPosition &position, const DorskProperties &properties)
{
    if (position.output >= units.size())
        units.resize(size_t(position.output) + 1);
    Chain &chain = units[position.output];
    if (position.index >= chain.size())
        chain.resize(size_t(position.index) + 1);
    chain[position.index] = properties;
}

void DorskConfiguration::clearProperties(const DorskPosition &position)
{
    if (position.output < units.size() && position.index < units[position.output].size())
        units[position.output][position.index].reset();
}
