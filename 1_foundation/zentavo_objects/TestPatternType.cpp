/*
 * Maps a moving pattern to the still one it is made from, by an explicit case for each pair.
 */
#include "zentavo_objects/TestPatternType.h"

TestPatternType stillTestPattern(TestPatternType pattern)
{
    switch (pattern) {
    case TestPatternType::ScrollingGrid:
        return TestPatternType::Grid;
    case TestPatternType::ScrollingCheckerboard:
        return TestPatternType::Checkerboard;
    case TestPatternType::ScrollingColourBars:
        return TestPatternType::ColourBars;
    case TestPatternType::ScrollingGradient:
        return TestPatternType::Gradient;
    case TestPatternType::ScrollingSmpteBars:
        return TestPatternType::SmpteBars;
    case TestPatternType::ScrollingGrid45:
        return TestPatternType::Grid45;
    // The strobe has no still form directly before it in the enum, so it needs its own answer.
    case TestPatternType::Strobe:
        return TestPatternType::White;
    // Still patterns and unnamed numbers such as 16 pass through.
    default:
        return pattern;
    }
}
