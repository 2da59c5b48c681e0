#pragma once
// One-call zlib compression of one memory buffer into another, in the zlib format (2-byte header,
// Adler-32 trailer). The caller provides the whole destination: compressedSizeBound bytes when
// compressing, the known original length when uncompressing. Any thread may call these; nothing
// is logged: the caller reports a failure where it understands it.

#include <cstdint>

// The capacity to reserve for compressing n bytes: n + 5 * ceil(n / 16384) + 6 (a 5-byte block
// header per 16384 stored bytes, the zlib header and the trailer). Enough for any input of one
// byte or more; an empty input needs 8 bytes, so callers do not compress empty buffers. -1 for a
// negative n or when the bound would not fit an int.
int compressedSizeBound(int n);

// Compresses the source at the level (-1 for zlib's default, 0 to 9) in one deflate pass. Returns
// the number of bytes written, or -1 when the destination cannot take the whole stream or the
// level is invalid; never a partial count.
int compressBuffer(const void *source, uint32_t sourceLength, void *destination, uint32_t destinationCapacity,
                   int level);

// Uncompresses a whole zlib stream in one inflate pass. Returns the number of bytes written, or -1
// for a truncated or corrupt source or a destination smaller than the data.
int uncompressBuffer(const void *source, uint32_t sourceLength, void *destination, uint32_t destinationCapacity);
