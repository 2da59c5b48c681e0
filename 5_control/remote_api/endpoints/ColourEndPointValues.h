#pragma once
// What the colour endpoints of the whole output and of each group share: the committed edit
// preset's colour part, the brightness the panels are driven at, and the readings of a client's
// value as a switch, a 16-bit number, a gain percentage, a gamma or a double, each answering the
// code of its refusal (9 not that kind of value, 10 outside the stored field).
//
// No state; the thread of the remote operations.

#include "remote_api/controller/TransactionResult.h"
#include "remote_api/registry/EndPointId.h"

#include "archive/ObjectHandle.h"

#include <QVariant>

#include <map>
#include <optional>

struct ColourGains;
struct ColourParameters;
struct ColourPreset;
struct VeridelParameters;

namespace RemoteApi {

// The colour part of the committed edit preset, kept alive by holder; null without one.
const ColourPreset *committedColour(Archive::ConstObjectPtr &holder);

// With the user's brightness: that, held to what the panel types reach unless overdrive is on,
// then to the limit when it is on; without it the common maximum of the panel types in use
// (4000 nits when none is known).
quint16 effectiveBrightness(const ColourParameters &parameters);

// A 16-bit gain level as its percentage record.
EndPointResult percentResult(quint16 level);

// The colour settings an endpoint of the whole output or of one group reads, and each root's ids
// of them.
enum class ColourValue : quint8 {
    Brightness,
    BrightnessLimitValue,
    BrightnessLimitEnabled,
    ColourTemperature,
    Gamma,
    Umbrel,
    ExtendedBitDepth,
    Overdrive,
    Calvio,
    RedGain,
    GreenGain,
    BlueGain,
    IntensityGain,
    VeridelEnabled,
    SpectralPreference,
    SpectralBoost,
    SpectralBalanceEnabled,
    RedBalance,
    GreenBalance,
    BlueBalance,
};
using ColourValueTable = std::map<EndPointId, ColourValue>;

// The record of the id's setting in the blocks that apply, as the API shows it (the effective
// brightness, gamma and gains converted, Calvio off while Umbrel is); unset for an id the table
// does not hold.
EndPointResult colourValueResult(const ColourValueTable &table, EndPointId id, const ColourParameters &parameters,
                                 const ColourGains &gains, const VeridelParameters &veridel);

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
