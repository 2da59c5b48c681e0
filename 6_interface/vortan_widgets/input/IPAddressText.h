#pragma once
// The text arithmetic of the IPv4 address editor, Qt Core only: where an octet stands in the
// editor's dotted text, which octet a cursor position belongs to, and the reading of a pasted
// address. Pure functions; any thread.

#include <QString>

#include <array>

namespace IPAddressText {

// Positions of one octet's text: [start, end).
struct OctetSpan
{
    int start = 0;
    int end = 0;
};

// The octet of index 0 to 3 (0 the leftmost): it starts just after the index-th "." (0 for
// index 0; the text's length when the text has fewer dots) and ends at the next "." at or after
// the start, or at the text's end. An index of 4 or more is an internal error that ends the
// process ("Assert: 'index < 4' is FALSE").
OctetSpan octetSpan(const QString &text, int index);

// The octet a cursor at position stands in: the number of "." below the position, at most
// lastOctet. A cursor directly before a "." belongs to the octet left of it.
int octetAtPosition(const QString &text, int position, int lastOctet);

// A clipboard text as an address: the whole text must be four decimal octets of 0 to 255 (one to
// three ASCII digits each, leading zeros allowed, as "010") joined by "."; no space anywhere.
// On a match the octets are stored (most significant first) and true returned; otherwise the
// octets are left alone.
bool parsePastedAddress(const QString &text, std::array<unsigned, 4> *octets);

} // namespace IPAddressText
