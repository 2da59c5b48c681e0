/*
 * Counts a reading stream as open while it has a device and no error.
 */
#include "comm/MessageInImpl.h"

namespace Comm {

MessageInImpl::MessageInImpl() = default;

bool MessageInImpl::isOpen() const
{
    const QDataStream &data = dataStream();
    return data.device() && data.status() == QDataStream::Ok;
}

} // namespace Comm
