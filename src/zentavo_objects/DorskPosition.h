#pragma once
// Where one distribution unit sits: the output (port) of the processing unit and its place along
// the chain on that output, from 0.

#include <QtGlobal>

struct DorskPosition
{
    quint32 output = 0;
    quint32 index = 0;
};
