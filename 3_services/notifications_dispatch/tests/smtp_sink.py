#!/usr/bin/python3
"""SMTP sinks of the e-mail notification tests, listening on 127.0.0.1:25.

usage: smtp_sink.py MODE JOURNAL

MODE deliver      aiosmtpd accepts every message
     raw          a socket responder that accepts every message and keeps the DATA bytes as sent
     reject-rcpt  the responder answers RCPT with 550
     reject-data  the responder answers DATA with 554
     close421     the responder greets with 421 and hangs up
     silent       the responder accepts the connection and never greets

Each message (or, for the responder, each connection) is appended to JOURNAL as one JSON line:
{"from": ..., "rcpt": [...], "data": base64 of the message bytes, "commands": [...]}. "ready" is
printed once the port listens, and "connected" as the responder accepts each connection; the sink
ends when its standard input closes.
"""

import base64
import json
import socket
import sys
import threading

HOST, PORT = "127.0.0.1", 25


def record(journal, lock, entry):
    with lock:
        with open(journal, "a", encoding="ascii") as out:
            out.write(json.dumps(entry) + "\n")


def run_deliver(journal, lock):
    from aiosmtpd.controller import Controller

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            record(journal, lock, {
                "from": envelope.mail_from,
                "rcpt": list(envelope.rcpt_tos),
                "data": base64.b64encode(envelope.original_content).decode("ascii"),
                "commands": [],
            })
            return "250 OK"

    controller = Controller(Handler(), hostname=HOST, port=PORT, decode_data=False)
    controller.start()
    return controller.stop


def serve_connection(conn, mode, journal, lock):
    entry = {"from": None, "rcpt": [], "data": "", "commands": []}
    stream = conn.makefile("rb")

    def reply(text):
        conn.sendall(text.encode("ascii") + b"\r\n")

    try:
        if mode == "silent":
            while stream.readline():
                pass
            return
        if mode == "close421":
            reply("421 sink closing")
            return
        reply("220 sink ESMTP")
        while True:
            line = stream.readline()
            if not line:
                return
            command = line.rstrip(b"\r\n").decode("utf-8", "replace")
            entry["commands"].append(command)
            verb = command.split(" ", 1)[0].upper()
            if verb in ("EHLO", "HELO"):
                reply("250 sink")
            elif verb == "MAIL":
                entry["from"] = command
                reply("250 OK")
            elif verb == "RCPT":
                entry["rcpt"].append(command)
                reply("550 no such user" if mode == "reject-rcpt" else "250 OK")
            elif verb == "DATA":
                if mode == "reject-data":
                    reply("554 refused")
                    continue
                reply("354 go ahead")
                data = b""
                while not data.endswith(b"\r\n.\r\n"):
                    chunk = stream.readline()
                    if not chunk:
                        return
                    data += chunk
                entry["data"] = base64.b64encode(data).decode("ascii")
                reply("250 OK")
            elif verb == "QUIT":
                reply("221 bye")
                return
            else:
                reply("250 OK" if verb in ("RSET", "NOOP") else "500 unknown")
    except OSError:
        pass
    finally:
        record(journal, lock, entry)
        conn.close()


def run_responder(mode, journal, lock):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((HOST, PORT))
    listener.listen(16)

    def accept():
        while True:
            try:
                conn, _ = listener.accept()
            except OSError:
                return
            print("connected", flush=True)
            threading.Thread(target=serve_connection, args=(conn, mode, journal, lock), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    return listener.close


def main():
    mode, journal = sys.argv[1], sys.argv[2]
    lock = threading.Lock()
    stop = run_deliver(journal, lock) if mode == "deliver" else run_responder(mode, journal, lock)
    print("ready", flush=True)
    sys.stdin.read()
    stop()


if __name__ == "__main__":
    main()
