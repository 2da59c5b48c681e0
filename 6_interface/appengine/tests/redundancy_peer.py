#!/usr/bin/python3
"""The far side of the redundancy namespace tests: sends and captures status frames of Ethernet
type 0x8944 on interfaces of its namespace with AF_PACKET sockets. Written from the frame's table,
apart from the unit's code:

  offset size field
  0      1    1
  1      1    0x49 (version 4, message type 9)
  2      2    frame length, 11 bits, big-endian: 76
  4      2    sender's FSN, big-endian
  6      1    flags: bits 0-1 mode (0 off, 1 Primary, 2 Backup), bit 2 request, bit 3 active, bit 4 set
  7      1    0
  8      4    ms since the sender's input lost its lock, big-endian
  12     32   serial number, at most 31 bytes, zero-ended
  44     32   processor name, the same form

Standard input, one command a line; each is answered with "ok" (or "error TEXT"):
  sniff IFACE                     capture what arrives on IFACE (not what leaves it); every
                                  frame is printed as "frame IFACE JSON"
  send IFACE key=value ...        one status frame: fsn, mode, request (0/1), active (0/1),
                                  lost (ms), serial, name; length=N sends only the first N bytes
                                  with N in the length field; count=N every interval=MS
  quit
"""

import json
import socket
import struct
import sys
import threading
import time

ETHERTYPE = 0x8944
FRAME_LENGTH = 76
ETH_P_ALL = 0x0003
PACKET_OUTGOING = 4

output_lock = threading.Lock()


def say(line):
    with output_lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def text_field(text):
    data = text.encode("latin-1")[:31]
    return data + b"\0" * (32 - len(data))


def encode(fsn=0, mode=1, request=0, active=0, lost=0, serial="", name="", length=FRAME_LENGTH):
    flags = (mode & 3) | (4 if request else 0) | (8 if active else 0) | 16
    payload = struct.pack(">BBHHBBI", 1, 0x49, length & 0x7FF, fsn & 0xFFFF, flags, 0, lost)
    payload += text_field(serial) + text_field(name)
    assert len(payload) == FRAME_LENGTH
    return payload[:length]


def decode(payload):
    """Every field, and whether the frame keeps to the table byte for byte."""
    frame = {"length": len(payload)}
    if len(payload) < FRAME_LENGTH:
        frame["valid"] = False
        return frame
    start, version_type, length_field, fsn, flags, reserved, lost = struct.unpack(">BBHHBBI", payload[:12])
    serial_field, name_field = payload[12:44], payload[44:76]

    def text(field):
        end = field.find(b"\0")
        return field[: end if end >= 0 else 32].decode("latin-1")

    def zero_after_text(field):
        end = field.find(b"\0")
        return end >= 0 and all(b == 0 for b in field[end:])

    frame.update(
        fsn=fsn,
        mode=flags & 3,
        request=bool(flags & 4),
        active=bool(flags & 8),
        lost=lost,
        serial=text(serial_field),
        name=text(name_field),
        exact=(start == 1 and version_type == 0x49 and length_field == FRAME_LENGTH and flags & 0x10 != 0
               and flags & 0xE0 == 0 and reserved == 0 and len(payload) == FRAME_LENGTH
               and zero_after_text(serial_field) and zero_after_text(name_field)),
        valid=True,
    )
    return frame


class Peer:
    def __init__(self):
        self.sockets = {}

    def socket_for(self, interface):
        if interface not in self.sockets:
            sock = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETHERTYPE))
            sock.bind((interface, ETHERTYPE))
            self.sockets[interface] = sock
        return self.sockets[interface]

    def sniff(self, interface):
        # Every type, filtered here: a bridge port hands frames to the bridge before the sockets of
        # one type see them, and only the all-types taps come first.
        sock = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
        sock.bind((interface, ETH_P_ALL))

        def run():
            while True:
                data, address = sock.recvfrom(2048)
                if address[2] == PACKET_OUTGOING or data[12:14] != struct.pack(">H", ETHERTYPE):
                    continue
                frame = decode(data[14:])
                frame["t"] = int(time.monotonic() * 1000)
                say("frame %s %s" % (interface, json.dumps(frame, sort_keys=True)))

        threading.Thread(target=run, daemon=True).start()

    def send(self, interface, arguments):
        values = dict(argument.split("=", 1) for argument in arguments)
        count = int(values.pop("count", "1"))
        interval = int(values.pop("interval", "0"))
        fields = {key: (value if key in ("serial", "name") else int(value, 0)) for key, value in values.items()}
        sock = self.socket_for(interface)
        source = sock.getsockname()[4]
        header = b"\xff" * 6 + source + struct.pack(">H", ETHERTYPE)
        for i in range(count):
            if i:
                time.sleep(interval / 1000.0)
            sock.send(header + encode(**fields))


def main():
    peer = Peer()
    say("ready")
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            if words[0] == "sniff":
                peer.sniff(words[1])
            elif words[0] == "send":
                peer.send(words[1], words[2:])
            elif words[0] == "quit":
                say("ok")
                return
            else:
                raise ValueError("unknown command " + words[0])
            say("ok")
        except Exception as error:  # the harness shows the text
            say("error %s" % error)


if __name__ == "__main__":
    main()
