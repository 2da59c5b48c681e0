#pragma once
// The unit in which canvas coordinates are shown. Stored as one byte on a stream.

#include <QString>
#include <QtGlobal>

enum class CanvasUnit : qint32 { Millimeters = 0, Inches = 1, Pixels = 2 };

// "Millimeters", "Inches", "Pixels", translated in the context "QObject"; empty for other values.
QString canvasUnitName(CanvasUnit unit);
