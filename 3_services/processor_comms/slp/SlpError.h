#pragma once
// The error codes of the SLP programming interface (RFC 2614, SLPError) that the registration,
// the service agent and the finder report, and their report. A reply's error code n on the wire
// is the interface's -n.
//
// Any thread.

#include <cstdint>
#include <string>

namespace SlpError {
constexpr int LastCall = 1;
constexpr int Ok = 0;
constexpr int LanguageNotSupported = -1;
constexpr int ParseError = -2;
constexpr int InvalidRegistration = -3;
constexpr int ScopeNotSupported = -4;
constexpr int AuthenticationAbsent = -6;
constexpr int AuthenticationFailed = -7;
constexpr int InvalidUpdate = -13;
constexpr int RefreshRejected = -15;
constexpr int NotImplemented = -17;
constexpr int BufferOverflow = -18;
constexpr int NetworkTimedOut = -19;
constexpr int NetworkInitFailed = -20;
constexpr int MemoryAllocFailed = -21;
constexpr int ParameterBad = -22;
constexpr int NetworkError = -23;
constexpr int InternalSystemError = -24;
constexpr int HandleInUse = -25;
constexpr int TypeError = -26;
} // namespace SlpError

// The identifier of the code ("SLP_OK", "SLP_PARSE_ERROR"), or null for 1 and the codes
// without one.
const char *slpErrorName(int code);
// "<text>: <name>", or "<text>: Unknown error <code>", cut to 255 bytes.
std::string slpErrorText(const char *text, int code);
// Prints slpErrorText as a Qt warning and writes it with a line end to standard error.
void reportSlpError(const char *text, int code);
