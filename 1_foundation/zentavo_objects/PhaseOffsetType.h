#pragma once
// How a genlock phase offset is given. Known to the Qt meta-type system as "PhaseOffsetType".

#include <QMetaType>
#include <QString>

enum class PhaseOffsetType { None = 0, Angle = 1, Fraction = 2, Absolute = 3 };

Q_DECLARE_METATYPE(PhaseOffsetType)

// Translated in the context "PhaseOffsetType": "None", "Angle", "Fraction", and "Absolute" for 3
// and any value above.
QString phaseOffsetTypeName(PhaseOffsetType type);
