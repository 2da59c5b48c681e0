#pragma once
// The display names of the CTA-861 video identification codes (VICs) 1 to 127 and 193 to 219, as
// the EDID services show them when they list or log the timings of an EDID:
// "640x480p @ 59.94/60Hz", "720(1440)x480i @ 59.94/60Hz", "3840x2160p @ 50 Hz". The texts are
// fixed as the unit has always shown them, spacing before "Hz" included (207 ends in a blank);
// 65 to 78 carry "TODO". Built once, at the first look-up, and never changed; any thread may
// read.

#include <cstdint>
#include <map>

// Code to name, 154 entries in ascending code order.
const std::map<int32_t, const char *> &vicTimingNames();

// The name of the code, or null when the code has none.
const char *vicTimingName(int32_t code);
