#pragma once
// The driver's pin-side header for the C++ tests, on the simulated kernel.

#include "FakeKernel.h"

extern "C" {
#include "nerin_swd_pins.h"
}
