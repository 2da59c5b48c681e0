#!/usr/bin/python3
"""A management client of the unit's fixture library, written from the packet tables with the
standard library alone, that drives the fixture_library_unit program over loopback: uploads of pack
bundles with 21 and 22 bytes of extra data and with too short ones, two uploads in quick succession,
deletes in modes 0, 1, 2 and 7, a move, a whole order, the defaults, a preference set and cleared,
and exports. Usage: fixture_library_client.py <path of fixture_library_unit>. Exit status 0 when
every scenario passed."""

import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "3_services",
                                "processor_comms", "tests"))
from comms_client import (CONNECT_RESPONSE, FILE_CHUNK, FILE_HEADER, Connection, alert, connect_request,  # noqa: E402
                          file_chunk, file_header, frame, read_qstring)

# Packet types of the fixture library.
DELETE_PACKS, REORDER_PACKS, RESTORE_DEFS, SET_PACK_PREF, OP_PROGRESS, PACK_ORDER = 170, 172, 173, 174, 175, 176
ADD_PACK_REPLY, OP_INFO, EXPORT_PACK = 198, 222, 224
# Operation codes and phases of the progress packet.
ADD, DELETE, REORDER, DEFAULTS, PREFERENCE, ORDER = 1, 2, 3, 4, 5, 6
RUNNING, FAILED, SUCCEEDED = 0, 1, 2
NULL_ID = bytes(16) + b"\xff\xff\xff\xff\xff"


def pack_id_element(raw):
    """Element 151: the 16 UUID bytes, the firmware version big-endian, the issue."""
    return struct.pack(">H", 0x97) + raw


def pack_id_list(ids):
    return struct.pack(">HI", 0x06, len(ids)) + b"".join(pack_id_element(i) for i in ids)


def key_set(keys):
    return struct.pack(">HI", 0x09, len(keys)) + b"".join(struct.pack(">HBHB", 0x95, *key) for key in keys)


def delete_packs(mode, ids):
    return frame(DELETE_PACKS, struct.pack(">I", mode) + pack_id_list(ids))


def reorder(old, new, count):
    return frame(REORDER_PACKS, struct.pack(">III", old, new, count))


def pack_order(ids):
    return frame(PACK_ORDER, pack_id_list(ids))


def set_preference(version, keys):
    return frame(SET_PACK_PREF, pack_id_element(version) + key_set(keys))


def export_pack(raw):
    return frame(EXPORT_PACK, pack_id_element(raw))


def check(condition, message):
    if not condition:
        raise AssertionError(message)


class Unit:
    def __init__(self, program):
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.packs, self.bundles = {}, {}
        while True:
            words = self.process.stdout.readline().decode().split()
            assert words, "the unit ended before its port"
            if words[0] == "pack":
                self.packs[words[1]] = bytes.fromhex(words[2])
            elif words[0] == "bundle":
                self.bundles[words[1]] = words[2]
            elif words[0] == "key":
                self.key = tuple(int(word) for word in words[1:4])
            elif words[0] == "port":
                self.port = int(words[1])
                break
        self.client = Connection(self.port)
        self.client.send(connect_request())
        check(self.client.wait_for(CONNECT_RESPONSE) is not None, "no connect response")

    def stop(self):
        self.client.close()
        self.process.stdin.close()
        try:
            return self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return -1

    def upload(self, name, extra, file_name):
        with open(self.bundles[name], "rb") as bundle:
            content = bundle.read()
        file_type = 14 if file_name.endswith("ldxz") else 5
        data = file_header(file_type, file_name, len(content), extra)
        for index, offset in enumerate(range(0, len(content), 1024)):
            data += file_chunk(index, content[offset:offset + 1024])
        self.client.send(data)

    def final(self, timeout=10.0):
        """The packets of one operation up to its completion or reply: (infos, progress, final)."""
        infos, progress = 0, []
        while True:
            packet = self.client.receive(timeout)
            check(packet is not None, "no answer from the unit")
            packet_type, payload = packet
            if packet_type == OP_INFO:
                infos += 1
            elif packet_type == OP_PROGRESS:
                operation, phase, done, total = struct.unpack(">BBII", payload)
                if phase == RUNNING:
                    progress.append((operation, done, total))
                else:
                    return infos, progress, ("progress", operation, phase)
            elif packet_type == ADD_PACK_REPLY:
                name, offset = read_qstring(payload, 0)
                valid = payload[offset]
                (tag,) = struct.unpack_from(">H", payload, offset + 1)
                check(tag == 0x97, "reply id tag %#x" % tag)
                return infos, progress, ("added", name, valid, payload[offset + 3:offset + 24])

    def reply(self):
        return self.final()[2]

    def status(self):
        self.client.send(alert("status"))
        while True:
            packet = self.client.receive(5.0)
            check(packet is not None, "no status answer")
            if packet[0] == 8:
                title, offset = read_qstring(packet[1], 0)
                if title == "status":
                    text, _ = read_qstring(packet[1], offset)
                    return dict(item.split("=", 1) for item in text.split(";"))

    def expect_order(self, order):
        status = self.status()
        check(status["order"] == order, "order %r, not %r" % (status["order"], order))
        check(status["published"] == order, "published order %r, not %r" % (status["published"], order))
        check(status["running"] == "0", "an operation still runs: %r" % status)
        return status


def uploads(unit):
    p = unit.packs
    # 21 bytes: no flag, so A stays beside its issue B.
    unit.upload("C", p["C"], "c.ldx")
    infos, progress, final = unit.final()
    check(final == ("added", "c.ldx", 1, p["C"]), "reply %r" % (final,))
    check(infos > 0, "no info texts")
    check(all(operation == ADD for operation, _, _ in progress), "progress %r" % progress)
    check(unit.expect_order("C A B")["uploads"] == "0", "the upload's file stayed")
    # 22 bytes with the flag set: A1 replaces the other issue of its release.
    unit.upload("A1", p["A1"] + b"\x01", "a1.ldx")
    check(unit.reply() == ("added", "a1.ldx", 1, p["A1"]), "flagged upload")
    unit.expect_order("A1 C B")
    # Extra data too short for a pack id: refused, nothing installed, the file gone.
    unit.upload("C", p["C"][:20], "short.ldx")
    check(unit.reply() == ("added", None, 0, NULL_ID), "short extra data")
    check(unit.expect_order("A1 C B")["uploads"] == "0", "the refused file stayed")
    # A valid id the bundle does not hold: the install fails and says so.
    unit.upload("C", p["B"], "wrong.ldx")
    check(unit.reply() == ("added", "wrong.ldx", 0, p["B"]), "a failed install")
    check(unit.expect_order("A1 C B")["uploads"] == "0", "the failed file stayed")


def uploads_in_quick_succession(unit):
    p = unit.packs
    unit.upload("C", p["C"], "c.ldx")
    unit.upload("A1", p["A1"], "a1.ldx")
    replies = [unit.reply(), unit.reply()]
    check(replies == [("added", "c.ldx", 1, p["C"]), ("added", "a1.ldx", 1, p["A1"])], "replies %r" % replies)
    check(unit.expect_order("A1 C A B")["uploads"] == "0", "files stayed")


def deletes(unit):
    p = unit.packs
    for name in ("C", "A1"):
        unit.upload(name, p[name], name + ".ldx")
        check(unit.reply()[2] == 1, "upload of " + name)
    unit.expect_order("A1 C A B")
    cases = [
        (7, [p["A"]], FAILED, "A1 C A B"),  # an unknown mode changes nothing
        (0, [], FAILED, "A1 C A B"),  # mode 0 without an id
        (0, [p["C"], p["A"]], SUCCEEDED, "A1 A B"),  # the first of the list only
        (1, [p["A1"], p["B"]], SUCCEEDED, "A"),
        (2, [], SUCCEEDED, ""),  # every pack, the list unused
    ]
    for mode, ids, phase, order in cases:
        unit.client.send(delete_packs(mode, ids))
        check(unit.reply() == ("progress", DELETE, phase), "delete mode %d" % mode)
        unit.expect_order(order)
    # Two in a row: one answer each, the second after the first.
    unit.client.send(delete_packs(0, [p["A"]]) + delete_packs(0, [p["A"]]))
    check([unit.reply(), unit.reply()] == [("progress", DELETE, FAILED)] * 2, "two deletes of nothing")


def order_and_preferences(unit):
    p = unit.packs
    unit.client.send(reorder(0, 1, 1))
    check(unit.reply() == ("progress", REORDER, SUCCEEDED), "move")
    unit.expect_order("B A")
    unit.client.send(reorder(5, 0, 1))
    check(unit.reply() == ("progress", REORDER, FAILED), "move outside")
    unit.client.send(pack_order([p["A"], p["B"]]))
    check(unit.reply() == ("progress", ORDER, SUCCEEDED), "order")
    unit.expect_order("A B")
    unit.client.send(pack_order([p["A"]]))
    check(unit.reply() == ("progress", ORDER, FAILED), "an order that is not a permutation")
    unit.client.send(set_preference(p["B"], [unit.key]))
    check(unit.reply() == ("progress", PREFERENCE, SUCCEEDED), "preference set")
    check(unit.expect_order("A B")["preferences"] == "1", "the preference was not published")
    unit.client.send(set_preference(NULL_ID, [unit.key]))
    check(unit.reply() == ("progress", PREFERENCE, SUCCEEDED), "preference cleared")
    check(unit.expect_order("A B")["preferences"] == "0", "the preference stayed")
    unit.client.send(frame(RESTORE_DEFS))
    check(unit.reply() == ("progress", DEFAULTS, SUCCEEDED), "defaults")
    unit.expect_order("")


def exports(unit):
    p = unit.packs
    unit.client.send(export_pack(p["A"]))
    packet = unit.client.receive(10.0)
    check(packet is not None and packet[0] == FILE_HEADER, "no file header: %r" % (packet,))
    payload = packet[1]
    file_type = payload[0]
    name, offset = read_qstring(payload, 1)
    (size, extra_length) = struct.unpack_from(">II", payload, offset)
    extra = payload[offset + 8:offset + 8 + extra_length]
    check(file_type == 5 and name.endswith(".ldx"), "header %d %r" % (file_type, name))
    check(extra == p["A"], "extra data %r" % extra)
    received = b""
    while len(received) < size:
        chunk = unit.client.receive(10.0)
        check(chunk is not None and chunk[0] == FILE_CHUNK, "a chunk is missing")
        (_, length) = struct.unpack_from(">HH", chunk[1], 0)
        received += chunk[1][4:4 + length]
    check(received[:4] == b"\x2a\x00\x00\x08" and received[6:27] == p["A"], "not A's bundle")
    # An unknown pack: failure, with no operation running.
    unit.client.send(export_pack(p["C"]))
    check(unit.reply() == ("progress", 0, FAILED), "export of an unknown pack")


SCENARIOS = [uploads, uploads_in_quick_succession, deletes, order_and_preferences, exports]


def main():
    program = sys.argv[1]
    failures = 0
    for scenario in SCENARIOS:
        unit = Unit(program)
        try:
            scenario(unit)
            print("PASS", scenario.__name__)
        except AssertionError as error:
            failures += 1
            print("FAIL", scenario.__name__, error)
        finally:
            code = unit.stop()
            if code != 0:
                failures += 1
                print("FAIL", scenario.__name__, "unit exit status", code)
        sys.stdout.flush()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
