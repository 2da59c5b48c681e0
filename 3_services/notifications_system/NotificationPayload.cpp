#include "notifications_system/NotificationPayload.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <utility>

namespace {

// Reads the fields of the alternative at the index into a default payload of that class; an index
// without a class keeps the payload as it is.
template<size_t Index = 0>
void readNotificationPayloadAlternative(InStream &in, quint32 index, NotificationPayload &payload)
{
    if constexpr (Index < std::variant_size_v<NotificationPayload>) {
        if (index != Index)
            return readNotificationPayloadAlternative<Index + 1>(in, index, payload);
        std::variant_alternative_t<Index, NotificationPayload> alternative;
        in >> alternative;
        payload = std::move(alternative);
    }
}

} // namespace

const AbstractNotificationEventPayload &payloadBase(const NotificationPayload &payload)
{
    return std::visit([](const auto &alternative) -> const AbstractNotificationEventPayload & { return alternative; },
                      payload);
}

OutStream &operator<<(OutStream &out, const NotificationPayload &payload)
{
    payloadBase(payload); // a valueless payload throws before anything is written
    out.beginType(Archive::TypeCode::VariantBlock, true);
    out << quint32(payload.index());
    std::visit([&out](const auto &alternative) { out << alternative; }, payload);
    out.endType(Archive::TypeCode::VariantBlock);
    return out;
}

InStream &operator>>(InStream &in, NotificationPayload &payload)
{
    in.beginType(Archive::TypeCode::VariantBlock);
    quint32 index = 0;
    in >> index;
    payload = ProcessorBootEventPayload();
    readNotificationPayloadAlternative(in, index, payload);
    in.endType(Archive::TypeCode::VariantBlock);
    return in;
}
