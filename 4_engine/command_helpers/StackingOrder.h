#pragma once
// The process-wide next stacking order number: fixtures with larger numbers are drawn above those
// with smaller ones. Commands that create fixtures give all fixtures of one command the current
// number and then advance it once. Main thread only.

#include <QtGlobal>

qint32 nextStackingOrder();
void setNextStackingOrder(qint32 order);
// Moves to the following number; stays at the largest one.
void advanceStackingOrder();

// One more than the largest stacking order of the committed fixtures of the current database, 0
// when there is none: the number to start from when a project is opened.
qint32 stackingOrderAfterFixtures();

// The process-wide lowest stacking order: sending fixtures to the back puts them one below it and
// moves it there. Never above 0.
qint32 lowestStackingOrder();
void setLowestStackingOrder(qint32 order);
// The least stacking order of the committed fixtures of the current database, never above 0: the
// lowest number when a project is opened.
qint32 lowestStackingOrderOfFixtures();

// The process-wide order the next new layer takes (layers with larger orders are drawn above);
// new layers advance it in steps of 100.
qint32 nextLayerOrder();
void setNextLayerOrder(qint32 order);
// One more than the largest order of the committed layers of the current database, 0 when there
// is none: the number to start from when a project is opened.
qint32 layerOrderAfterLayers();
