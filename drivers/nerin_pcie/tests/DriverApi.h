#pragma once
// The driver's C headers for the C++ tests, on the simulated kernel.

#include "FakeKernel.h"

extern "C" {
#include "diag_file.h"
#include "msgdma.h"
#include "msgdma_text.h"
}
