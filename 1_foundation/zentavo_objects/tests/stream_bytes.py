"""The values of the project stream as the stream builder scripts of this folder write them: Qt's
data stream, big-endian, a type block opened by its 16-bit code."""
import struct


def u8(v):
    return struct.pack('>B', v)


def u16(v):
    return struct.pack('>H', v & 0xFFFF)


def i16(v):
    return struct.pack('>h', v)


def u32(v):
    return struct.pack('>I', v & 0xFFFFFFFF)


def i32(v):
    return struct.pack('>i', v)


def u64(v):
    return struct.pack('>Q', v)


def f64(v):
    return struct.pack('>d', v)


def boolean(v):
    return u8(1 if v else 0)
