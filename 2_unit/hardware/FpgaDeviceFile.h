#pragma once
// The steps every FPGA handle shares: opening "/dev/nerin_pcie" (read-write, close-on-exec) and
// binding the resource, with the handles' reports on standard error. Through the installed FPGA
// device seam.

#include "nerin_pcie/uapi/nerin_pcie.h"

namespace Hardware {

// The descriptor, or -1 after "Error: failed to open fd <path>".
int openFpgaDevice();
// 0 when the driver granted the resource; otherwise the descriptor is closed and the driver's code
// (negative) is returned.
int requestFpgaResource(int descriptor, const nerin_resource_request &request);
// The driver's code of the last failed call (-errno).
int lastFpgaError();

} // namespace Hardware
