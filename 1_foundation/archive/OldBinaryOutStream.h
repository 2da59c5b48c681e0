#pragma once
// A binary out-stream whose file gets no header from the stream: its writer puts the older header
// (magic 0x5C5CFF335C5C3301, user data, version) on dataStream() itself. Closing it behaves as
// for BinaryOutStream.

#include "archive/BinaryOutStream.h"

class OldBinaryOutStream : public BinaryOutStream
{
public:
    using BinaryOutStream::BinaryOutStream;

    // Starts a new version of the file; throws "Unable to open file".
    void open(const QString &path) { openFile(path); }
};
