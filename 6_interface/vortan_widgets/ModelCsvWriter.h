#pragma once
// Writes an item model as comma-separated text: one line of horizontal header texts (display
// role), then one line per row with the cells' texts in the given role. Only the horizontal
// orientation writes anything. A column is written when hiddenColumns is empty, or when its
// index is below the set's size and its bit is clear. Within a line a "," follows every written
// column except the model's last one; every line ends with a line feed. A text holding ",", a
// double quote or a line break is enclosed in double quotes with its quotes doubled, so every
// record stays one field per column.
//
// Reads the model on the calling thread, which must be the model's.

#include <QBitArray>
#include <QString>
#include <QtGlobal>

#include <vector>

class QAbstractItemModel;
class QIODevice;

// False when the device refused a write; the device then holds part of the text.
bool writeModelAsCsv(QIODevice *device, const QAbstractItemModel *model, Qt::Orientation orientation,
                     const QBitArray &hiddenColumns, int role);

// Writes rows of texts with the same quoting: a "," between the cells of a row, a line feed after
// every row. False when the device refused a write; the device then holds part of the text.
bool writeRowsAsCsv(QIODevice *device, const std::vector<std::vector<QString>> &rows);
