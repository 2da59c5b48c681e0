#pragma once
// The response codes of remote operations and their messages. The numbers order the codes by
// weight when results combine: 0 to 2 are weak outcomes that any code from 3 upwards replaces, 3 is
// success, among the failures 4 to 12 the higher wins; 255 means that nobody has set a code yet.
//
// Value code, any thread.

#include <QString>
#include <QtGlobal>

namespace RemoteApi {

using ResponseCode = quint8;

namespace Code {
constexpr ResponseCode AccessDenied = 0;
constexpr ResponseCode NotSupported = 1;
constexpr ResponseCode NotImplemented = 2;
constexpr ResponseCode Ok = 3;
constexpr ResponseCode PathNotFound = 4;
constexpr ResponseCode ObjectNotFound = 5;
constexpr ResponseCode NoProjectLoaded = 6;
constexpr ResponseCode BadOperation = 7;
constexpr ResponseCode MissingParameter = 8;
constexpr ResponseCode BadParameterType = 9;
constexpr ResponseCode BadParameterValue = 10;
constexpr ResponseCode InternalError = 11;
constexpr ResponseCode OperationFailed = 12;
constexpr ResponseCode Unset = 255;
} // namespace Code

// True for the weak outcomes 0 to 2, which any code from 3 upwards replaces.
constexpr bool isWeakCode(ResponseCode code)
{
    return code <= Code::NotImplemented;
}

// The translated message of a code (context "RemoteIO Response"); empty for 3, "Unmapped response
// code" for every number outside the table. Only the low 8 bits count.
QString responseCodeMessage(int code);

} // namespace RemoteApi
