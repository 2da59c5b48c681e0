#!/usr/bin/python3
"""A lighting desk's streaming ACN (ANSI E1.31) output: data packets of one universe to its
multicast group 239.255.<hi>.<lo>, port 5568, out of the interface with the given address, built
from the standard's packet layout with the standard library only.

  sacn_send.py --interface 10.77.0.2 --universe 1 --channels 1=255,2=12 --count 50
  sacn_send.py --interface 10.77.0.2 --universe 1 --channels 1=255 --form preview

--form chooses the packet: "valid", or one a receiver must drop: "preview" (the preview-data
option set), "start-code" (a non-zero START code), "root-length" (a root layer length that
disagrees with the datagram), "oversized" (600 property values claimed) or "cut" (the datagram
ends 400 bytes into the slots: a sender that stopped within the packet). --count 0 sends until
the process is ended. Prints "started" after the first packet and "sent <n>" once every packet
went out.
"""

import argparse
import socket
import struct
import sys
import uuid

from dmx_desk import parse_channels, send_frames, slot_values

SACN_PORT = 5568
ACN_PACKET_IDENTIFIER = b"ASC-E1.17\x00\x00\x00"
VECTOR_ROOT_E131_DATA = 0x00000004
VECTOR_E131_DATA_PACKET = 0x00000002
VECTOR_DMP_SET_PROPERTY = 0x02
PREVIEW_DATA = 0x80


def flags_and_length(length):
    return struct.pack(">H", 0x7000 | length)


def data_packet(cid, source_name, universe, sequence, slots, options=0, start_code=0, claimed_values=None,
                root_length_error=0):
    """One E1.31 data packet: root layer, framing layer, DMP layer, all fields big-endian."""
    values = claimed_values if claimed_values is not None else len(slots) + 1
    dmp = (bytes([VECTOR_DMP_SET_PROPERTY, 0xA1]) + struct.pack(">HHH", 0, 1, values) + bytes([start_code]) +
           slots)
    dmp = flags_and_length(len(dmp) + 2) + dmp
    framing = (struct.pack(">I", VECTOR_E131_DATA_PACKET) + source_name.encode("utf-8")[:63].ljust(64, b"\x00") +
               bytes([100]) + struct.pack(">H", 0) + bytes([sequence, options]) + struct.pack(">H", universe))
    framing = flags_and_length(len(framing) + 2 + len(dmp)) + framing + dmp
    root = struct.pack(">I", VECTOR_ROOT_E131_DATA) + cid
    root = flags_and_length(len(root) + 2 + len(framing) + root_length_error) + root + framing
    return struct.pack(">HH", 0x0010, 0x0000) + ACN_PACKET_IDENTIFIER + root


def packet(form, cid, universe, sequence, channels, slot_count):
    slots = slot_values(channels, slot_count)
    name = "e2e desk"
    if form == "valid":
        return data_packet(cid, name, universe, sequence, slots)
    if form == "preview":
        return data_packet(cid, name, universe, sequence, slots, options=PREVIEW_DATA)
    if form == "start-code":
        return data_packet(cid, name, universe, sequence, slots, start_code=0xDD)
    if form == "root-length":
        return data_packet(cid, name, universe, sequence, slots, root_length_error=8)
    if form == "oversized":
        return data_packet(cid, name, universe, sequence, bytes(599), claimed_values=600)
    if form == "cut":
        return data_packet(cid, name, universe, sequence, slots)[:126 + 400]
    raise ValueError(form)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--interface", required=True, help="the IPv4 address of the interface to send from")
    parser.add_argument("--universe", type=int, default=1, help="the universe (1 to 63999)")
    parser.add_argument("--channels", default="", help="slot=value pairs, the rest 0")
    parser.add_argument("--slots", type=int, default=512, help="slots of a valid packet (1 to 512)")
    parser.add_argument("--count", type=int, default=1, help="packets to send; 0 sends until ended")
    parser.add_argument("--interval-ms", type=float, default=40.0, help="time between packets")
    parser.add_argument("--form", default="valid",
                        choices=["valid", "preview", "start-code", "root-length", "oversized", "cut"])
    arguments = parser.parse_args()

    channels = parse_channels(arguments.channels)
    group = "239.255.%d.%d" % (arguments.universe >> 8, arguments.universe & 0xFF)
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sender.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(arguments.interface))
    sender.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 20)
    sender.bind((arguments.interface, 0))
    cid = uuid.uuid4().bytes

    def send_one(index):
        # A fresh source starts at 0; the number wraps after 255.
        sender.sendto(packet(arguments.form, cid, arguments.universe, index % 256, channels, arguments.slots),
                      (group, SACN_PORT))

    send_frames(send_one, arguments.count, arguments.interval_ms)
    return 0


if __name__ == "__main__":
    sys.exit(main())
