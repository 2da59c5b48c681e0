#pragma once
// The object id that the error list models of the notification views keep under Qt::UserRole + 1
// of their rows: the value itself when it is an unsigned 32-bit number, else its conversion to one
// (0 when that fails); 4294967295 for an index without a model or without that data. Main thread.

#include <QModelIndex>
#include <QtGlobal>

quint32 indexObjectId(const QModelIndex &index);
