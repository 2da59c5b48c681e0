#pragma once
// The block layout of one panel type as the panel processor builds it: 32 bytes (four 64-bit
// words) that the layout cache stores and hands out unchanged.

#include <QtGlobal>

#include <array>

struct ParametricLayout
{
    std::array<quint64, 4> words{};

    bool operator==(const ParametricLayout &other) const { return words == other.words; }
    bool operator!=(const ParametricLayout &other) const { return !(*this == other); }
};
