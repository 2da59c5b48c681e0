#pragma once
// What the test pattern tile asks of its two item models, beside QAbstractItemModel: the index of
// a test pattern in the catalogue and the index of a stored frame; invalid when absent. The models
// implement them; the tile, above them, asks.

#include "zentavo_objects/TestPatternType.h"

#include <QModelIndex>
#include <QtGlobal>

class TestPatternIndexLookup
{
public:
    virtual QModelIndex indexOf(TestPatternType type) const = 0;

protected:
    ~TestPatternIndexLookup() = default;
};

class FrameIndexLookup
{
public:
    virtual QModelIndex indexOf(quint32 frameId) const = 0;

protected:
    ~FrameIndexLookup() = default;
};
