#pragma once
// The nesting bound of JSON text read from outside (a request body, a datagram, a file). Qt's
// reader and its conversions to variants recurse once per level of arrays and objects, so a short
// text nested a thousand deep runs a worker thread out of stack. Every reader of such text checks
// it here first and refuses it as malformed when it nests deeper than the bound.
//
// Value code; any thread.

#include <QByteArray>
#include <QString>

// The deepest nesting of arrays and objects that outside JSON text may have: the deepest a
// project's values go is a handful of levels.
constexpr int MaxJsonNesting = 64;

// Whether the text opens more than limit arrays and objects inside one another. Brackets inside
// strings do not count; text that is not JSON otherwise is left to the reader to refuse. One pass,
// no allocation.
bool jsonNestsDeeperThan(const QByteArray &json, int limit = MaxJsonNesting);

// The reason a reader that reports one gives for such text: "nested deeper than 64 levels".
QString jsonNestingMessage();
