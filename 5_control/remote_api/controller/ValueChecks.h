#pragma once
// The checks a set operation makes of a value before any setter sees it: that it suits the
// endpoint's value type and that it lies in the endpoint's range, and the message of a failed
// range check. The values are variants from the protocol servers: texts from telnet and console
// lines, JSON values from HTTP bodies. A text counts as a number only when all of it reads as one
// ("12abc" does not); JSON numbers and numeric texts count alike.
//
// A text that is not a number suits an Integer or Float endpoint's type (a text converts to a
// number) and always fails its range check: such a text never reaches a setter, and the client is
// told the range ("abc" for an endpoint whose range holds 0 included, which would otherwise be
// set to 0).
//
// Value code, any thread.

#include "remote_api/registry/EndPointDescriptor.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace RemoteApi {

bool valueMatchesType(ValueType type, const QVariant &value);
// Integer and Float endpoints only: minimum <= value <= maximum (Float compared as 32-bit floats,
// a value nearly equal to a bound passing too); values of other types always pass.
bool checkRange(const EndPointDescriptor &descriptor, const QVariant &value);
// "Value for endpoint '<title>' not within allowed range: [<min>:<max>]"
QString rangeErrorMessage(const EndPointDescriptor &descriptor);
// ByteArray endpoints with a maximum size only: the value's bytes (a text's in UTF-8) are no more
// than the maximum; values of other endpoints always pass.
bool checkSize(const EndPointDescriptor &descriptor, const QVariant &value);
// "Value for endpoint '<title>' is larger than the maximum size of <maxSize> bytes"
QString sizeErrorMessage(const EndPointDescriptor &descriptor);

// The number a value stands for: a text read whole, any other numeric (or boolean) variant
// converted; none for anything else.
std::optional<double> numberOf(const QVariant &value);

} // namespace RemoteApi
