#pragma once
// The SMPTE ST 2084 (PQ) inverse EOTF: luminance in cd/m² to the normalised signal value. No
// clamping: callers pass 0 to 10000 cd/m² (10000 gives 1.0). Any thread may call it.

double pqEncode(double luminanceNits);
