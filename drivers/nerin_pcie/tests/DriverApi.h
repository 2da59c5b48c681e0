#pragma once
// The driver's C headers for the C++ tests, on the simulated kernel.

#include "FakeKernel.h"

extern "C" {
#include "a2p.h"
#include "diag_file.h"
#include "msgdma.h"
#include "msgdma_text.h"
#include "nerin_mmio_route.h"
#include "nerin_net_frame.h"
#include "nerin_resource.h"
#include "uapi/nerin_pcie.h"
#include "xcvr_debugfs.h"
}
