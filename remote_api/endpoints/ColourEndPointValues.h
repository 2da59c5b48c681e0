#pragma once
// What the colour endpoints of the whole output and of each group share: the committed edit
// preset's colour part, the brightness the panels are driven at, and the readings of a client's
// value as a switch, a 16-bit number, a gain percentage, a gamma or a double, each answering the
// code of its refusal (9 not that kind of value, 10 outside the stored field).
//
// No state; the thread of the remote operations.

#include "remote_api/controller/TransactionResult.h"

#include "archive/ObjectHandle.h"

#include <QVariant>

#include <optional>

struct ColourParameters;
struct ColourPreset;

namespace RemoteApi {

// The colour part of the committed edit preset, kept alive by holder; null without one.
const ColourPreset *committedColour(Archive::ConstObjectPtr &holder);

// With the user's brightness: that, held to what the panel types reach unless overdrive is on,
// then to the limit when it is on; without it the common maximum of the panel types in use
// (4000 nits when none is known).
quint16 effectiveBrightness(const ColourParameters &parameters);

// A 16-bit gain level as its percentage record.
EndPointResult percentResult(quint16 level);

// The value as a switch; none when it is no boolean.
std::optional<bool> booleanOf(const QVariant &value);
// The value as an unsigned 16-bit number: 9 when it is none, 10 above 16 bits.
std::optional<quint16> unsigned16Of(const QVariant &value, EndPointResult &refusal);
// The 16-bit level of a gain percentage: 9 when it is no number, 10 outside the level's range.
std::optional<quint16> gainLevelOf(const QVariant &value, EndPointResult &refusal);
// The 4.12 fixed point of a gamma: 9 when it is no number, 10 outside 16 bits.
std::optional<quint16> gammaLevelOf(const QVariant &value, EndPointResult &refusal);
// The value as a double: 9 when it is none.
std::optional<double> doubleOf(const QVariant &value, EndPointResult &refusal);

} // namespace RemoteApi
