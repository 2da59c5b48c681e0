/*
 * Streams the state as one flag, a counted map of inputs and two more flags, and looks up single
 * inputs in that map. Reading and writing must keep this order; the base block is handled on the
 * reading side alone.
 */
#include "zentavo_objects/RemoteAppState.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

namespace {

// An input key (kind, index) and whether its thumbnail is wanted.
constexpr uint64_t ClientEntryBytes = Archive::minimumBytes<quint32, quint8, bool>();

} // namespace

void RemoteAppState::read(InStream &in)
{
    readBaseBlock(in);
    in >> thumbnailsVisible;
    // The entries are assigned one by one below, so without this an input from before the read
    // would survive it.
    inputThumbnails.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, ClientEntryBytes, [&] {
        VideoInputKey key;
        bool wanted = false;
        in >> key >> wanted;
        inputThumbnails[key] = wanted;
    });
    in >> waitingForFile >> active;
}

void RemoteAppState::write(OutStream &out) const
{
    out << thumbnailsVisible;
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, inputThumbnails,
                               [&](const auto &entry) { out << entry.first << entry.second; });
    out << waitingForFile << active;
}

std::unique_ptr<Archive::ObjectBase> RemoteAppState::clone() const
{
    return copyWithoutId(*this);
}

bool RemoteAppState::inputThumbnail(const VideoInputKey &key) const
{
    // A lookup with find adds no entry for an input never set, as operator[] would.
    const auto found = inputThumbnails.find(key);
    return found != inputThumbnails.end() && found->second;
}
