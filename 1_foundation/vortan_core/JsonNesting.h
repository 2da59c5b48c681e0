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

// Whether the text opens more than depthLimit arrays and objects inside one another, or holds
// more than itemLimit values in all (each array and object counts one, each comma one more): the
// memory and the recursion of the conversion to variants follow them. Brackets and commas inside
// strings do not count; text that is not JSON otherwise is left to the reader to refuse. One
// pass, no allocation.
bool jsonExceeds(const QByteArray &json, int depthLimit, qint64 itemLimit);
// jsonExceeds for the depth alone.
bool jsonNestsDeeperThan(const QByteArray &json, int limit = MaxJsonNesting);

// The reason a reader that reports one gives for such text: "nested deeper than 64 levels".
QString jsonNestingMessage();
