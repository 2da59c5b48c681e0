#!/usr/bin/python3
"""A lighting desk's Art-Net output: ArtDmx frames (Art-Net 4, protocol version 14) to one node,
built from the protocol's packet layout with the standard library only.

  artnet_send.py --target 10.77.0.1 --universe 0 --channels 1=255,2=12 --count 50
  artnet_send.py --target 10.77.0.1 --universe 0 --channels 1=255 --form oversized
  artnet_send.py --target 10.77.0.1 --universe 0 --channels 1=255 --others 199 --count 1

--form chooses the frame: "valid", or one a node must drop: "short" (10 bytes), "wrong-id" (an
identifier other than "Art-Net"), "oversized" (Length 600, with 600 bytes of data) or "cut" (Length
512 with only the first 100 data bytes in the datagram: a sender that stopped within the frame).
--others n sends, before each frame, a frame of each of the n universes after --universe (slots
at 0), as a desk that drives many universes and the node's last. --count 0 sends until the
process is ended. Prints "started" after the first frame and "sent <n>" once every frame went out.
"""

import argparse
import socket
import struct
import sys

from dmx_desk import parse_channels, send_frames, slot_values

ARTNET_PORT = 6454
OP_DMX = 0x5000
PROTOCOL_VERSION = 14


def art_dmx(sequence, port_address, data, length_field, identifier=b"Art-Net\x00"):
    # ID, OpCode (little-endian), ProtVer (big-endian), Sequence, Physical, SubUni and Net
    # (the 15-bit Port-Address, little-endian), Length (big-endian), then the data.
    return (identifier + struct.pack("<H", OP_DMX) + struct.pack(">H", PROTOCOL_VERSION) +
            bytes([sequence, 0]) + struct.pack("<H", port_address) + struct.pack(">H", length_field) + data)


def frame(form, sequence, port_address, channels, length):
    if form == "valid":
        data = slot_values(channels, length)
        return art_dmx(sequence, port_address, data, len(data))
    if form == "short":
        return art_dmx(sequence, port_address, b"", 0)[:10]
    if form == "wrong-id":
        data = slot_values(channels, length)
        return art_dmx(sequence, port_address, data, len(data), identifier=b"Art-Nyt\x00")
    if form == "oversized":
        return art_dmx(sequence, port_address, slot_values(channels, 600), 600)
    if form == "cut":
        return art_dmx(sequence, port_address, slot_values(channels, 512)[:100], 512)
    raise ValueError(form)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--target", required=True, help="the node's IPv4 address")
    parser.add_argument("--universe", type=int, default=0, help="the Port-Address (0 to 32767)")
    parser.add_argument("--channels", default="", help="slot=value pairs, the rest 0")
    parser.add_argument("--length", type=int, default=512, help="data bytes of a valid frame (2 to 512, even)")
    parser.add_argument("--count", type=int, default=1, help="frames to send; 0 sends until ended")
    parser.add_argument("--interval-ms", type=float, default=40.0, help="time between frames")
    parser.add_argument("--form", default="valid", choices=["valid", "short", "wrong-id", "oversized", "cut"])
    parser.add_argument("--others", type=int, default=0, help="universes sent before the node's in each round")
    arguments = parser.parse_args()

    channels = parse_channels(arguments.channels)
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)

    def send_one(index):
        # The sequence runs 1 to 255 and round again; 0 would switch the receiver's ordering off.
        sequence = index % 255 + 1
        for other in range(1, arguments.others + 1):
            sender.sendto(art_dmx(sequence, (arguments.universe + other) & 0x7FFF, bytes(arguments.length),
                                  arguments.length), (arguments.target, ARTNET_PORT))
        sender.sendto(frame(arguments.form, sequence, arguments.universe, channels, arguments.length),
                      (arguments.target, ARTNET_PORT))

    send_frames(send_one, arguments.count, arguments.interval_ms)
    return 0


if __name__ == "__main__":
    sys.exit(main())
