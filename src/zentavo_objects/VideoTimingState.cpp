/*
 * Holds a measured frame rate per video input and one output rate, with their stream form, copying
 * and lookup. In the stream the map of input rates comes before the output rate.
 */
#include "zentavo_objects/VideoTimingState.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

namespace {

// A key (uint32 kind, uint8 index) and a double.
constexpr uint64_t MinimumTimingEntryBytes = 13;

} // namespace

void VideoTimingState::read(InStream &in)
{
    readBaseBlock(in);
    in.beginType(Archive::TypeCode::Map);
    inputFrameRates.clear();
    quint32 count = 0;
    in >> count;
    // Each entry takes 4 + 1 + 8 = 13 bytes, so 2 entries need at least 26.
    in.checkCount(count, MinimumTimingEntryBytes);
    for (quint32 i = 0; i < count; ++i) {
        // If a key is repeated, the later rate overwrites the earlier one.
        VideoInputKey key;
        in >> key;
        in >> inputFrameRates[key];
    }
    in.endType(Archive::TypeCode::Map);
    in >> outputFrameRate;
}

void VideoTimingState::write(OutStream &out) const
{
    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(inputFrameRates.size());
    for (const auto &[key, rate] : inputFrameRates)
        out << key << rate;
    out.endType(Archive::TypeCode::Map);
    out << outputFrameRate;
}

std::unique_ptr<Archive::ObjectBase> VideoTimingState::clone() const
{
    auto copy = std::make_unique<VideoTimingState>(*this);
    // The copy constructor takes the id along, so it is reset to keep the clone from passing for
    // the original object.
    copy->setId(Archive::INVALID_OBJECT);
    return copy;
}

double VideoTimingState::inputFrameRate(const VideoInputKey &key) const
{
    const auto found = inputFrameRates.find(key);
    // An input without a measurement gives UnknownRate, and the lookup adds no entry.
    return found == inputFrameRates.end() ? UnknownRate : found->second;
}
