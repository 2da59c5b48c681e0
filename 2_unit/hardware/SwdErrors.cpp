/*
 * Maps the result codes to fixed English texts for messages. The strings are literals, so callers
 * must not free them.
 */
#include "hardware/SwdErrors.h"

namespace Hardware {

const char *swdErrorText(int error)
{
    switch (error) {
    case SwdOk:
        return "No error";
    case SwdErrorGeneral:
        return "General error";
    case SwdErrorNullPointer:
        return "Null pointer";
    case SwdErrorParameter:
        return "Bad parameter";
    case SwdErrorNullContext:
        return "Null context";
    case SwdErrorParity:
        return "Parity error";
    case SwdErrorAck:
        return "Acknowledge error";
    case SwdErrorAckUnknown:
        return "Unknown acknowledge";
    case SwdErrorDriver:
        return "Interface driver error";
    case SwdErrorAckWait:
        return "Acknowledge WAIT";
    case SwdErrorAckFault:
        return "Acknowledge FAULT";
    case SwdErrorMaxRetry:
        return "Maximum retry count reached";
    // Takes in values outside the enumeration, including the positive bit counts that line calls
    // return, so the result is never null.
    default:
        return "Undefined error";
    }
}

} // namespace Hardware
