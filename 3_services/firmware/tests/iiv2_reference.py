#!/usr/bin/env python3
"""An independent writer and reader of the IIV2 firmware image container, for golden images.

Written from the format's description alone and sharing nothing with the C++ code: the
CRC-32 is zlib's, the CRC-64 a bitwise loop.

    iiv2_reference.py write FOLDER   writes one golden image per case, FOLDER/<case>.iiv2
    iiv2_reference.py describe FILE  checks an image and prints what it holds as JSON; the
                                     "errors" list names every check that failed
"""

import json
import struct
import sys
import zlib

MAGIC1 = 0x32564949
MAGIC2 = 0x88A709EC
CRC32B = 0
CRC64 = 16
DIGEST_SIZE = {CRC32B: 4, CRC64: 8}
HEADER_SIZE = 256
HEAD_SIZE = 16
ENTRY_SIZE = 176

CRC64_REFLECTED_POLY = int(format(0x42F0E1EBA9EA3693, "064b")[::-1], 2)


def crc32(data):
    return zlib.crc32(bytes(data)) & 0xFFFFFFFF


def crc64(data):
    # Input reflected, output not reflected, initial value 0, no final XOR.
    register = 0
    for byte in data:
        register ^= byte
        for _ in range(8):
            register = (register >> 1) ^ CRC64_REFLECTED_POLY if register & 1 else register >> 1
    return int(format(register, "064b")[::-1], 2)


def digest(kind, data):
    if kind == CRC32B:
        return struct.pack("<I", crc32(data))
    if kind == CRC64:
        return struct.pack("<Q", crc64(data))
    raise ValueError("no calculator for type %d" % kind)


def align4(n):
    return (n + 3) & ~3


def pattern(seed, length):
    """The section bytes of the cases; the C++ tests make the same bytes."""
    return bytes((seed + i * 7 + (i >> 3)) & 0xFF for i in range(length))


def placement_bytes(image_location, destination_location, destination_offset, image_offset, length):
    return struct.pack("<BBHIII", image_location, destination_location, destination_offset >> 32,
                       destination_offset & 0xFFFFFFFF, image_offset, length)


UNPLACED = placement_bytes(255, 255, 0, 0, 0)


def entries_bytes(entries):
    """entries: list of (type, placement bytes, dataCrc)."""
    out = bytearray(struct.pack("<B7x", len(entries)))
    for kind, placement, data_crc in entries:
        out += struct.pack("<B3x", kind) + placement + struct.pack("<I4x", data_crc)
    for _ in range(4 - len(entries)):
        out += struct.pack("<B3x", 255) + UNPLACED + bytes(8)
    return bytes(out)


class Section:
    def __init__(self, kind, index, sub_index, name, data, methods, encryption=(0, 255), attributes=0, flags=0,
                 destination_location=0, destination_offset=0):
        self.kind, self.index, self.sub_index = kind, index, sub_index
        self.name, self.data, self.methods = name, data, methods
        self.encryption, self.attributes, self.flags = encryption, attributes, flags
        self.destination_location, self.destination_offset = destination_location, destination_offset

    def key(self):
        return self.kind << 24 | self.index << 8 | self.sub_index


class Image:
    """Lays out and writes an image by the format's rules."""

    def __init__(self):
        self.data = bytearray()

    def write(self, offset, chunk):
        if not chunk:
            return
        if len(self.data) < offset + len(chunk):
            self.data.extend(bytes(offset + len(chunk) - len(self.data)))
        self.data[offset:offset + len(chunk)] = chunk


def build(product, sw_version, sections, section_list_methods, fields=None):
    sections = sorted(sections, key=Section.key)
    list_length = HEAD_SIZE + ENTRY_SIZE * len(sections)
    cursors = {"image": HEADER_SIZE + list_length, "destination": HEADER_SIZE + list_length}

    def place_digests(methods):
        placed = []
        for kind in methods:
            size = DIGEST_SIZE[kind]
            placed.append((kind, cursors["image"], cursors["destination"], size))
            cursors["image"] += align4(size)
            cursors["destination"] += align4(size)
        return placed

    list_digests = place_digests(section_list_methods)
    for section in sections:
        length = len(section.data)
        destination = section.destination_offset
        if section.destination_location == 0:
            if destination == 0:
                destination = cursors["destination"]
            elif destination < cursors["destination"]:
                raise ValueError("section %s overlaps earlier data" % section.name)
        section.image_offset = cursors["image"]
        section.destination = destination
        cursors["image"] += align4(length)
        if section.destination_location == 0:
            cursors["destination"] = destination + align4(length)
        section.digests = place_digests(section.methods)

    image = Image()

    def write_digests(placed, data):
        entries = []
        for kind, image_offset, destination_offset, size in placed:
            value = digest(kind, data)
            image.write(image_offset, value)
            entries.append((kind, placement_bytes(0, 0, destination_offset, image_offset, size), crc32(value)))
        return entries_bytes(entries)

    section_list = bytearray(struct.pack("<B15x", len(sections)))
    for section in sections:
        image.write(section.image_offset, section.data)
        verification = write_digests(section.digests, section.data)
        name = section.name.encode()[:16]
        section_list += struct.pack("<BHB", section.kind, section.index, section.sub_index)
        section_list += placement_bytes(0, section.destination_location, section.destination, section.image_offset,
                                        len(section.data))
        section_list += struct.pack("<BxBx", *section.encryption)
        section_list += struct.pack("<IB2x", section.attributes, section.flags)
        section_list += name + bytes(17 - len(name)) + bytes(8)
        section_list += verification
    image.write(HEADER_SIZE, section_list)
    list_verification = write_digests(list_digests, section_list)

    header = bytearray(struct.pack("<IIII", MAGIC1, MAGIC2, 1, 0))
    header += struct.pack("<I", product) + struct.pack(">I", sw_version) + bytes(8)
    if fields is None:
        header += bytes(32)
    else:
        header += struct.pack("<I", 1) + bytes(fields)
    header += bytes(32)
    header += placement_bytes(0, 0, HEADER_SIZE, HEADER_SIZE, list_length)
    header += struct.pack("<BxBx4x", 0, 255)
    header += list_verification
    header += struct.pack("<I", crc32(header)) + b"\xff" * 12
    image.write(0, header)
    return bytes(image.data)


def golden_cases():
    """The golden images by name; the C++ tests build the same ones."""
    both = [CRC64, CRC32B]
    return {
        "no_sections": build(0, 0x01020304, [], both),
        "one_section": build(0, 0x00010000, [Section(1, 0, 0, "boot", pattern(1, 100), [CRC32B])], [CRC32B]),
        "several_sections": build(0, 0x02000140, [
            Section(3, 7, 1, "fpga", pattern(3, 1030), both, encryption=(17, 3), attributes=0xCAFEF00D),
            Section(1, 0, 0, "boot", pattern(1, 5), both),
            Section(2, 0x1234, 0, "application", pattern(2, 2048), [CRC32B, CRC64], flags=0x80),
            Section(200, 0, 0, "empty", b"", both),
        ], both),
        "locked_section": build(0, 0x03000000, [
            Section(1, 0, 0, "loader", pattern(4, 10), both),
            Section(2, 0, 0, "locked", pattern(5, 64), both, flags=1, destination_offset=0x2000),
            Section(3, 0, 0, "after", pattern(6, 7), [CRC32B]),
        ], [CRC32B]),
        "destination_2": build(0, 0x01000000, [
            Section(1, 0, 0, "main", pattern(7, 33), [CRC64]),
            Section(1, 1, 0, "external", pattern(8, 17), both, destination_location=2,
                    destination_offset=0x123456789A),
            Section(1, 2, 0, "next", pattern(9, 3), [CRC64]),
        ], both),
        "product_fields": build(0, 0x01020300, [Section(4, 0, 0, "config", pattern(10, 12), [CRC32B])], both,
                                fields=bytes(range(0xA0, 0xA0 + 28))),
        "long_names": build(0, 0x01000000, [
            Section(1, 0, 0, "sixteen-chars-ok", pattern(11, 8), [CRC32B]),
            Section(1, 0, 1, "twenty-characters-xy", pattern(12, 8), [CRC32B]),
        ], []),
    }


def describe(image):
    errors = []

    def check(condition, text):
        if not condition:
            errors.append(text)
        return condition

    def placement(raw):
        image_location, destination_location, high, low, image_offset, length = struct.unpack("<BBHIII", raw)
        return [image_location, destination_location, high << 32 | low, image_offset, length]

    def verification(raw, guarded, what):
        count = raw[0]
        if not check(count <= 4, "%s: verification count %d" % (what, count)):
            return []
        out = []
        for slot in range(count):
            entry = raw[8 + 28 * slot:8 + 28 * (slot + 1)]
            kind = entry[0]
            where = placement(entry[4:20])
            data_crc, = struct.unpack("<I", entry[20:24])
            stored = image[where[3]:where[3] + where[4]]
            check(len(stored) == where[4], "%s: digest %d beyond the image" % (what, slot))
            check(crc32(stored) == data_crc, "%s: dataCrc of digest %d" % (what, slot))
            if kind in DIGEST_SIZE:
                check(stored == digest(kind, guarded), "%s: digest %d (type %d)" % (what, slot, kind))
            out.append({"type": kind, "placement": where, "digest": stored.hex()})
        return out

    if not check(len(image) >= HEADER_SIZE, "shorter than a header"):
        return {"errors": errors}
    magic1, magic2, version = struct.unpack("<III", image[0:12])
    check(magic1 == MAGIC1 and magic2 == MAGIC2, "magics")
    check(struct.unpack("<I", image[240:244])[0] == crc32(image[0:240]), "header CRC")
    check(version != 0, "version 0")
    product, = struct.unpack("<I", image[16:20])
    sw_version, = struct.unpack(">I", image[20:24])
    fields_present, = struct.unpack("<I", image[32:36])
    list_placement = placement(image[96:112])
    list_bytes = image[list_placement[3]:list_placement[3] + list_placement[4]]
    result = {
        "version": version,
        "product": product,
        "swVersion": sw_version,
        "fieldsPresent": fields_present,
        "fields": image[36:64].hex(),
        "sectionList": {
            "placement": list_placement,
            "encryption": [image[112], image[114]],
            "verification": verification(image[120:240], list_bytes, "section list"),
        },
        "sections": [],
    }
    if not check(len(list_bytes) == list_placement[4] and len(list_bytes) >= HEAD_SIZE, "section list"):
        result["errors"] = errors
        return result
    count = list_bytes[0]
    check(len(list_bytes) == HEAD_SIZE + ENTRY_SIZE * count, "section list length")
    keys = []
    for n in range(count):
        entry = list_bytes[HEAD_SIZE + ENTRY_SIZE * n:HEAD_SIZE + ENTRY_SIZE * (n + 1)]
        if len(entry) < ENTRY_SIZE:
            break
        kind, index, sub_index = struct.unpack("<BHB", entry[0:4])
        keys.append(kind << 24 | index << 8 | sub_index)
        where = placement(entry[4:20])
        data = image[where[3]:where[3] + where[4]]
        check(len(data) == where[4], "section %d beyond the image" % n)
        check(entry[47] == 0, "section %d name not terminated" % n)
        name = entry[31:47].split(b"\0")[0].decode("latin-1")
        result["sections"].append({
            "id": [kind, index, sub_index],
            "name": name,
            "placement": where,
            "encryption": [entry[20], entry[22]],
            "attributes": struct.unpack("<I", entry[24:28])[0],
            "flags": entry[28],
            "verification": verification(entry[56:176], data, "section %d" % n),
            "crc32": "%08x" % crc32(data),
        })
    check(keys == sorted(set(keys)), "section keys not unique and ascending")
    result["errors"] = errors
    return result


def main(argv):
    if len(argv) == 3 and argv[1] == "write":
        for name, image in golden_cases().items():
            with open("%s/%s.iiv2" % (argv[2], name), "wb") as out:
                out.write(image)
        return 0
    if len(argv) == 3 and argv[1] == "describe":
        with open(argv[2], "rb") as source:
            description = describe(source.read())
        print(json.dumps(description, indent=1, sort_keys=True))
        return 2 if description["errors"] else 0
    sys.stderr.write(__doc__)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
