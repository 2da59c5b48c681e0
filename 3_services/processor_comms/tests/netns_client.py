#!/usr/bin/python3
"""A management client for the network namespace tests, from the protocol client
(comms_client.py) and the SLP peer (slp_peer.py), run in the peer's namespace:

  netns_client.py session HOST PORT SECONDS [DATETIMES LOGS]
                                              connects, asks to connect, answers heartbeats for
                                              the time (or, with the counts, until that many date
                                              and time and log messages came, then half a second
                                              more; the time then only bounds a hang), then
                                              prints "datetimes N" and one "log PRIORITY TEXT"
                                              line per log message
  netns_client.py slp HOST                    asks the service agent on HOST:427 for the unit's
                                              service and its attributes: "url URL", "attributes A"
"""

import os
import socket
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import comms_client  # noqa: E402
import slp_peer  # noqa: E402

DATE_TIME, LOG_MESSAGE = 151, 140


class RemoteConnection(comms_client.Connection):
    def __init__(self, host, port):
        self.sock = socket.create_connection((host, port), timeout=5)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.buffer = b""
        self.closed = False


def session(host, port, seconds, counts=None):
    connection = RemoteConnection(host, port)
    connection.send(comms_client.connect_request())
    print("connected", flush=True)
    if counts is None:
        packets = connection.pump(seconds)
    else:
        def counted(packets):
            date_times = sum(1 for packet_type, _ in packets if packet_type == DATE_TIME)
            logs = sum(1 for packet_type, _ in packets if packet_type == LOG_MESSAGE)
            return date_times >= counts[0] and logs >= counts[1]
        packets = connection.pump(seconds, until=counted)
        packets += connection.pump(0.5)
    print("datetimes %d" % sum(1 for packet_type, _ in packets if packet_type == DATE_TIME))
    for packet_type, payload in packets:
        if packet_type == LOG_MESSAGE:
            priority = struct.unpack_from(">I", payload)[0]
            text, _ = comms_client.read_qstring(payload, 4 + 13)  # after the QDateTime
            print("log %d %s" % (priority, text.strip()))
    print("closed %d" % connection.closed, flush=True)
    return 0


def slp(host):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.settimeout(3)
    sock.sendto(slp_peer.service_request(0x4501), (host, 427))
    reply = sock.recv(65535)
    count = struct.unpack_from(">H", reply, 18)[0]
    if count != 1:
        print("urls %d" % count)
        return 1
    url_length = struct.unpack_from(">H", reply, 23)[0]
    url = reply[25:25 + url_length]
    print("url %s" % url.decode())
    sock.sendto(slp_peer.attribute_request(0x4502, url=url), (host, 427))
    reply = sock.recv(65535)
    length = struct.unpack_from(">H", reply, 18)[0]
    print("attributes %s" % reply[20:20 + length].decode())
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "session":
        sys.exit(session(sys.argv[2], int(sys.argv[3]), float(sys.argv[4])))
    if len(sys.argv) == 7 and sys.argv[1] == "session":
        sys.exit(session(sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), (int(sys.argv[5]), int(sys.argv[6]))))
    if len(sys.argv) == 3 and sys.argv[1] == "slp":
        sys.exit(slp(sys.argv[2]))
    print(__doc__)
    sys.exit(2)
