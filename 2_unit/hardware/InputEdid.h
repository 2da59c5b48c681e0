#pragma once
// The EDID the unit offers on its video inputs: 256 bytes, a base block and one CTA-861
// extension, for one product name, one resolution and a set of refresh rates, ready to be
// written to an input's EEPROM. The bytes are the EDID builder's (EdidBuilder.h); these
// functions choose the modes, the preferred mode and the builder's flags, and mark the EDID as
// the unit's own: manufacturer "MVR", product code 64, BT.709 primaries, gamma 2.35.
//
// Each call works on its own data; any thread may call.

#include "hardware/EdidTiming.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <set>
#include <vector>

// One mode the input offers. firstPass (the builder's first placement pass) is the mode's flag.
using EdidMode = EdidTiming;

struct EdidResolution
{
    uint32_t width = 0;
    uint32_t height = 0;
};

// The modes offered when the input takes a whole range of resolutions, in mode order; only the
// 3840 x 2160 modes carry the flag.
const std::set<EdidMode> &standardEdidModes();

// out becomes the 256 bytes. The modes are the resolution at each rate (a rate given twice gives
// one mode); the preferred mode is the resolution at the first rate when preferFirstRate is set
// and there is one, else at 60 Hz. detailedOnly describes every mode by a detailed timing
// descriptor; hdr adds the HDR static metadata and BT.2020 colorimetry data blocks. False
// without a rate: out then holds the unit's prepared blocks without any mode, both checksums
// right.
bool buildInputEdid(QByteArray &out, const QString &productName, EdidResolution resolution,
                    const std::vector<float> &rates, bool preferFirstRate, bool detailedOnly, bool hdr);
// The one rate, preferred, every mode a detailed timing.
bool buildInputEdidPreferringRate(QByteArray &out, const QString &productName, EdidResolution resolution, bool hdr,
                                  float rate);
// The one rate, 60 Hz preferred.
bool buildInputEdidWithRate(QByteArray &out, const QString &productName, EdidResolution resolution, bool hdr,
                            float rate);
// Every rate of the unit's frame rate list up to maxRate (a 1000/1001 rate at its real value, so
// 29.97 Hz is taken for 30 Hz), 60 Hz preferred.
bool buildInputEdidUpToRate(QByteArray &out, const QString &productName, EdidResolution resolution, bool hdr,
                            float maxRate);
// Every standard mode up to the resolution at 60 Hz in mode order (smaller widths, and the
// resolution's own modes up to 60 Hz); the resolution at 60 Hz preferred, 3840 x 2160 at 60 Hz
// from a width of 4096 up. hdr as above; byte 20 says digital input without a colour depth.
bool buildStandardModesEdid(QByteArray &out, const QString &productName, EdidResolution resolution, bool hdr);
