#pragma once
// The payload of one notification event: a variant over the 19 payload classes in a fixed order.
// The alternative index identifies the class in the session archive's records and never changes:
//
//   0 ProcessorBoot             7 DeviceError              14 CableRedundantLoopErrorCleared
//   1 ActiveVideoSourceLost     8 DeviceErrorCleared       15 RedundantPartnerLoss
//   2 ActiveVideoSourceFound    9 OvertempStateIncreased   16 RedundantPartnerLossCleared
//   3 ActiveTimingSourceLost   10 OvertempStateDecreased   17 Failover
//   4 ActiveTimingSourceFound  11 ProcessorFanFailure      18 TestNotification
//   5 PanelOffline             12 ProcessorFanFailureCleared
//   6 PanelOnline              13 CableRedundantLoopError
//
// A value; copied at every hand-over, also across threads.

#include "notifications_system/AbstractActiveTimingSourceEventPayload.h"
#include "notifications_system/AbstractActiveVideoSourceEventPayload.h"
#include "notifications_system/AbstractCableRedundantLoopErrorEventPayload.h"
#include "notifications_system/AbstractDeviceErrorEventPayload.h"
#include "notifications_system/AbstractOvertempStateEventPayload.h"
#include "notifications_system/AbstractPanelConnectivityEventPayload.h"
#include "notifications_system/AbstractProcessorFanFailureEventPayload.h"
#include "notifications_system/AbstractRedundantPartnerLossEventPayload.h"
#include "notifications_system/FailoverEventPayload.h"
#include "notifications_system/ProcessorBootEventPayload.h"
#include "notifications_system/TestNotificationEventPayload.h"

#include <variant>

using NotificationPayload =
    std::variant<ProcessorBootEventPayload, ActiveVideoSourceLostEventPayload, ActiveVideoSourceFoundEventPayload,
                 ActiveTimingSourceLostEventPayload, ActiveTimingSourceFoundEventPayload, PanelOfflineEventPayload,
                 PanelOnlineEventPayload, DeviceErrorEventPayload, DeviceErrorEventClearedPayload,
                 OvertempStateIncreasedEventPayload, OvertempStateDecreasedEventPayload,
                 ProcessorFanFailureEventPayload, ProcessorFanFailureEventClearedPayload,
                 CableRedundantLoopErrorEventPayload, CableRedundantLoopErrorEventClearedPayload,
                 RedundantPartnerLossEventPayload, RedundantPartnerLossEventClearedPayload, FailoverEventPayload,
                 TestNotificationEventPayload>;

constexpr quint32 NotificationPayloadKindCount = quint32(std::variant_size_v<NotificationPayload>);

// The contained payload as its base; throws std::bad_variant_access ("std::visit: variant is
// valueless") for a valueless variant.
const AbstractNotificationEventPayload &payloadBase(const NotificationPayload &payload);

// The form of a payload in the session archive's records: a variant block (39) holding the uint32
// alternative index, then the payload's fields. Writing a valueless variant throws
// std::bad_variant_access. Reading an index above 18 leaves a default processor boot payload and
// reads no fields; a failure of the stream leaves the payload unspecified.
OutStream &operator<<(OutStream &out, const NotificationPayload &payload);
InStream &operator>>(InStream &in, NotificationPayload &payload);
