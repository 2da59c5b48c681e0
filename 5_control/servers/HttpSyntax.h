#pragma once
// The character classes of HTTP/1.1 (RFC 9110, 9112) that the front end reads requests and
// replies by.
//
// Value code; any thread.

#include <QByteArray>

#include <cstring>

namespace http_syntax {

// tchar: letters, digits and "!#$%&'*+-.^_`|~".
inline bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

inline bool isToken(const char *text, int size)
{
    if (size <= 0)
        return false;
    for (int i = 0; i < size; ++i)
        if (!isTokenChar(text[i]))
            return false;
    return true;
}

// A field value's bytes: visible characters, blanks and bytes above 127; no other control.
inline bool isFieldValueChar(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 0x20 && byte != 0x7f);
}

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The value of decimal digits alone, saturating at above; -1 for anything else (also empty).
inline qint64 decimal(const char *text, int size, qint64 above)
{
    if (size <= 0)
        return -1;
    qint64 value = 0;
    for (int i = 0; i < size; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        if (value <= above)
            value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Compares without case, as field names are.
inline bool sameName(const char *text, int size, const char *name)
{
    return int(std::strlen(name)) == size && qstrnicmp(text, name, uint(size)) == 0;
}

} // namespace http_syntax
