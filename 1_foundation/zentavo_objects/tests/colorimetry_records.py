#!/usr/bin/env python3
"""The 64-byte colorimetry records and PQ words of fixture types, computed apart from the C++ code.

The RGB-to-XYZ matrices are the textbook ones (primaries' XYZ columns scaled so that RGB 1, 1, 1
gives the white at its luminance), inverted by cofactors in plain Python floats; entries are
truncated towards zero, stored column by column, big-endian. The PQ code uses the published SMPTE
ST 2084 constants. Prints a JSON object: "records" maps a case name (ColorimetryTest builds the same
case) to the record in hex; "pq" lists [peak nits, scale, scale word, code].
"""
import json
import math

from stream_bytes import boolean, f64, i16, i32, u8, u16, u32

BT2020 = ((0.708, 0.292), (0.170, 0.797), (0.131, 0.046))
BT709 = ((0.640, 0.330), (0.300, 0.600), (0.150, 0.060))
P3 = ((0.680, 0.320), (0.265, 0.690), (0.150, 0.060))
D65 = (0.3127, 0.3290)


def inverse(m):
    a, b, c = m[0]
    d, e, f = m[1]
    g, h, i = m[2]
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    if det == 0:
        return [[0.0] * 3 for _ in range(3)]
    cof = [[e * i - f * h, c * h - b * i, b * f - c * e],
           [f * g - d * i, a * i - c * g, c * d - a * f],
           [d * h - e * g, b * g - a * h, a * e - b * d]]
    return [[cof[r][k] / det for k in range(3)] for r in range(3)]


def product(x, y):
    return [[sum(x[r][k] * y[k][col] for k in range(3)) for col in range(3)] for r in range(3)]


def rgb_to_xyz(primaries, white, luminance):
    columns = [(x / y, 1.0, (1 - x - y) / y) for x, y in primaries]
    p = [[columns[col][r] for col in range(3)] for r in range(3)]
    xw, yw = white
    w = (xw / yw * luminance, luminance, (1 - xw - yw) / yw * luminance)
    s = [sum(inverse(p)[r][k] * w[k] for k in range(3)) for r in range(3)]
    return [[p[r][col] * s[col] for col in range(3)] for r in range(3)]


def pq(nits):
    m1, m2 = 2610 / 16384, 2523 / 4096 * 128
    c1, c2, c3 = 3424 / 4096, 2413 / 4096 * 32, 2392 / 4096 * 32
    power = (nits / 10000) ** m1
    return ((c1 + c2 * power) / (1 + c3 * power)) ** m2


def pq_words(peak, scale):
    if peak == 0 or scale == 0:
        peak, scale = 1.0, 1.0
    word = min(0xFFFF, max(0, math.trunc(10000 / peak * scale * 256)))
    r = pq(peak / scale)
    code = 255 if r > 1 else math.trunc(255 * r) if r > 0 else 0
    return word, code


def record(input_primaries, output_primaries, match_input, blend, peak):
    working = inverse(rgb_to_xyz(BT2020, D65, 1000.0))
    if match_input:
        target = input_primaries
    elif blend:
        o = blend / 100
        target = tuple(((1 - o) * op[0] + o * ip[0], (1 - o) * op[1] + o * ip[1])
                       for op, ip in zip(output_primaries, input_primaries))
    else:
        target = output_primaries
    h = rgb_to_xyz(target, D65, 1000.0)
    v = rgb_to_xyz(input_primaries, D65, 1000.0)
    a = product(working, h)
    s = max([1] + [math.ceil(abs(a[r][col])) for r in range(3) for col in range(3)])
    s = 2 if s == 1 else s
    b = product(inverse(h), v)
    out = u16(0x032c) + u8(5) + u8(5)
    out += b''.join(i32(math.trunc(a[r][col] / s * 2 ** 26)) for col in range(3) for r in range(3))
    out += b''.join(i16(((math.trunc(1024 * b[r][col]) + 0x8000) & 0xFFFF) - 0x8000)
                    for col in range(3) for r in range(3))
    blend_word = 0 if match_input else blend * 32768 // 100
    word, code = pq_words(peak, 1.0)
    return out + u8(s) + u16(blend_word) + u16(word) + u8(code)


def point(p):
    return f64(p[0]) + f64(p[1])


def gamut_block(primaries, white, luminance):
    return u16(213) + b''.join(point(p) for p in primaries) + point(white) + f64(luminance)


def colorimetry_stream(version):
    """A stored OutputColorimetry: panel 0x032c/5/5 at 1200 nits with one BT.709 gamut, P3 input,
    BT.709 output, blend 25 %, an HDR10 status with MaxCLL 800 and cached luminances; the luminance
    settings override MaxCLL with 600 at scale 1.5 without the cap (older layouts hold less)."""
    data = u16(149) + u8(5) + u16(0x032c) + u8(5) + u16(1200)
    data += u16(9) + u32(1) + gamut_block(BT709, D65, 900.0)
    data += gamut_block(P3, D65, 1000.0) + gamut_block(BT709, D65, 1000.0)
    data += boolean(False) + u8(25)
    data += u8(2) + f64(0.005) + u16(1000) + u16(800) + u16(400)
    data += point(BT2020[0]) + point(BT2020[1]) + point(BT2020[2]) + point(D65)
    if version <= 447:
        data += u8(2)
    if version > 320:
        data += boolean(True) + u16(600)
    data += f64(1.5) + boolean(False)
    data += u16(37) + boolean(True) + u16(9) + u32(2) + f64(812.5) + f64(955.25)
    return data


records = {
    'identity': record(BT2020, BT2020, False, 0, 1000),
    'blend 0': record(BT2020, BT709, False, 0, 1000),
    'blend 50': record(BT2020, BT709, False, 50, 1000),
    'blend 100': record(BT2020, BT709, False, 100, 1000),
    'match input': record(P3, BT709, True, 0, 1000),
    'output P3 at 100 nits': record(BT2020, P3, False, 0, 100),
}
peaks = [(1, 1.0), (39, 1.0), (40, 1.0), (100, 1.0), (600, 1.0), (1000, 1.0), (1000, 2.0), (4000, 1.0),
         (10000, 1.0), (20000, 1.0), (0, 1.0), (1000, 0.0)]
print(json.dumps({
    'records': {name: data.hex() for name, data in records.items()},
    'pq': [[peak, scale, *pq_words(peak, scale)] for peak, scale in peaks],
    'streams': {str(v): colorimetry_stream(v).hex() for v in (320, 321, 447, 448)},
}))
