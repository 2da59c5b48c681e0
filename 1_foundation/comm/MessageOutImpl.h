#pragma once
// The writing stream of a replication message: the binary stream encoding (big-endian Qt data
// stream of Qt 5.15, floats as doubles, type blocks as their 16-bit code) on the message's
// BlockBuffer, without a header, a length or a checksum. Version 0xFFFF: objects write their
// newest layout.
//
// One thread at a time; the buffer belongs to the MessageWriter that holds this stream.

#include "archive/BinaryOutStream.h"

namespace Comm {

class MessageOutImpl : public BinaryOutStream
{
public:
    MessageOutImpl();

    // False without a device, else whether every write so far succeeded. A message whose stream
    // is not open is never sent.
    bool isOpen() const override;
};

} // namespace Comm
