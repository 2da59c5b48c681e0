#pragma once
// The stream version that this software writes into every project stream. Readers accept every
// older version down to the first layouts, each by its own thresholds.

#include <cstdint>

constexpr uint16_t ProjectStreamVersion = 502;
