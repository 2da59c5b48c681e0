#!/usr/bin/python3
"""A stacking leader of its own, with the standard library only: compact JSON datagrams to the
stack's multicast group 239.255.116.<id>, port 45471, out of the interface with the given address.

It listens on the group first and reports every error packet a member sends, one line each:
  error <serial> <flags> <processor type>
Once a member was heard it leads with the member's processor type (a compatible leader), sending
a data packet of the values every --interval-ms, --count times (0: until the process is ended),
and prints "leading" after the first. Lines on standard input change what it sends next:
  values <compact JSON object>   the values tree of the next data packets
  raw <text>                     one datagram of exactly that text (no data packet)
  quit                           ends the process
Prints "sent <n>" when the count is reached, then goes on reporting error packets until ended.
"""

import argparse
import json
import os
import select
import socket
import struct
import sys
import time

STACKING_PORT = 45471
GROUP_PREFIX = "239.255.116"


def data_packet(processor_type, serial, stacking_id, enabled_groups, values):
    packet = {
        "protocolVersion": 1,
        "packetTypeKey": 0,
        "header": {
            "processorType": processor_type,
            "processorSerial": serial,
            "processorName": "e2e leader",
            "stackingName": "e2e stack",
            "stackingId": stacking_id,
            "softwareVersion": "1.0",
            "enabledGroups": enabled_groups,
        },
        "values": values,
    }
    return json.dumps(packet, separators=(",", ":")).encode("utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--interface", required=True, help="the IPv4 address of the interface to use")
    parser.add_argument("--stacking-id", type=int, required=True, help="the stack's id (0 to 255)")
    parser.add_argument("--serial", default="E2E-LEADER", help="this leader's serial number")
    parser.add_argument("--groups", default="0", help="the enabled stack groups, comma-separated")
    parser.add_argument("--values", default="{}", help="the first values tree (compact JSON)")
    parser.add_argument("--count", type=int, default=0, help="data packets to send; 0 until ended")
    parser.add_argument("--interval-ms", type=float, default=200.0, help="time between data packets")
    arguments = parser.parse_args()

    group = "%s.%d" % (GROUP_PREFIX, arguments.stacking_id)
    interface = socket.inet_aton(arguments.interface)
    receiver = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    receiver.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    receiver.bind(("0.0.0.0", STACKING_PORT))
    receiver.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, socket.inet_aton(group) + interface)
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sender.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, interface)
    sender.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_LOOP, 0)
    sender.bind((arguments.interface, 0))

    groups = [int(g) for g in filter(None, arguments.groups.split(","))]
    values = json.loads(arguments.values)
    processor_type = None
    sent = 0
    next_send = time.monotonic()
    pending = b""
    while True:
        timeout = max(0.0, next_send - time.monotonic()) if processor_type is not None else 0.5
        readable, _, _ = select.select([receiver, sys.stdin], [], [], timeout)
        if receiver in readable:
            datagram = receiver.recv(65536)
            try:
                packet = json.loads(datagram.decode("utf-8"))
            except ValueError:
                packet = None
            if isinstance(packet, dict) and packet.get("packetTypeKey") == 1:
                header = packet.get("header", {})
                if header.get("processorSerial") != arguments.serial:
                    if processor_type is None:
                        processor_type = int(header.get("processorType", 7))
                    print("error %s %d %d" % (header.get("processorSerial"), int(packet.get("errorsKey", 0)),
                                              int(header.get("processorType", 7))), flush=True)
        if sys.stdin in readable:
            chunk = os.read(sys.stdin.fileno(), 65536)
            if not chunk:
                return 0
            pending += chunk
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                command, _, rest = line.decode("utf-8").partition(" ")
                if command == "quit":
                    return 0
                if command == "values":
                    values = json.loads(rest)
                elif command == "raw":
                    sender.sendto(rest.encode("utf-8"), (group, STACKING_PORT))
                    print("raw sent", flush=True)
        if processor_type is None or (arguments.count and sent >= arguments.count):
            continue
        if time.monotonic() >= next_send:
            sender.sendto(data_packet(processor_type, arguments.serial, arguments.stacking_id, groups, values),
                          (group, STACKING_PORT))
            sent += 1
            next_send = time.monotonic() + arguments.interval_ms / 1000.0
            if sent == 1:
                print("leading", flush=True)
            if arguments.count and sent >= arguments.count:
                print("sent %d" % sent, flush=True)


if __name__ == "__main__":
    sys.exit(main())
