#pragma once
// The test patterns that the processor's own video pipeline generates. 32 bits in memory, a uint8
// on streams; known to the Qt meta-type system as "TestPatternType". Every scrolling pattern
// directly follows its still pattern. 16 and values above 27 name no pattern.
//
// These are not the panels' own test patterns (panelTestPatternNames), which are numbered apart.

#include <QMetaType>

#include <cstdint>

enum class TestPatternType : uint32_t {
    Logo = 1,
    Red = 2,
    Green = 3,
    Blue = 4,
    Cyan = 5,
    Magenta = 6,
    Yellow = 7,
    White = 8,
    Black = 9,
    Grid = 10,
    ScrollingGrid = 11,
    Checkerboard = 12,
    ScrollingCheckerboard = 13,
    ColourBars = 14,
    ScrollingColourBars = 15,
    Gradient = 17,
    ScrollingGradient = 18,
    CustomGradient = 19,
    ScrollingCustomGradient = 20,
    Strobe = 21,
    SmpteBars = 22,
    ScrollingSmpteBars = 23,
    CustomColour = 24,
    CustomTestPattern = 25,
    Grid45 = 26,
    ScrollingGrid45 = 27,
};

Q_DECLARE_METATYPE(TestPatternType)

// The still pattern that an animated pattern moves (the strobe flashes white); any other value is
// returned unchanged. The FPGA's test-pattern generator is programmed with it.
TestPatternType stillTestPattern(TestPatternType pattern);
