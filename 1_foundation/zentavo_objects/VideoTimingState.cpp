#include "zentavo_objects/VideoTimingState.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

namespace {

// An input key (kind, index) and its frame rate.
constexpr uint64_t MinimumTimingEntryBytes = Archive::minimumBytes<quint32, quint8, double>();

} // namespace

void VideoTimingState::read(InStream &in)
{
    readBaseBlock(in);
    inputFrameRates.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, MinimumTimingEntryBytes, [&] {
        VideoInputKey key;
        in >> key;
        in >> inputFrameRates[key];
    });
    in >> outputFrameRate;
}

void VideoTimingState::write(OutStream &out) const
{
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, inputFrameRates,
                               [&](const auto &entry) { out << entry.first << entry.second; });
    out << outputFrameRate;
}

std::unique_ptr<Archive::ObjectBase> VideoTimingState::clone() const
{
    auto copy = std::make_unique<VideoTimingState>(*this);
    copy->setId(Archive::INVALID_OBJECT);
    return copy;
}

double VideoTimingState::inputFrameRate(const VideoInputKey &key) const
{
    const auto found = inputFrameRates.find(key);
    return found == inputFrameRates.end() ? UnknownRate : found->second;
}
