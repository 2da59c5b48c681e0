#!/usr/bin/python3
"""Reference values of the FPGA video blocks' arithmetic, computed with numpy from the blocks'
formulas and written as a C++ header of tables (VideoReference.h) for VideoArithmeticTest.

    video_reference.py            print the header
    video_reference.py --check F  exit 0 when F holds what it would print, 1 when not, 77 (skip)
                                  when numpy is missing

Written apart from the C++ code: the converter words, the scaler's Lanczos sets (single
precision, as the block's tables are made), the timing phase tables, the thumbnail fits and the
proc amp matrices (through a numerical inverse of the RGB to YCbCr matrix)."""

import sys
from fractions import Fraction

try:
    import numpy as np
except ImportError:
    if "--check" in sys.argv:
        print("numpy is missing (Debian package python3-numpy): reference not checked")
        sys.exit(77)
    raise

f32 = np.float32


def colour_space_words(colorimetry, twelve, rgb, full, n):
    kr, kb = {2: (0.299, 0.114), 3: (0.299, 0.114), 4: (0.2126, 0.0722), 5: (0.2627, 0.0593)}[colorimetry]
    kg = 1 - kr - kb
    s = 2.0 ** (12 - n) if twelve else 1.0
    if full:
        ylo, yhi, cmin = 0.0, (2.0 ** n - 1) * s, s
    else:
        ylo, yhi, cmin = 16 * 2.0 ** (n - 8) * s, 235 * 2.0 ** (n - 8) * s, 16 * 2.0 ** (n - 8) * s
    cmid = 128 * 2.0 ** (n - 8) * s
    g = 4095 / (yhi - ylo)
    h = cmid - cmin
    if rgb:
        m = np.diag([g, g, g])
        summands = np.full(3, -ylo * g)
    else:
        m = np.array([[(1 - kb) * 4095 / h, 0, g],
                      [-kb * (1 - kb) * 4095 / (kg * h), -kr * (1 - kr) * 4095 / (kg * h), g],
                      [0, (1 - kr) * 4095 / h, g]])
        summands = -(m @ np.array([cmid, cmid, ylo]))
    values = np.concatenate([m.reshape(9), summands]) * (1 if twelve else 0.25) * 65536
    return [int(np.floor(v)) & 0xFFFFFFFF for v in values]


def tap_count(size_in, size_out, lobes):
    width = f32(2) * f32(lobes)
    taps = f32(size_in) / f32(size_out) * width if size_out < size_in else width
    return int(min(f32(12), np.ceil(taps)))


def lanczos(lobes, taps):
    pi = f32(3.1415927)
    e = (12 - taps) // 2
    l = f32(lobes)
    step = f32(2) * l / f32(taps + 1) if taps % 2 else f32(2) * l / f32(taps)
    table = []
    for i in range(16):
        offset = f32(i) * step / f32(16)
        w = np.zeros(12, dtype=np.float32)
        for j in range(e, 12 - e):
            m = f32(j - e + 1) * step - offset - l
            if m == 0:
                w[j] = 1
            elif -l <= m <= l:
                x = pi * m
                w[j] = np.sin(x) / x * (np.sin(x / l) / (x / l))
        total = f32(0)
        for v in w:
            total = f32(total + v)
        table.append([int(np.trunc(f32(v / total) * f32(131072))) for v in w])
    return table


def timing(period, multiplier, split, phase):
    a, b = [0] * 10, [0] * 10
    step = 1.0 / multiplier
    offset = 0.5 if split else 0.0
    for i in range(10):
        if i >= multiplier:
            a[i], b[i] = a[i % multiplier], b[i % multiplier]
            continue
        p = np.modf(i * step + phase + offset)[0]
        if p < 0:
            p += 1
        a[i] = int(np.floor(period * p + 0.5))  # halves up, as C's round
        a[i] = 0 if a[i] == period else a[i]
        if split:
            q = np.modf(p + 0.5)[0]
            b[i] = int(np.floor(period * q + 0.5))
            b[i] = 0 if b[i] == period else b[i]
    return a, b, (period >> 1) if split else 0, multiplier - 1


def thumbnail(sw, sh, k):
    f = min(Fraction(k * 54, sh), Fraction(k * 96, sw))
    return int(sw * f), int(sh * f)


def proc_amp(values):
    """values: the ten mapped values (black, contrast, hue in radians, saturation, shadows,
    highlights)."""
    def line(low, high):
        in_low, out_low = (-low / 3, 0.0) if low < 0 else (0.0, low / 3)
        out_high, in_high = (1 + high / 3, 1.0) if high < 0 else (1.0, 1 - high / 3)
        gain = (out_high - out_low) / (in_high - in_low)
        return out_low - gain * in_low, gain
    c, s = float(np.cos(f32(values[2]))), float(np.sin(f32(values[2])))
    offset_bc, gain_bc = line(values[0], values[1] - 1)
    sat = values[3]
    channels = [line(values[4 + k], values[7 + k]) for k in range(3)]
    kr, kb = 0.2126, 0.0722
    y = np.array([kr, 1 - kr - kb, kb])
    t = np.array([y, (np.array([0, 0, 1]) - y) / 1.8556, (np.array([1, 0, 0]) - y) / 1.5748])
    hm = np.array([[1, 0, 0], [0, sat * c, sat * s], [0, -sat * s, sat * c]])
    a = np.linalg.inv(t) @ hm @ t
    matrix = [0] * 9
    offsets = []
    for i in range(3):
        for j in range(3):
            matrix[3 * j + i] = int(np.trunc(gain_bc * channels[i][1] * a[i][j] * 1024))
        offsets.append(int(np.trunc((offset_bc * channels[i][1] + channels[i][0]) * 4095)))
    return matrix, offsets


def mapped(index, v):
    """The settings' mapping of base + trim, in single precision."""
    if index in (1, 3):
        return 2.0 if v > 200 else float(f32(v) / f32(100)) if v > 0 else 0.0
    if index == 2:
        pi = f32(3.1415927)
        return float(pi) if v > 180 else float(-pi) if v < -179 else float(f32(v) * pi / f32(180))
    return 1.0 if v > 200 else float(f32(v - 100) / f32(100)) if v > 0 else -1.0


def header():
    out = ["// Generated by video_reference.py from the blocks' formulas with numpy; do not edit.",
           "// Regenerate: /usr/bin/python3 2_unit/hardware/tests/video_reference.py > 2_unit/hardware/tests/VideoReference.h",
           "#pragma once", "", "#include <array>", "#include <cstdint>", "", "namespace VideoReference {", ""]

    out += ["struct ConverterCase", "{", "    int colorimetry;", "    bool twelveBitScale;", "    bool rgb;",
            "    bool fullRange;", "    int bits;", "    std::array<uint32_t, 12> words;", "};", "",
            "constexpr ConverterCase converterCases[] = {"]
    for colorimetry in (2, 4, 5):
        for twelve in (True, False):
            for rgb in (False, True):
                for full in (False, True):
                    for bits in (8, 10, 12):
                        words = colour_space_words(colorimetry, twelve, rgb, full, bits)
                        out.append("    {%d, %s, %s, %s, %d, {%s}}," % (
                            colorimetry, str(twelve).lower(), str(rgb).lower(), str(full).lower(), bits,
                            ", ".join("0x%08X" % w for w in words)))
    out += ["};", ""]

    out += ["struct ScalerCase", "{", "    uint32_t inputSize;", "    uint32_t outputSize;", "    int lobes;",
            "    int taps;", "    int32_t coefficients[16][12];", "};", "", "constexpr ScalerCase scalerCases[] = {"]
    for size_in, size_out, lobes in ((1920, 1920, 2), (2880, 1920, 2), (5760, 1920, 2), (15360, 1920, 2),
                                     (1920, 3840, 2), (3840, 1920, 2), (1280, 1024, 3), (1920, 1080, 1)):
        taps = tap_count(size_in, size_out, lobes)
        rows = ", ".join("{%s}" % ", ".join(str(v) for v in row) for row in lanczos(lobes, taps))
        out.append("    {%d, %d, %d, %d, {%s}}," % (size_in, size_out, lobes, taps, rows))
    out += ["};", ""]

    out += ["struct TimingCase", "{", "    uint32_t period;", "    uint32_t multiplier;", "    bool split;",
            "    double phase;", "    std::array<uint32_t, 10> a;", "    std::array<uint32_t, 10> b;",
            "    uint32_t halfPeriod;", "    uint32_t multiplierLess1;", "};", "", "constexpr TimingCase timingCases[] = {"]
    for period, multiplier, split, phase in ((2500000, 1, False, 0.0), (2500000, 2, False, 0.25),
                                             (2500000, 3, True, 0.1), (3003003, 4, False, 0.9),
                                             (2502502, 10, True, 0.0), (1250001, 12, False, 0.5),
                                             (2500000, 1, True, 0.75)):
        a, b, half, less = timing(period, multiplier, split, phase)
        out.append("    {%d, %d, %s, %r, {%s}, {%s}, %d, %d}," % (
            period, multiplier, str(split).lower(), phase, ", ".join(map(str, a)), ", ".join(map(str, b)), half,
            less))
    out += ["};", ""]

    out += ["struct ThumbnailCase", "{", "    uint32_t sourceWidth;", "    uint32_t sourceHeight;", "    uint32_t scale;",
            "    uint32_t width;", "    uint32_t height;", "};", "", "constexpr ThumbnailCase thumbnailCases[] = {"]
    for sw, sh, k in ((1920, 1080, 1), (1920, 1080, 2), (1920, 1200, 1), (1280, 1024, 1), (720, 576, 2),
                      (3840, 2160, 2), (1024, 768, 1), (4096, 1080, 1), (640, 1080, 2)):
        w, h = thumbnail(sw, sh, k)
        out.append("    {%d, %d, %d, %d, %d}," % (sw, sh, k, w, h))
    out += ["};", ""]

    out += ["struct ProcAmpCase", "{", "    std::array<int32_t, 10> base;", "    std::array<int32_t, 10> trim;",
            "    std::array<int32_t, 9> matrix;", "    std::array<int32_t, 3> offsets;", "};", "",
            "constexpr ProcAmpCase procAmpCases[] = {"]
    defaults = [100, 100, 0, 100, 100, 100, 100, 100, 100, 100]
    for base, trim in ((defaults, [0] * 10),
                       ([130, 100, 0, 100, 100, 100, 100, 100, 100, 100], [0] * 10),
                       ([70, 150, 30, 80, 120, 90, 100, 60, 100, 140], [0] * 10),
                       ([100, 100, -90, 150, 100, 100, 100, 100, 100, 100], [5, -10, 20, 0, 0, 0, 0, 0, 0, 0]),
                       ([100, 100, 0, 0, 100, 100, 100, 100, 100, 100], [0] * 10),
                       ([100, 250, 200, 100, 0, 300, 100, 100, 100, -5], [0] * 10)):
        values = [mapped(i, base[i] + trim[i]) for i in range(10)]
        matrix, offsets = proc_amp(values)
        out.append("    {{%s}, {%s}, {%s}, {%s}}," % (", ".join(map(str, base)), ", ".join(map(str, trim)),
                                                      ", ".join(map(str, matrix)), ", ".join(map(str, offsets))))
    out += ["};", "", "} // namespace VideoReference", ""]
    return "\n".join(out)


if __name__ == "__main__":
    text = header()
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2]) as existing:
            same = existing.read() == text
        print("reference up to date" if same else "reference differs from %s: regenerate it" % sys.argv[2])
        sys.exit(0 if same else 1)
    sys.stdout.write(text)
