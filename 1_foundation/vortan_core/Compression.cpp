/*
 * Runs zlib once over a whole buffer in either direction, with Z_FINISH because all input and
 * output space is present from the start. Only Z_STREAM_END counts as success, so a destination
 * that fills early yields -1.
 */
#include "vortan_core/Compression.h"

#include <zlib.h>

#include <climits>

int compressedSizeBound(int n)
{
    if (n < 0)
        return -1;
    // Computed in 64 bits so that n near INT_MAX cannot overflow before the test. For n = 20000
    // there are 2 blocks: 20000 + 10 + 6 = 20016.
    const int64_t bound = int64_t(n) + 5 * ((int64_t(n) + 16383) / 16384) + 6;
    return bound > INT_MAX ? -1 : int(bound);
}

namespace {

z_stream streamOver(const void *source, uint32_t sourceLength, void *destination, uint32_t destinationCapacity)
{
    z_stream stream{};
    stream.next_in = static_cast<Bytef *>(const_cast<void *>(source));
    stream.avail_in = sourceLength;
    stream.next_out = static_cast<Bytef *>(destination);
    stream.avail_out = destinationCapacity;
    return stream;
}

int totalOut(const z_stream &stream)
{
    return stream.total_out > uLong(INT_MAX) ? -1 : int(stream.total_out);
}

} // namespace

int compressBuffer(const void *source, uint32_t sourceLength, void *destination, uint32_t destinationCapacity,
                   int level)
{
    z_stream stream = streamOver(source, sourceLength, destination, destinationCapacity);
    if (deflateInit(&stream, level) != Z_OK)
        return -1;
    const int status = deflate(&stream, Z_FINISH);
    const int result = status == Z_STREAM_END ? totalOut(stream) : -1;
    // Runs after success and failure alike, to free the state that deflateInit allocated.
    deflateEnd(&stream);
    return result;
}

int uncompressBuffer(const void *source, uint32_t sourceLength, void *destination, uint32_t destinationCapacity)
{
    z_stream stream = streamOver(source, sourceLength, destination, destinationCapacity);
    if (inflateInit(&stream) != Z_OK)
        return -1;
    const int status = inflate(&stream, Z_FINISH);
    const int result = status == Z_STREAM_END ? totalOut(stream) : -1;
    inflateEnd(&stream);
    return result;
}
