#pragma once
// Where one distribution unit sits: the output (port) of the processing unit and its place along
// the chain on that output, from 0.

#include <QtGlobal>

#include <tuple>

struct DorskPosition
{
    quint32 output = 0;
    quint32 index = 0;

    bool operator==(const DorskPosition &other) const { return output == other.output && index == other.index; }
    bool operator!=(const DorskPosition &other) const { return !(*this == other); }
    // By output, then by place along the chain.
    bool operator<(const DorskPosition &other) const
    {
        return std::tie(output, index) < std::tie(other.output, other.index);
    }
};
