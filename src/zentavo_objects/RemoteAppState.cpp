/*
 * Streams three flags and a map of wanted thumbnails per video input, and answers from that map
 * whether an input's thumbnail is wanted; the map's type block sits between the first flag and the
 * other two in both read and write.
 */
#include "zentavo_objects/RemoteAppState.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

namespace {

// The least an entry can take: 5 bytes for the key and 1 for the flag.
constexpr uint64_t ClientEntryBytes = 5 + 1;

} // namespace

void RemoteAppState::read(InStream &in)
{
    readBaseBlock(in);
    in >> thumbnailsVisible;
    inputThumbnails.clear();
    in.beginType(Archive::TypeCode::Map);
    quint32 count = 0;
    in >> count;
    in.checkCount(count, ClientEntryBytes);
    for (quint32 i = 0; i < count; ++i) {
        VideoInputKey key;
        bool wanted = false;
        in >> key >> wanted;
        // If a key repeats, the flag read last stays.
        inputThumbnails[key] = wanted;
    }
    in.endType(Archive::TypeCode::Map);
    in >> waitingForFile >> active;
}

void RemoteAppState::write(OutStream &out) const
{
    out << thumbnailsVisible;
    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(inputThumbnails.size());
    for (const auto &[key, wanted] : inputThumbnails)
        out << key << wanted;
    out.endType(Archive::TypeCode::Map);
    out << waitingForFile << active;
}

std::unique_ptr<Archive::ObjectBase> RemoteAppState::clone() const
{
    return copyWithoutId(*this);
}

bool RemoteAppState::inputThumbnail(const VideoInputKey &key) const
{
    const auto found = inputThumbnails.find(key);
    // An input without an entry gives the same answer as one stored as not wanted.
    return found != inputThumbnails.end() && found->second;
}
