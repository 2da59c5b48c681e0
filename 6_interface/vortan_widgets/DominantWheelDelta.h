#pragma once
// A wheel event reduced to one signed delta (eighths of a degree, as QWheelEvent::angleDelta) and
// its orientation: the horizontal delta when its magnitude is larger, else the vertical one (ties
// go to the vertical). Any thread.

#include <Qt>

#include <utility>

class QWheelEvent;

std::pair<int, Qt::Orientation> dominantWheelDelta(const QWheelEvent *event);
