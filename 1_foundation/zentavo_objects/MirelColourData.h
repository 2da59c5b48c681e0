#pragma once
// The Mirel colour data blob: a list of raw panel parameter values, as the processor hands it to
// a client that copies seam and module adjustment settings and takes it back when they are
// pasted. A Qt data stream (the default data-stream version, big-endian) of:
//   int32 format version (1), int32 pair count,
//   per pair: int32 id × 65536 + instance, the raw value as a QByteArray.
// Pure functions; any thread.

#include "zentavo_objects/PID.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

using MirelColourValues = std::vector<std::pair<PID, QByteArray>>;

QByteArray writeMirelColourData(const MirelColourValues &values);

// The pairs in blob order. A blob of a newer format, or one that is damaged or cut short, gives
// an empty list and sets the error text (translated); otherwise the error text is left as it was.
MirelColourValues readMirelColourData(const QByteArray &blob, QString &error);
