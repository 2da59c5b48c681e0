/*
 * Turns SLP error codes into names and readable reports. reportSlpError builds its line through
 * slpErrorText, which asks slpErrorName for the name and falls back to the bare number.
 */
#include "processor_comms/slp/SlpError.h"

#include <QtGlobal>

#include <cstdio>

// The names are string literals, so the pointer stays valid and must not be freed. Callers have to
// handle null, which is returned for gaps such as -5.
const char *slpErrorName(int code)
{
    switch (code) {
    case SlpError::Ok:
        return "SLP_OK";
    case SlpError::LanguageNotSupported:
        return "SLP_LANGUAGE_NOT_SUPPORTED";
    case SlpError::ParseError:
        return "SLP_PARSE_ERROR";
    case SlpError::InvalidRegistration:
        return "SLP_INVALID_REGISTRATION";
    case SlpError::ScopeNotSupported:
        return "SLP_SCOPE_NOT_SUPPORTED";
    case SlpError::AuthenticationAbsent:
        return "SLP_AUTHENTICATION_ABSENT";
    case SlpError::AuthenticationFailed:
        return "SLP_AUTHENTICATION_FAILED";
    case SlpError::InvalidUpdate:
        return "SLP_INVALID_UPDATE";
    case SlpError::RefreshRejected:
        return "SLP_REFRESH_REJECTED";
    case SlpError::NotImplemented:
        return "SLP_NOT_IMPLEMENTED";
    case SlpError::BufferOverflow:
        return "SLP_BUFFER_OVERFLOW";
    case SlpError::NetworkTimedOut:
        return "SLP_NETWORK_TIMED_OUT";
    case SlpError::NetworkInitFailed:
        return "SLP_NETWORK_INIT_FAILED";
    case SlpError::MemoryAllocFailed:
        return "SLP_MEMORY_ALLOC_FAILED";
    case SlpError::ParameterBad:
        return "SLP_PARAMETER_BAD";
    case SlpError::NetworkError:
        return "SLP_NETWORK_ERROR";
    case SlpError::InternalSystemError:
        return "SLP_INTERNAL_SYSTEM_ERROR";
    case SlpError::HandleInUse:
        return "SLP_HANDLE_IN_USE";
    case SlpError::TypeError:
        return "SLP_TYPE_ERROR";
    default:
        return nullptr;
    }
}

std::string slpErrorText(const char *text, int code)
{
    // snprintf cuts longer text to fit and still ends it with a null. With the text "register",
    // code -20 gives "register: SLP_NETWORK_INIT_FAILED" and -5 gives "register: Unknown error
    // -5".
    char buffer[256];
    if (const char *name = slpErrorName(code))
        std::snprintf(buffer, sizeof buffer, "%s: %s", text, name);
    else
        std::snprintf(buffer, sizeof buffer, "%s: Unknown error %d", text, code);
    return buffer;
}

void reportSlpError(const char *text, int code)
{
    const std::string report = slpErrorText(text, code);
    // The report is passed as an argument, not as the format, so a percent sign in it is printed
    // as it is.
    qWarning("%s", report.c_str());
    std::fprintf(stderr, "%s\n", report.c_str());
    std::fflush(stderr);
}
