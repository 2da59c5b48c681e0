#pragma once
// The SWD layer's result codes (the names of the ARM debug library whose operations it offers)
// and their texts.

namespace Hardware {

enum SwdError : int {
    SwdOk = 0,
    SwdErrorGeneral = -1,
    SwdErrorNullPointer = -2,
    SwdErrorParameter = -5,
    SwdErrorNullContext = -10,
    SwdErrorParity = -15,
    SwdErrorAck = -16,
    SwdErrorAckUnknown = -19,
    SwdErrorDriver = -35,
    SwdErrorAckWait = -36,
    SwdErrorAckFault = -37,
    SwdErrorMaxRetry = -43,
};

const char *swdErrorText(int error);

} // namespace Hardware
