/*
 * Starts the stream at the newest version and reports whether writing still works.
 */
#include "comm/MessageOutImpl.h"

namespace Comm {

MessageOutImpl::MessageOutImpl() : BinaryOutStream(NewestVersion, true) { }

bool MessageOutImpl::isOpen() const
{
    const QDataStream &data = dataStream();
    return data.device() && data.status() == QDataStream::Ok;
}

} // namespace Comm
