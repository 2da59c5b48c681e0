#!/usr/bin/python3
"""A management client of the processor packet protocol, written from the protocol's tables with
the standard library alone, that drives the unit's transport (the CommsPeerServer program) over
loopback. Usage: comms_client.py <path of CommsPeerServer>. Exit status 0 when every scenario
passed."""

import hashlib
import socket
import struct
import subprocess
import sys
import threading
import time
import uuid

INTERVAL = 0.2  # the server's heartbeat tick, in seconds
# The longest any one wait may take before the check counts the unit as hung: a busy machine
# stretches every tick, so the checks count ticks and packets, never the time they took.
HANG = 100 * INTERVAL
MAGIC = b"\x23\x05\x25\x11"

# Packet types.
CONNECT_REQUEST, CONNECT_RESPONSE, DISCONNECT = 1, 2, 3
FILE_HEADER, FILE_CHUNK, ALERT_MESSAGE = 4, 5, 8
HEARTBEAT_REQUEST, HEARTBEAT_RESPONSE, CANCEL_SHUTDOWN = 15, 16, 19
PROJECT_REQUEST, LOG_MESSAGE, COMM_MESSAGE, DATE_TIME = 131, 140, 141, 151
PROMPT_MESSAGE, PROMPT_MESSAGE_RESPONSE = 195, 196
REMOTE_ID, HEARTBEAT_COMMS_ID = 205, 213


def frame(packet_type, payload=b""):
    return MAGIC + struct.pack(">HH", packet_type, len(payload)) + payload


def qstring(text):
    if text is None:
        return b"\xff\xff\xff\xff"
    data = text.encode("utf-16-be")
    return struct.pack(">I", len(data)) + data


def qbytes(data):
    if data is None:
        return b"\xff\xff\xff\xff"
    return struct.pack(">I", len(data)) + data


def read_qstring(payload, offset):
    (length,) = struct.unpack_from(">I", payload, offset)
    offset += 4
    if length == 0xFFFFFFFF:
        return None, offset
    return payload[offset:offset + length].decode("utf-16-be"), offset + length


def connect_request(system_only=False):
    return frame(CONNECT_REQUEST, struct.pack(">?", system_only) + qbytes(None))


def remote_id(pairing):
    return frame(REMOTE_ID, pairing.bytes)


def alert(title, text=""):
    return frame(ALERT_MESSAGE, qstring(title) + qstring(text))


def file_header(file_type, name, size, extra=b""):
    return frame(FILE_HEADER, struct.pack(">B", file_type) + qstring(name) + struct.pack(">I", size) + qbytes(extra))


def file_chunk(index, data):
    return frame(FILE_CHUNK, struct.pack(">HH", index, len(data)) + data)


def log_message(text):
    # priority, QDateTime (julian day int64, ms of day uint32, time kind 1 = UTC), text
    return frame(LOG_MESSAGE, struct.pack(">IqIB", 134, 2461392, 0, 1) + qstring(text))


class Connection:
    """One TCP connection to the unit; frames are read from a buffer in order."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port))
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.buffer = b""
        self.closed = False

    def send(self, data):
        self.sock.sendall(data)

    def close(self):
        self.sock.close()

    def receive(self, timeout):
        """The next (type, payload), or None after the time-out or when the unit closed."""
        end = time.monotonic() + timeout
        while True:
            if len(self.buffer) >= 8:
                if self.buffer[:4] != MAGIC:
                    raise AssertionError("bad magic from the unit: %r" % self.buffer[:8])
                packet_type, length = struct.unpack_from(">HH", self.buffer, 4)
                if len(self.buffer) >= 8 + length:
                    payload = self.buffer[8:8 + length]
                    self.buffer = self.buffer[8 + length:]
                    return packet_type, payload
            left = end - time.monotonic()
            if left <= 0 or self.closed:
                return None
            self.sock.settimeout(left)
            try:
                data = self.sock.recv(65536)
            except socket.timeout:
                return None
            except (ConnectionResetError, OSError):
                data = b""
            if not data:
                self.closed = True
                return None
            self.buffer += data

    def pump(self, seconds, answer=True, until=None):
        """Reads for a while (or, with until, only until until(packets) holds), answering heartbeat
        requests when asked; returns the packets."""
        packets = []
        end = time.monotonic() + seconds
        while time.monotonic() < end and not (until and until(packets)):
            packet = self.receive(end - time.monotonic())
            if packet is None:
                if self.closed:
                    break
                continue
            packets.append(packet)
            if answer and packet[0] == HEARTBEAT_REQUEST:
                self.send(frame(HEARTBEAT_RESPONSE))
        return packets

    def wait_for(self, packet_type, timeout=HANG, answer=True):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            packet = self.receive(end - time.monotonic())
            if packet is None:
                if self.closed:
                    return None
                continue
            if packet[0] == packet_type:
                return packet
            if answer and packet[0] == HEARTBEAT_REQUEST:
                self.send(frame(HEARTBEAT_RESPONSE))
        return None

    def wait_closed(self, timeout):
        end = time.monotonic() + timeout
        while not self.closed and time.monotonic() < end:
            self.receive(end - time.monotonic())
        return self.closed

    def status(self):
        self.send(alert("status"))
        packet = self.wait_for(ALERT_MESSAGE)
        assert packet is not None, "no status answer"
        title, offset = read_qstring(packet[1], 0)
        assert title == "status", title
        text, _ = read_qstring(packet[1], offset)
        return dict(item.split("=", 1) for item in text.split(";"))


class Answerer(threading.Thread):
    """Keeps a connection alive by answering heartbeat requests in the background."""

    def __init__(self, connection):
        super().__init__(daemon=True)
        self.connection = connection
        self.running = True
        self.start()

    def run(self):
        while self.running and not self.connection.closed:
            self.connection.pump(0.05)

    def stop(self):
        self.running = False
        self.join()


# Unpaired heartbeat connections are closed after this long. Long enough that "refused at once"
# and "expired" stay apart on a busy machine.
PAIRING_TIMEOUT = 5.0


class Unit:
    def __init__(self, server):
        self.process = subprocess.Popen([server, "--interval-ms", str(int(INTERVAL * 1000)),
                                         "--pairing-timeout-ms", str(int(PAIRING_TIMEOUT * 1000))],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        words = self.process.stdout.readline().split()
        assert words[0] == b"ports", words
        self.port, self.heartbeat_port = int(words[1]), int(words[2])

    def peer(self, system_only=False, pairing=None):
        connection = Connection(self.port)
        if pairing is not None:
            connection.send(remote_id(pairing))
        connection.send(connect_request(system_only))
        response = connection.wait_for(CONNECT_RESPONSE)
        assert response is not None, "no connect response"
        return connection, response[1][0]

    def paired_peer(self, open_heartbeat):
        """A heartbeat connection (open_heartbeat(pairing) makes it and sends the pairing id) and
        the management connection paired with it. The unit reads the id on its heartbeat thread,
        which gives the client no sign: a connect that comes first is answered 7 (no heartbeat
        connection) and ends the pairing, so the pair is made again with a new id."""
        end = time.monotonic() + HANG
        while True:
            pairing = uuid.uuid4()
            heartbeat = open_heartbeat(pairing)
            time.sleep(0.1)
            management, result = self.peer(pairing=pairing)
            if result != 7 or time.monotonic() >= end:
                return heartbeat, management, result
            management.close()
            heartbeat.close()

    def rss(self):
        with open("/proc/%d/status" % self.process.pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def stop(self):
        self.process.stdin.close()
        try:
            return self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return -1


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def heartbeat_on_own_connection(unit):
    peer, result = unit.peer()
    check(result == 4, "connect result %d" % result)
    # Answer for a while: the peer stays.
    peer.pump(6 * INTERVAL)
    check(not peer.closed, "an answering peer was dropped")
    # Fall silent: three requests, then the connection closes at the fourth tick. The ticks are
    # counted, not timed: the unit's coarse timer and a busy machine both move them.
    packets = peer.pump(HANG, answer=False)
    check(peer.closed, "a silent peer was not dropped")
    check([p[0] for p in packets] == [HEARTBEAT_REQUEST] * 3, "packets before the drop: %r" % packets)


def open_heartbeat(port, hello=b""):
    def opened(pairing):
        heartbeat = Connection(port)
        heartbeat.send(hello + remote_id(pairing))
        return heartbeat

    return opened


def paired_heartbeat(unit, hand_over):
    if hand_over:
        opener = open_heartbeat(unit.port, frame(HEARTBEAT_COMMS_ID))
    else:
        opener = open_heartbeat(unit.heartbeat_port)
    heartbeat, management, result = unit.paired_peer(opener)
    check(result == 4, "connect result %d" % result)
    # Requests come on the heartbeat connection only; the client's own requests are answered there.
    answerer = Answerer(management)
    heartbeat.send(frame(HEARTBEAT_REQUEST))

    def enough(packets):
        types = [p[0] for p in packets]
        return types.count(HEARTBEAT_REQUEST) >= 4 and HEARTBEAT_RESPONSE in types

    packets = heartbeat.pump(HANG, until=enough)
    types = [p[0] for p in packets]
    check(types.count(HEARTBEAT_REQUEST) >= 4, "heartbeat requests: %r" % types)
    check(HEARTBEAT_RESPONSE in types, "the client's request was not answered: %r" % types)
    answerer.stop()
    check(not management.closed, "the management connection closed")
    # The heartbeat connection falls silent: both connections close at the fourth tick.
    packets = heartbeat.pump(HANG, answer=False)
    check(heartbeat.closed, "the silent heartbeat connection stayed")
    check([p[0] for p in packets] == [HEARTBEAT_REQUEST] * 3 + [DISCONNECT], "packets: %r" % packets)
    check(management.wait_closed(HANG), "the management connection stayed")


def claimed_pairing_without_heartbeat_connection(unit):
    peer, result = unit.peer(pairing=uuid.uuid4())
    check(result == 7, "connect result %d" % result)
    check(peer.wait_closed(HANG), "the connection was not closed")


def uploads(unit):
    peer, _ = unit.peer()
    answerer = Answerer(peer)
    data = bytes(range(256)) * 8  # 2048 bytes
    peer.send(file_header(2, "../a/b.bin", len(data)) + file_chunk(0, data[:1024]) + log_message("between") +
              file_chunk(1, data[1024:]))
    peer.send(file_header(2, "c.bin", len(data)) + file_chunk(0, data[:1024]) + frame(PROJECT_REQUEST) +
              file_chunk(1, data[1024:]))
    answerer.stop()
    status = peer.status()
    check(status["files"] == "begin 2 ../a/b.bin 2048|end ok 2048|begin 2 c.bin 2048|end failed",
          "file events: %s" % status["files"])
    check(status["types"] == "1,140,131,8", "packets: %s" % status["types"])


def sends_to_all_and_to_the_peer(unit):
    other = Connection(unit.port)
    peer, _ = unit.peer(system_only=True)
    answerer = Answerer(other)
    peer.send(alert("send-peer"))
    # What the connect sent comes before the answer to send-peer.
    packets = [p[0] for p in peer.pump(HANG, until=lambda packets: ALERT_MESSAGE in [p[0] for p in packets])]
    check(CANCEL_SHUTDOWN in packets and DATE_TIME not in packets and ALERT_MESSAGE in packets,
          "a system-only peer received %r" % packets)
    answerer.stop()
    peer.send(alert("send-all"))
    for connection in (peer, other):
        check(connection.wait_for(ALERT_MESSAGE) is not None, "a connection missed the send to all")


def eleven_frames_in_one_burst(unit):
    peer, _ = unit.peer()
    peer.send(b"".join(alert("x%d" % i) for i in range(11)))
    status = peer.status()
    check(status["types"] == ",".join(["1"] + ["8"] * 11 + ["8"]), "packets: %s" % status["types"])


def nested_wait(unit):
    peer, _ = unit.peer()
    peer.send(alert("nested-wait"))
    check(peer.wait_for(PROMPT_MESSAGE) is not None, "no prompt")
    # Other packets before the answer are kept for after the handler.
    peer.send(alert("later") + frame(PROMPT_MESSAGE_RESPONSE, struct.pack(">I", 2)))
    result = peer.wait_for(ALERT_MESSAGE)
    check(result is not None, "no wait result")
    title, offset = read_qstring(result[1], 0)
    text, _ = read_qstring(result[1], offset)
    check((title, text) == ("wait-result", "1:2"), "wait result %r %r" % (title, text))
    status = peer.status()
    check(status["types"] == "1,8,8,8", "packets: %s" % status["types"])


def busy_main_thread(unit):
    heartbeat, management, result = unit.paired_peer(open_heartbeat(unit.heartbeat_port))
    check(result == 4, "connect result %d" % result)
    # Long enough for three answers however busy the machine is, short of the client's HANG.
    management.send(alert("busy", str(int(HANG / 2 * 1000))))
    # The manager's thread answers throughout: three answers come before the busy handler ends,
    # which an answer that waited for the main thread could not.
    answered = 0
    busy_ended = False
    while answered < 3 and not busy_ended:
        heartbeat.send(frame(HEARTBEAT_REQUEST))
        packet = heartbeat.wait_for(HEARTBEAT_RESPONSE, timeout=HANG)
        check(packet is not None, "no heartbeat answer while the main thread is busy")
        answered += 1
        busy_ended = management.wait_for(ALERT_MESSAGE, timeout=0.01) is not None
    check(answered == 3 and not busy_ended, "%d answers before the busy handler ended" % answered)
    check(management.wait_for(ALERT_MESSAGE, timeout=HANG) is not None, "the busy handler did not end")
    # Busy again, and the heartbeat connection falls silent: dropped on the manager's thread all
    # the same, before the busy handler has ended.
    management.send(alert("busy", str(int(HANG / 2 * 1000))))
    heartbeat.pump(HANG, answer=False)
    check(heartbeat.closed, "the silent peer was not dropped while the main thread was busy")
    check(management.wait_for(ALERT_MESSAGE, timeout=0.01) is None,
          "the busy handler ended before the silent peer was dropped")
    check(management.wait_closed(HANG), "the management connection stayed")


def hostile_input(unit):
    peer, _ = unit.peer()
    answerer = Answerer(peer)
    rss_before = unit.rss()
    good = alert("ok")
    # One byte per write.
    one = Connection(unit.port)
    for byte in good:
        one.send(bytes([byte]))
        time.sleep(0.001)
    check(one.status()["types"] == "8,8", "a frame written byte by byte was not read")
    # Bad magic, huge counts, chunk size 0xFFFF, a declared 65535-byte payload with 70,000 bytes
    # behind it: the stream is resynchronised or the connection stays usable.
    hostile = Connection(unit.port)
    hostile.send(b"\x23\x05\x25\x12" + good)
    hostile.send(frame(ALERT_MESSAGE, struct.pack(">I", 0x7FFFFFFE) + b"\x00\x41"))
    hostile.send(frame(139, struct.pack(">I", 0x40000000) + b"\x00"))
    hostile.send(frame(FILE_CHUNK, struct.pack(">HH", 0, 0xFFFF) + b"abc"))
    hostile.send(MAGIC + struct.pack(">HH", ALERT_MESSAGE, 0xFFFF) + b"\x00" * 70000)
    hostile.send(good)
    time.sleep(0.3)
    check(not peer.closed, "hostile input closed the peer")
    # A close in the middle of a payload.
    cut = Connection(unit.port)
    cut.send(good[:10])
    cut.close()
    # 200 heartbeat connections that never pair: at most 64 are kept, the rest refused at once.
    opened = time.monotonic()
    idle = [Connection(unit.heartbeat_port) for _ in range(200)]
    # Refusals are counted before the pairing time can have closed the kept ones.
    refused = 0
    while refused < 200 - 64 and time.monotonic() < opened + PAIRING_TIMEOUT * 0.8:
        refused = sum(1 for c in idle if c.closed or c.wait_closed(0.001))
    check(refused >= 200 - 64, "only %d of 200 unpaired heartbeat connections were refused" % refused)
    # The kept ones expire after the pairing time; dropping them closes nothing else.
    check(all(c.wait_closed(HANG) for c in idle), "unpaired heartbeat connections stayed")
    for c in idle:
        c.close()
    time.sleep(0.3)
    check(not peer.closed, "the peer was closed by the hostile connections")
    # The answerer reads the peer's connection too: stop it first, or it may take the status answer.
    answerer.stop()
    status = peer.status()
    check(status["peer"] == "1", "the peer changed: %r" % status)
    growth = unit.rss() - rss_before
    check(growth < 32 * 1024, "memory grew by %d kB" % growth)


def comm_piece(message_id, total, data):
    """COMM_MESSAGE: QUuid message id (big-endian fields), uint32 total, uint32 piece length, piece."""
    return frame(COMM_MESSAGE, message_id.bytes + struct.pack(">II", total, len(data)) + data)


def replication_pieces(unit):
    """Messages in pieces of 141 packets are joined by the unit, which sends each one back through
    its conduit in pieces of its own; corrupt and non-peer pieces come back as nothing."""
    peer, _ = unit.peer()
    bystander = Connection(unit.port)
    a, b, c = uuid.uuid4(), uuid.uuid4(), uuid.uuid4()
    first = bytes(range(256)) * 9 + bytes(196)  # 2500 bytes
    second = b"xyz"
    bystander.send(comm_piece(uuid.uuid4(), 1, b"!"))  # not the peer: ignored
    peer.send(comm_piece(a, 2500, first[:1000]) + comm_piece(b, 3, second[:1]) + comm_piece(a, 2500, first[1000:2000]) +
              comm_piece(c, 10, b"12345") + comm_piece(c, 11, b"67890") +  # a total that changes
              comm_piece(b, 3, second[1:]) + comm_piece(a, 2500, first[2000:]))
    pieces = {}
    order = []
    whole = {}
    end = time.monotonic() + HANG
    while len(whole) < 2 and time.monotonic() < end:
        packet = peer.wait_for(COMM_MESSAGE, end - time.monotonic())
        if packet is None:
            break
        payload = packet[1]
        message_id = uuid.UUID(bytes=payload[:16])
        total, length = struct.unpack_from(">II", payload, 16)
        check(len(payload) == 24 + length, "piece length %d in a payload of %d" % (length, len(payload)))
        if message_id not in pieces:
            pieces[message_id] = []
            order.append(message_id)
        pieces[message_id].append(payload[24:])
        joined = b"".join(pieces[message_id])
        if len(joined) == total:
            whole[message_id] = joined
    check([whole.get(i) for i in order] == [second, first], "echoed messages differ")
    check([len(p) for p in pieces[order[1]]] == [1014, 1014, 472], "pieces of the echo: %r" %
          [len(p) for p in pieces[order[1]]])
    check(peer.wait_for(COMM_MESSAGE, 0.3) is None, "a corrupt message was delivered")
    status = peer.status()
    check(status["messages"] == "2", "messages delivered: %r" % status)
    bystander.close()


SHARED_ITEM_MODEL_EDIT, PROJECT_LIBRARY_REQUEST, PROJECT_LIBRARY_SENT = 148, 216, 217
ROWS_INSERTED, ROWS_REMOVED, MODEL_RESET = 0, 1, 2
QVARIANT_INVALID, QVARIANT_STRING = 0, 10
MAP_TAG = 8
MAX_PAYLOAD = 0xFFFF


def read_cell(payload, offset):
    """One item cell: element tag 8, an entry count, then role and QVariant pairs."""
    tag, count = struct.unpack_from(">HI", payload, offset)
    check(tag == MAP_TAG, "cell tag %d" % tag)
    offset += 6
    cell = {}
    for _ in range(count):
        role, value_type, _null = struct.unpack_from(">IIb", payload, offset)
        offset += 9
        if value_type == QVARIANT_STRING:
            cell[role], offset = read_qstring(payload, offset)
        else:
            check(value_type == QVARIANT_INVALID, "unexpected variant type %d" % value_type)
            cell[role] = None
    return cell, offset


def apply_edit(copy, payload):
    """Applies one 148 payload to the client's copy (a list of rows of cells); returns the kind."""
    model_id, kind = struct.unpack_from(">BB", payload, 0)
    check(model_id == 0, "model id %d" % model_id)
    offset = 2
    first = 0
    if kind != MODEL_RESET:
        (first,) = struct.unpack_from(">i", payload, offset)
        offset += 4
    if kind == ROWS_REMOVED:
        (count,) = struct.unpack_from(">I", payload, offset)
        check(offset + 4 == len(payload), "a removal carries no rows")
        check(0 <= first and first + count <= len(copy), "removal of %d rows at %d" % (count, first))
        del copy[first:first + count]
        return kind
    (row_count,) = struct.unpack_from(">I", payload, offset)
    offset += 4
    rows = []
    for _ in range(row_count):
        (columns,) = struct.unpack_from(">I", payload, offset)
        offset += 4
        row = []
        for _ in range(columns):
            cell, offset = read_cell(payload, offset)
            row.append(cell)
        rows.append(row)
    check(offset == len(payload), "bytes after the rows")
    if kind == MODEL_RESET:
        copy[:] = rows
    else:
        check(kind == ROWS_INSERTED and 0 <= first <= len(copy), "insertion at %d" % first)
        copy[first:first] = rows
    return kind


def mirror_until(connection, copy, end_type, title=None):
    """Applies every edit up to the packet of end_type (an alert with the title); returns the
    kinds applied, the payload sizes and the end packet's payload."""
    kinds, sizes = [], []
    end = time.monotonic() + HANG
    while time.monotonic() < end:
        packet = connection.receive(end - time.monotonic())
        check(packet is not None, "no packet %d" % end_type)
        packet_type, payload = packet
        if packet_type == HEARTBEAT_REQUEST:
            connection.send(frame(HEARTBEAT_RESPONSE))
        elif packet_type == SHARED_ITEM_MODEL_EDIT:
            kinds.append(apply_edit(copy, payload))
            sizes.append(len(payload))
        elif packet_type == end_type:
            if title is None or read_qstring(payload, 0)[0] == title:
                return kinds, sizes, payload
    raise AssertionError("no packet %d" % end_type)


def model_command(connection, copy, command, text):
    """Changes the unit's list; checks that the copy equals it afterwards; returns kinds and sizes."""
    connection.send(alert(command, text))
    kinds, sizes, payload = mirror_until(connection, copy, ALERT_MESSAGE, "model-state")
    _, offset = read_qstring(payload, 0)
    state, _ = read_qstring(payload, offset)
    names = "\n".join(row[0][0] for row in copy)
    digest = hashlib.sha1(names.encode("utf-8")).hexdigest()
    check(state == "%d %s" % (len(copy), digest), "the copy differs after %s %s" % (command, text))
    check(all(len(row) == 1 and list(row[0]) == [0] for row in copy), "one cell with the display role")
    return kinds, sizes


def mirrored_model(unit):
    connection, _ = unit.peer()
    copy = []
    # 2,000 rows do not fit one payload: a reset with the rows that fit, then insertions.
    model_command(connection, copy, "model-reset", "2000")
    connection.send(frame(PROJECT_LIBRARY_REQUEST))
    copy[:] = [[{0: "stale"}]]
    kinds, sizes, _ = mirror_until(connection, copy, PROJECT_LIBRARY_SENT)
    check(len(kinds) >= 3 and kinds[0] == MODEL_RESET and set(kinds[1:]) == {ROWS_INSERTED},
          "edits of the request: %r" % kinds)
    check(max(sizes) <= MAX_PAYLOAD, "payload of %d bytes" % max(sizes))
    check(len(copy) == 2000, "%d rows after the request" % len(copy))
    kinds, sizes = model_command(connection, copy, "model-remove", "3 5")
    check(kinds == [ROWS_REMOVED] and sizes == [10], "removal of rows 3 to 5: %r %r" % (kinds, sizes))
    kinds, _ = model_command(connection, copy, "model-insert", "0 2")
    check(kinds == [ROWS_INSERTED], "insertion: %r" % kinds)
    model_command(connection, copy, "model-insert", "1999 1")
    kinds, _ = model_command(connection, copy, "model-reset", "5000")
    check(kinds[0] == MODEL_RESET and len(kinds) > 5, "large reset: %r" % kinds[:3])
    kinds, sizes = model_command(connection, copy, "model-reset", "0")
    check(kinds == [MODEL_RESET] and sizes == [6], "empty model: %r %r" % (kinds, sizes))


def mirrored_model_without_peer(unit):
    connection = Connection(unit.port)
    copy = []
    connection.send(alert("model-reset", "3"))
    kinds, _, _ = mirror_until(connection, copy, ALERT_MESSAGE, "model-state")
    check(kinds == [], "no edit without a peer: %r" % kinds)
    connection.send(frame(PROJECT_LIBRARY_REQUEST))
    kinds, _, _ = mirror_until(connection, copy, PROJECT_LIBRARY_SENT)
    check(kinds == [], "the request is answered, its reset goes to no one: %r" % kinds)
    # Once the peer, the client gets only what changes from then on, and the whole list on request.
    connection.send(connect_request())
    check(connection.wait_for(CONNECT_RESPONSE) is not None, "no connect response")
    connection.send(alert("model-insert", "0 1"))
    kinds, _, _ = mirror_until(connection, copy, ALERT_MESSAGE, "model-state")
    check(kinds == [ROWS_INSERTED] and len(copy) == 1, "insertion as the peer: %r" % kinds)
    copy.clear()
    connection.send(frame(PROJECT_LIBRARY_REQUEST))
    mirror_until(connection, copy, PROJECT_LIBRARY_SENT)
    check(len(copy) == 4, "%d rows after the request" % len(copy))


SCENARIOS = [
    heartbeat_on_own_connection,
    lambda unit: paired_heartbeat(unit, hand_over=False),
    lambda unit: paired_heartbeat(unit, hand_over=True),
    claimed_pairing_without_heartbeat_connection,
    uploads,
    sends_to_all_and_to_the_peer,
    eleven_frames_in_one_burst,
    nested_wait,
    busy_main_thread,
    hostile_input,
    replication_pieces,
    mirrored_model,
    mirrored_model_without_peer,
]
NAMES = ["heartbeat_on_own_connection", "paired_heartbeat_to_the_heartbeat_port",
         "paired_heartbeat_handed_over_with_213", "claimed_pairing_without_heartbeat_connection", "uploads",
         "sends_to_all_and_to_the_peer", "eleven_frames_in_one_burst", "nested_wait", "busy_main_thread",
         "hostile_input", "replication_pieces", "mirrored_model", "mirrored_model_without_peer"]


def main():
    server = sys.argv[1]
    failures = 0
    for name, scenario in zip(NAMES, SCENARIOS):
        unit = Unit(server)
        try:
            scenario(unit)
            print("PASS", name)
        except AssertionError as error:
            failures += 1
            print("FAIL", name, error)
        finally:
            code = unit.stop()
            if code != 0:
                failures += 1
                print("FAIL", name, "server exit status", code)
        sys.stdout.flush()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
