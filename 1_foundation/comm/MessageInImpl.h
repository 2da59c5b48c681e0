#pragma once
// The reading stream of a received replication message, in the encoding of MessageOutImpl.
// A message comes from a peer: like every binary stream reader it never hands out zeros for
// data that is not there: a read past the end, corrupt data or a count larger than the bytes
// left throws std::runtime_error, and the replication handlers drop such a message whole.
//
// One thread at a time; the device belongs to the ReceivedMessage that holds this stream.

#include "archive/BinaryInStream.h"

namespace Comm {

class MessageInImpl : public BinaryInStream
{
public:
    MessageInImpl();

    // False without a device or once the data stream has failed (read past the end, corrupt).
    bool isOpen() const override;
};

} // namespace Comm
