#!/usr/bin/env python3
"""Writes the small synthetic images the pipeline tile tests draw with, under the resource names
of the interface's images: flat colours that pixel probes can tell apart, and a colour cube with
a gradient and partly transparent rows for the LUT tile. Standard library only."""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, width, height, pixel):
    rows = b""
    for y in range(height):
        rows += b"\0" + b"".join(struct.pack("BBBB", *pixel(x, y)) for x in range(width))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
    full = os.path.join(HERE, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)


def flat(colour):
    return lambda x, y: colour + (255,)


def cube(x, y):
    # Rows 12 and below are half transparent; the rest opaque.
    alpha = 128 if y >= 12 else 255
    r, g, b = x * 16, y * 16, 128
    # Stored straight; Qt premultiplies on conversion.
    return (r, g, b, alpha)


IMAGES = [
    ("style/tile_square_selected.png", 76, 76, flat((60, 90, 140))),
    ("style/tile_square_unselected.png", 76, 76, flat((40, 40, 40))),
    ("style/tile_rect_selected.png", 106, 76, flat((60, 90, 140))),
    ("style/tile_rect_unselected.png", 106, 76, flat((40, 40, 40))),
    ("style/tile_indicator_on.png", 20, 6, flat((0, 255, 0))),
    ("style/tile_indicator_off.png", 20, 6, flat((80, 80, 80))),
    ("style/tile_indicator_blue.png", 20, 6, flat((0, 0, 255))),
    ("style/stacking_on_13x12.png", 13, 12, flat((255, 200, 0))),
    ("style/stacking_off_13x12.png", 13, 12, flat((100, 100, 100))),
    ("style/led_green.png", 10, 10, flat((0, 255, 0))),
    ("style/led_off.png", 10, 10, flat((60, 60, 60))),
    ("style/led_red.png", 10, 10, flat((255, 0, 0))),
    ("style/led_white.png", 10, 10, flat((255, 255, 255))),
    ("tiles/tile_recess_20.png", 22, 22, flat((10, 10, 10))),
    ("tiles/tile_recess_64.png", 66, 38, flat((10, 10, 10))),
    ("tiles/tile_recess_96.png", 98, 56, flat((10, 10, 10))),
    ("tiles/dvi_connector_grey.png", 30, 20, flat((200, 0, 200))),
    ("tiles/sdi_connector_grey.png", 20, 20, flat((200, 0, 200))),
    ("tiles/hdmi_connector_grey.png", 26, 14, flat((200, 0, 200))),
    ("tiles/freeze.png", 40, 30, flat((0, 200, 200))),
    ("tiles/blackout.png", 40, 30, flat((50, 0, 0))),
    ("tiles/failover_source_ok.png", 12, 12, flat((0, 255, 0))),
    ("tiles/failover_source_missing.png", 12, 12, flat((255, 0, 0))),
    ("tiles/stacking_green_13x14.png", 13, 14, flat((0, 255, 0))),
    ("tiles/stacking_grey_13x14.png", 13, 14, flat((128, 128, 128))),
    ("tiles/stacking_red_13x14.png", 13, 14, flat((255, 0, 0))),
    ("tiles/stacking_white_13x14.png", 13, 14, flat((255, 255, 255))),
    ("test_patterns/test_pattern_scroll_diagonal_22x22.png", 22, 22, flat((255, 0, 255))),
    ("test_patterns/test_pattern_scroll_right_22x22.png", 22, 22, flat((0, 255, 255))),
    ("3d_lut_cube.png", 16, 16, cube),
]

if __name__ == "__main__":
    qrc = ['<RCC>', '    <qresource prefix="/images">']
    for name, width, height, pixel in IMAGES:
        write_png(os.path.join("images", name), width, height, pixel)
        qrc.append("        <file alias=\"%s\">images/%s</file>" % (name, name))
    qrc += ["    </qresource>", "</RCC>", ""]
    with open(os.path.join(HERE, "pipeline_images.qrc"), "w") as f:
        f.write("\n".join(qrc))
