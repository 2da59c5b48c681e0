#!/usr/bin/python3
"""An SLP peer written from RFC 2608 with Python's standard library only, sharing no code with
the unit.

  slp_peer.py check-agent <port>   acts as user agent against the unit's service agent on
                                   127.0.0.1:<port> (unicast, and multicast to 239.255.255.253
                                   on loopback) and checks every reply byte for byte; exit 0
                                   when all checks pass
  slp_peer.py agent                acts as service agent on loopback: prints "port <n>", answers
                                   until standard input closes, then prints what it saw
"""

import select
import socket
import struct
import sys

GROUP = "239.255.255.253"
LOOPBACK = "127.0.0.1"
SERVICE_TYPE = b"service:processor.corvane"
URL = b"service:processor.corvane://127.0.0.1"
SRV_RQST, SRV_RPLY, ATTR_RQST, ATTR_RPLY = 1, 2, 6, 7
FLAG_MCAST = 0x2000

# The nine attributes of the unit in key order, with a project name that tries to inject an item.
ATTRIBUTES = [
    ("gateway", "3232235521"),
    ("heartbeat.tcpport", "37565"),
    ("platform", "3"),
    ("project", "x),(tcpport=1"),
    ("serial", "S1234567"),
    ("subnet", "4294967040"),
    ("tcpport", "37564"),
    ("username", "Stage left"),
    ("version", "1.2.3"),
]
RESERVED = set("(),\\!<=>~")


def escape(value):
    """Section 5: reserved characters and controls become a backslash and two hex digits."""
    return "".join("\\%02X" % ord(c) if c in RESERVED or ord(c) < 0x20 or ord(c) == 0x7F else c for c in value)


ATTRIBUTE_LIST = ",".join("(%s=%s)" % (key, escape(value)) for key, value in ATTRIBUTES).encode()


def string(data):
    return struct.pack(">H", len(data)) + data


def message(function, xid, body, flags=0, language=b"en", version=2, length=None):
    """Section 8.1: the header, then the body; the 24-bit length counts the whole message."""
    total = 14 + len(language) + len(body)
    if length is None:
        length = total
    header = struct.pack(">BB", version, function) + length.to_bytes(3, "big") + struct.pack(">H", flags)
    header += (0).to_bytes(3, "big") + struct.pack(">H", xid) + string(language)
    return header + body


def service_request(xid, service_type=SERVICE_TYPE, scopes=b"DEFAULT", responders=b"", predicate=b"", **header):
    body = string(responders) + string(service_type) + string(scopes) + string(predicate) + string(b"")
    return message(SRV_RQST, xid, body, **header)


def attribute_request(xid, url=URL, scopes=b"DEFAULT", responders=b"", tags=b"", **header):
    body = string(responders) + string(url) + string(scopes) + string(tags) + string(b"")
    return message(ATTR_RQST, xid, body, **header)


def service_reply(xid, urls, error=0, language=b"en"):
    """Section 8.2 with URL entries of section 4.3, no authentication blocks."""
    body = struct.pack(">HH", error, len(urls))
    for url, lifetime in urls:
        body += struct.pack(">BH", 0, lifetime) + string(url) + b"\x00"
    return message(SRV_RPLY, xid, body, language=language)


def attribute_reply(xid, attributes, error=0, language=b"en"):
    """Section 10.4, no authentication blocks."""
    return message(ATTR_RPLY, xid, struct.pack(">H", error) + string(attributes) + b"\x00", language=language)


def first_difference(a, b):
    for i in range(min(len(a), len(b))):
        if a[i] != b[i]:
            return i
    return min(len(a), len(b))


class UserAgent:
    def __init__(self, port):
        self.port = port
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind((LOOPBACK, 0))
        self.sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(LOOPBACK))
        self.sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_LOOP, 1)
        self.failures = 0

    def ask(self, request, multicast=False, wait=1.0):
        self.sock.sendto(request, (GROUP if multicast else LOOPBACK, self.port))
        ready, _, _ = select.select([self.sock], [], [], wait)
        if not ready:
            return None
        return self.sock.recv(65535)

    def expect(self, name, request, expected, multicast=False):
        reply = self.ask(request, multicast, wait=0.4 if expected is None else 2.0)
        if reply == expected:
            print("ok   %s" % name)
            return
        self.failures += 1
        if expected is None:
            print("FAIL %s: expected silence, got %s" % (name, reply.hex()))
        elif reply is None:
            print("FAIL %s: no reply" % name)
        else:
            offset = first_difference(reply, expected)
            print("FAIL %s: differs at byte %d\n  got      %s\n  expected %s" % (name, offset, reply.hex(), expected.hex()))


def check_agent(port):
    ua = UserAgent(port)
    permanent = [(URL, 0xFFFF)]
    ua.expect("unicast service request", service_request(0x1234), service_reply(0x1234, permanent))
    ua.expect("type without regard to case, empty scope, language echoed",
              service_request(0x0102, service_type=b"SERVICE:Processor.CORVANE", scopes=b"", language=b"de"),
              service_reply(0x0102, permanent, language=b"de"))
    ua.expect("multicast service request", service_request(7, flags=FLAG_MCAST), service_reply(7, permanent),
              multicast=True)
    ua.expect("multicast with another previous responder",
              service_request(8, responders=b"10.0.0.9", flags=FLAG_MCAST), service_reply(8, permanent),
              multicast=True)
    ua.expect("multicast with the unit among the previous responders",
              service_request(9, responders=b"10.0.0.9,127.0.0.1", flags=FLAG_MCAST), None, multicast=True)
    ua.expect("attributes by URL", attribute_request(10), attribute_reply(10, ATTRIBUTE_LIST))
    ua.expect("attributes by service type", attribute_request(11, url=SERVICE_TYPE), attribute_reply(11, ATTRIBUTE_LIST))
    ua.expect("attributes by multicast", attribute_request(12, flags=FLAG_MCAST), attribute_reply(12, ATTRIBUTE_LIST),
              multicast=True)
    ua.expect("attributes of an unknown URL", attribute_request(13, url=b"service:processor.corvane://10.1.1.1"),
              attribute_reply(13, b""))
    ua.expect("wrong scope, unicast", service_request(14, scopes=b"STAGE"), service_reply(14, [], error=4))
    ua.expect("wrong scope, multicast", service_request(15, scopes=b"STAGE", flags=FLAG_MCAST), None, multicast=True)
    ua.expect("wrong type, unicast", service_request(16, service_type=b"service:printer"), service_reply(16, []))
    ua.expect("wrong type, multicast", service_request(17, service_type=b"service:printer", flags=FLAG_MCAST), None,
              multicast=True)
    # Section 8.1: the predicate is an LDAPv3 filter over the service's attributes.
    ua.expect("a predicate on the item the project name tries to inject", service_request(18, predicate=b"(tcpport=1)"),
              service_reply(18, []))
    ua.expect("a predicate the service satisfies",
              service_request(25, predicate=b"(&(tcpport>=37564)(username=stage*)(!(missing=*)))"),
              service_reply(25, permanent))
    ua.expect("a predicate it does not satisfy", service_request(26, predicate=b"(|(platform=4)(!(serial=*)))"),
              service_reply(26, []))
    ua.expect("an unmet predicate, multicast", service_request(27, predicate=b"(platform=4)", flags=FLAG_MCAST), None,
              multicast=True)
    ua.expect("a predicate that does not read", service_request(28, predicate=b"(tcpport=1"),
              service_reply(28, [], error=2))
    ua.expect("a tag list with wildcards", attribute_request(29, tags=b"heartbeat.*,USER*"),
              attribute_reply(29, b"(heartbeat.tcpport=37565),(username=Stage left)"))
    ua.expect("truncated header", service_request(19)[:9], None)
    ua.expect("oversized length", service_request(20, length=0xFFFFFF), None)
    ua.expect("length beyond the datagram", service_request(21)[:-3], None)
    ua.expect("version 1", service_request(22, version=1), None)
    body_cut = service_request(23)
    body_cut = message(SRV_RQST, 23, body_cut[16:-4])  # the request's body without its last strings
    ua.expect("body cut short, unicast", body_cut, service_reply(23, [], error=2))
    ua.expect("still answering", service_request(24), service_reply(24, permanent))
    print("%d failures" % ua.failures)
    return 1 if ua.failures else 0


def serve():
    """A service agent with one permanent service and one of 300 s that answers only requests
    without itself among the previous responders."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("", 0))
    sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, socket.inet_aton(GROUP) + socket.inet_aton(LOOPBACK))
    print("port %d" % sock.getsockname()[1], flush=True)
    urls = [(URL, 0xFFFF), (b"service:processor.corvane://127.0.0.1/backup", 300)]
    seen = {"requests": 0, "silent": 0, "attributes": 0}
    while True:
        ready, _, _ = select.select([sock, sys.stdin], [], [])
        if sys.stdin in ready and not sys.stdin.readline():
            break
        if sock not in ready:
            continue
        data, source = sock.recvfrom(65535)
        version, function = data[0], data[1]
        xid = struct.unpack(">H", data[10:12])[0]
        language_length = struct.unpack(">H", data[12:14])[0]
        position = 14 + language_length
        responders_length = struct.unpack(">H", data[position:position + 2])[0]
        responders = data[position + 2:position + 2 + responders_length].split(b",")
        if version != 2:
            continue
        if function == SRV_RQST:
            seen["requests"] += 1
            if b"127.0.0.1" in responders:
                seen["silent"] += 1
                continue
            sock.sendto(service_reply(xid, urls), source)
        elif function == ATTR_RQST:
            seen["attributes"] += 1
            sock.sendto(attribute_reply(xid, ATTRIBUTE_LIST), source)
    print("requests %(requests)d silent %(silent)d attributes %(attributes)d" % seen, flush=True)
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "check-agent":
        sys.exit(check_agent(int(sys.argv[2])))
    if len(sys.argv) == 2 and sys.argv[1] == "agent":
        sys.exit(serve())
    print(__doc__)
    sys.exit(2)
