#pragma once
// Panel parameters by number. Numbers below 256 are addressed as an index within the page PID
// 0xA305; higher numbers as an index within 0xA306 + (number >> 8), so 256-511 are on 0xA307 and
// the pages run to 0xA30B (0xA306 itself is not a page). Pure functions; any thread.

#include <QtGlobal>

constexpr quint16 FirstParameterPagePid = 0xA305;

// The page PID id of a parameter number.
constexpr quint16 parameterPid(quint16 number)
{
    return number < 256 ? FirstParameterPagePid : quint16(0xA306 + (number >> 8));
}

// The parameter's index within its page.
constexpr quint8 parameterPidIndex(quint16 number)
{
    return quint8(number & 0xFF);
}

// The parameter number of an index within a page PID; meaningful for page PIDs only (see
// isParameterPagePid), negative for ids below 0xA306.
constexpr int parameterFromPid(quint16 pid, quint8 index)
{
    return pid == FirstParameterPagePid ? int(index) : int(index) + int(pid) * 256 - 0xA30600;
}

constexpr bool isParameterPagePid(quint16 pid)
{
    return pid == FirstParameterPagePid || (pid >= 0xA307 && pid <= 0xA30B);
}
