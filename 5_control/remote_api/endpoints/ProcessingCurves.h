#pragma once
// The colour curves (processing/curves) and the look-up table (processing/3d-lut) of the current
// preset, as the processing group's getter and setter serve them: a curve as a JSON array of
// points, a table as ".cube" text.
//
// Main thread: the project database is read as committed; the text is parsed in the request.

#include "remote_api/controller/EndPointResult.h"
#include "remote_api/registry/EndPointId.h"

#include "zentavo_objects/ColourCurves.h"

#include <QByteArray>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class ColourLutData;
struct ColourPreset;

namespace RemoteApi {

// The largest edge of a table a remote client may send: 65³ entries, a few megabytes of text,
// read in tens of milliseconds.
constexpr int RemoteLutSizeLimit = 65;

// True for the nine ids of the curves and the table.
bool isCurveOrLutEndPoint(EndPointId id);
// The value or the refusal of one of those ids; the unset record for any other id.
EndPointResult getCurveOrLut(const ColourPreset &colour, EndPointId id);
EndPointResult setCurveOrLut(const ColourPreset &colour, EndPointId id, const QVariant &value);

// The points of a curve as a client sends them, sorted by x (equal x keep their order); the
// refusal (7 or 10 with its message) when they do not make a curve.
std::optional<std::vector<CurveControlPoint>> curvePointsOf(const QVariant &value, EndPointResult &refusal);
// The table of ".cube" text; the refusal (9, or 10 for an edge above RemoteLutSizeLimit) when it
// is none.
std::shared_ptr<ColourLutData> lutDataOf(const QByteArray &text, EndPointResult &refusal);

} // namespace RemoteApi
