#pragma once
// The edits that the input and output colour-space commands make to a Spectrel::Targets record.
// Each takes its values first and the target last, so that a command can bind the values and
// keep a function of the target alone. Setting one coordinate of a primary makes that primary
// Custom, starting from the point it showed: for an Achievable primary that is the project's
// achievable primary (SpectrelState, as the calling thread's transaction sees it), else the
// stored point. A primary's y is kept at 2^-52 or above; the white point's y is not bounded here.
// Main thread.

#include "zentavo_objects/SpectrelTargets.h"

#include <QPointF>
#include <QtGlobal>

void setTargetGamut(Spectrel::RgbTargets gamut, Spectrel::Targets &targets);
void setTargetPrimaryMode(Spectrel::RgbTargets mode, Spectrel::TargetColour primary, Spectrel::Targets &targets);
void setTargetPrimaryX(double x, Spectrel::TargetColour primary, Spectrel::Targets &targets);
void setTargetPrimaryY(double y, Spectrel::TargetColour primary, Spectrel::Targets &targets);
void setTargetPrimary(const QPointF &chromaticity, Spectrel::TargetColour primary, Spectrel::Targets &targets);
void setTargetWhitePointMode(Spectrel::WhiteTargets mode, Spectrel::Targets &targets);
void setTargetWhiteX(double x, Spectrel::Targets &targets);
void setTargetWhiteY(double y, Spectrel::Targets &targets);
// In Colour Temperature mode a point near the Planckian locus sets its temperature (the white
// moves onto the locus); otherwise the mode becomes Custom and the point is stored as given.
void setTargetWhitePoint(const QPointF &chromaticity, Spectrel::Targets &targets);
void setTargetWhiteTemperature(quint16 temperatureK, Spectrel::Targets &targets);
