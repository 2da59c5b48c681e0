#pragma once
// Helpers shared by the fixed-point tests.

#include "fixed_point/FourChannels.h"

#include <gtest/gtest.h>

#include <string>

constexpr uint64_t bit(unsigned n)
{
    return uint64_t(1) << n;
}

// Runs f with standard output captured and returns what it printed.
template<typename F> std::string printedBy(F f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// The warning of a saturated quotient.
inline std::string quotientWarning(int neededIntBits, int givenIntBits)
{
    return "!!! WARNING - Loss of integer precision in the quotient,\noutput requires " +
        std::to_string(neededIntBits) + " integer bits, user specified only " + std::to_string(givenIntBits) +
        " integer bits !!!\nThe value will be saturated.\n\n";
}

// Four values assigned in one format.
inline FourChannels channels(uint8_t intBits, uint8_t fracBits, bool isSigned, const std::array<double, 4> &values)
{
    FourChannels result;
    for (int i = 0; i < 4; ++i)
        result[i].assign(intBits, fracBits, isSigned, values[i]);
    return result;
}
