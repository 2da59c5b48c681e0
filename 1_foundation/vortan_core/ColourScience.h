#pragma once
// Colour science of the colour features: CIE XYZ, xyY and 1976 u'v', sampled spectra against the
// colour-matching table, black bodies by Planck's law and the black-body temperature of a
// chromaticity, and a hue and saturation reading of a chromaticity around a reference white from
// which the display colours of the chromaticity picker and the colour types are made.
//
// All arithmetic is in double precision; angles use the single-precision value of pi
// (3.1415927410125732) throughout, so that hues are the same as in the rest of the system.
// Every function works on its arguments only and may run on any thread; the shared tables are
// constant, and the locus hue table is built once (thread-safely) at start-up or on first use.

#include "vortan_core/CieUv.h"
#include "vortan_core/CieXyz.h"
#include "vortan_core/CieYxy.h"
#include "vortan_core/HueSaturationValue.h"
#include "vortan_core/Spectrum.h"

#include <array>
#include <cstdint>

constexpr double SinglePrecisionPi = 3.1415927410125732;

// Y = Y, x = X / (X + Y + Z), y = Y / (X + Y + Z); a zero sum gives non-finite values.
CieYxy xyzToYxy(const CieXyz &xyz);
// X = x Y / y, Z = (1 - x - y) Y / y; y = 0 gives non-finite values.
CieXyz yxyToXyz(const CieYxy &yxy);
// u' = 4X / (X + 15Y + 3Z), v' = 9Y / (X + 15Y + 3Z).
CieUv xyzToUv(const CieXyz &xyz);

// Relative black-body radiance of each sample at temperatureK (Planck's law without the factor
// 2hc^2): 1 / ((exp(hc / (lambda k T)) - 1) lambda^5), lambda in metres.
void fillBlackBodySpectrum(Spectrum &spectrum, uint32_t temperatureK);
// reset, then fillBlackBodySpectrum.
void makeBlackBodySpectrum(Spectrum &spectrum, uint32_t temperatureK);

// Sums of sample times x-bar, y-bar and z-bar over the 101 samples, in index order, without
// normalisation or wavelength step.
CieXyz spectrumToXyz(const Spectrum &spectrum);
CieUv spectrumToUv(const Spectrum &spectrum);

struct BlackBodyFit
{
    bool found = false;
    // Clamped to 2,000 ... 11,000 K.
    uint32_t temperatureK = 0;
};
// The black body whose isotemperature lines enclose the colour's chromaticity (Robertson's method
// in the x, y plane). Found: out holds that black body. Not found (a component of the colour at
// or below 1e-12 in magnitude, or a chromaticity beyond the ends of the table): out's first sample
// becomes unset, the others stay.
BlackBodyFit fitBlackBodySpectrum(Spectrum &out, const CieXyz &colour);

struct LocusHuePoint
{
    CieUv uv;
    double hueDegrees = 0.0;
};
constexpr int LocusHueTableSize = 79;
// Entries 1 to 76: the spectral locus from 700 nm down to 400 nm in 4 nm steps; 77: the purple
// point a quarter of the way from 400 nm to 700 nm; 78 repeats 700 nm and 0 repeats the purple
// point. Hues: -60 (entry 0), 0 at 700 nm, 60 at 576 nm, 120 at 516 nm, 180 at 484 nm, 240 at
// 400 nm, 300 at the purple point, 360 (entry 78), by arc length in between.
const std::array<LocusHuePoint, LocusHueTableSize> &locusHueTable();
// Builds the locus hue table now; the application calls it once during start-up.
void buildLocusHueTable();

// The angle of point seen from white, in degrees (0 ... 360) or radians (0 ... 2 pi): the
// arctangent of the slope, plus half a turn when white lies right of the point, else a whole turn
// when white lies above it.
double chromaticAngleDegrees(const CieUv &white, const CieUv &point);
double chromaticAngleRadians(const CieUv &white, const CieUv &point);

// Hue and saturation of point around the chromaticity of white (value 1). When the point's
// direction falls in no segment of the locus (the point equals the white, for example) out is
// left as it was: callers preset it to hue 0, saturation 0, value 1.
void uvToHueSaturation(const CieUv &point, const Spectrum &white, HueSaturationValue &out);

// The full-value display colour (0 to 255 per channel) of a colour's chromaticity around white.
// An inverted channel above 255 gives 0; one below 0 gives a channel above 255.
CieXyz xyzToDisplayRgb(const CieXyz &colour, const Spectrum &white);
// The same for the chromaticity of a spectrum, with no clamping at all.
CieXyz spectrumToDisplayRgb(const Spectrum &light, const Spectrum &white);
