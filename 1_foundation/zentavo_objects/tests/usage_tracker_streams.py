#!/usr/bin/env python3
"""Project streams of the usage trackers, built byte by byte.

Written apart from the C++ stream code, from the layout rules of the project stream: the values of
Qt's data stream, big-endian, type blocks as their 16-bit code. Prints a JSON object of case name
to stream bytes in hex; UsageTrackersTest builds the same objects field by field.
"""
import json

from stream_bytes import f64, i32, u8, u16, u32, u64

MAP, SET, BITVECTOR, ARRAY = 8, 9, 24, 34
KEY, TEMPLATE_USAGE, GROUP_SLOT = 149, 171, 215


def key(product, family, manufacturer):
    return u16(KEY) + u8(family) + u16(manufacturer) + u8(product)


def bits(size, set_bits):
    packed = bytearray((size + 7) // 8)
    for bit in set_bits:
        packed[bit // 8] |= 1 << (bit % 8)
    return u16(BITVECTOR) + u32(size) + bytes(packed)


def default_group_tracker():
    slots = b''.join(u16(GROUP_SLOT) + u32(-1) + u16(0) for _ in range(64))
    return u16(MAP) + u32(0) + u16(ARRAY) + u32(64) + slots


def fixture_tracker_with_two_keys():
    # Root node 0x0100/2/1 at template 1, panel 0x032c/5/5 at template 0 with 2.5 mm pitches;
    # the map orders the keys by manufacturer first.
    usage = (u16(MAP) + u32(2) +
             key(1, 2, 0x0100) + u16(TEMPLATE_USAGE) + u32(1) + u32(1) + f64(0.0) + f64(0.0) +
             key(5, 5, 0x032c) + u16(TEMPLATE_USAGE) + u32(0) + u32(3) + f64(2.5) + f64(2.5))
    indices = u16(MAP) + u32(2) + key(1, 2, 0x0100) + i32(1) + key(5, 5, 0x032c) + i32(0)
    nodes = u16(MAP) + u32(2) + u64(0x0011223344550000) + u32(7) + u64(0x0011223344550003) + u32(9)
    pitches = u16(SET) + u32(1) + f64(2.5)
    return u16(3) + u16(1) + usage + indices + bits(128, [1]) + nodes + pitches


def group_tracker_with_content():
    # Groups 1 and 2 placed by preset 3, group 2 also by preset 8; group 5 in slot 0 twice.
    placed = (u16(MAP) + u32(2) +
              u32(1) + u16(SET) + u32(1) + u32(3) +
              u32(2) + u16(SET) + u32(2) + u32(3) + u32(8))
    slots = u16(GROUP_SLOT) + u32(5) + u16(2)
    slots += b''.join(u16(GROUP_SLOT) + u32(-1) + u16(0) for _ in range(63))
    return placed + u16(ARRAY) + u32(64) + slots


def video_input_tracker():
    # State 0 is HDMI 1 (kind 6, index 0), state 4 SDI 2 (kind 2, index 1); by ascending id.
    return u32(2) + u32(0) + u32(6) + u8(0) + u32(4) + u32(2) + u8(1)


print(json.dumps({
    'default group tracker': default_group_tracker().hex(),
    'fixture tracker with two keys': fixture_tracker_with_two_keys().hex(),
    'group tracker with content': group_tracker_with_content().hex(),
    'video input tracker': video_input_tracker().hex(),
}))
