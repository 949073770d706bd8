#!/usr/bin/env python3
"""A TCP relay between the client and kestrava-server that floods the client with hostile world messages.

Started by e2e_start_server --flood (lib_server.sh) for scenarios/flood.sh.

flood_peer.py LISTEN_PORT SERVER_PORT DIR [COUNT] [SEED]

Listens on 127.0.0.1:LISTEN_PORT and relays the first connection to 127.0.0.1:SERVER_PORT, both
ways, frame by frame (length high, length low, type, subtype, payload). Once the server has
accepted the login and the map download has ended, it sends the client COUNT (default 3000)
world messages of its own between the server's: own planets, planet lists, alliances, the four
fleet lists, search and probe replies and a few map downloads, with numbers at and past the
32-bit edges, fields missing or in excess, streams that do not inflate, and pairs nobody uses.
Every 100th message is a keep-alive (255,2); the client's answers are counted and not relayed.

DIR/flooding appears when the flood starts. DIR/done appears at the end and holds two lines:
"sent N" and "keepalives K answered A", after the last keep-alive has been answered or 120 s.
"""
import os
import random
import socket
import sys
import threading
import time
import zlib

from frame_gate import recv_exactly  # the relay's neighbour in this folder reads frames the same way

REC, FLD = b"\x01", b"\x07"
EDGES = [b"0", b"-1", b"1", b"7", b"2147483647", b"-2147483648", b"2147483648", b"4294967296",
         b"99999999999999999999", b"-0", b"+5", b"1e9", b" 7", b"0x10", b"", b"65535", b"65536", b"500",
         b"501", b"-2100000000", b"2100000000", b"33000", b"32300", b"-", b"--1"]


def frame(kind, payload):
    return bytes([len(payload) >> 8, len(payload) & 0xFF, kind[0], kind[1]]) + payload


def read_frame(sock):
    header = recv_exactly(sock, 4)
    if header is None:
        return None
    length = header[0] * 256 + header[1]
    payload = recv_exactly(sock, length) if length else b""
    return None if payload is None else (header, payload)


class Flood:
    def __init__(self, rng):
        self.r = rng

    def number(self):
        r = self.r
        return r.choice(EDGES) if r.random() < 0.6 else str(r.randint(-70000, 70000)).encode()

    def coordinate(self):
        r = self.r
        return r.choice(EDGES) if r.random() < 0.5 else str(r.randint(30000, 36000)).encode()

    def text(self, longest=40):
        # Any byte but the two separators.
        r = self.r
        return bytes(b for b in (r.randrange(256) for _ in range(r.randint(0, longest))) if b not in (1, 7))

    def fields(self, count, field):
        r = self.r
        n = max(0, count + r.choice([0, 0, 0, 0, -1, -5, 1, 3]))
        return FLD.join(field(k) for k in range(1, n + 1))

    def records(self, count, make):
        r = self.r
        body = REC.join(make() for _ in range(count)) + REC
        return body if r.random() < 0.9 else body[: r.randint(0, len(body))]

    def squeezed(self, text):
        r = self.r
        packed = zlib.compress(text, 6)
        while len(packed) > 65535:  # one frame's payload at most
            text = text[: len(text) // 2]
            packed = zlib.compress(text, 6)
        roll = r.random()
        if roll < 0.05:
            return packed[: r.randint(0, len(packed))]  # cut short
        if roll < 0.08:
            return bytes(r.randrange(256) for _ in range(r.randint(0, 200)))  # no stream at all
        return packed

    def fleet(self):
        r = self.r
        kinds = {3: lambda: r.choice([b"2", b"6", b"0", b"1", b"255", b"258", b"-2"]),
                 6: lambda: self.text(), 7: self.coordinate, 8: self.coordinate, 11: lambda: self.text(),
                 12: self.coordinate, 13: self.coordinate, 16: lambda: self.text(), 17: lambda: self.text()}
        return self.fields(17, lambda k: kinds.get(k, self.number)())

    def planet_slot(self):
        r = self.r
        kinds = {1: lambda: r.choice([str(r.randint(1, 600)).encode(), self.number()]),
                 2: lambda: r.choice([b"1", b"2", b"3", b"4", b"5", b"0", b"6", b"-1"]), 7: lambda: self.text(12)}
        return self.fields(15, lambda k: kinds.get(k, self.number)())

    def map_text(self):
        r = self.r
        entries = []
        for _ in range(r.randint(1, 3000)):
            fixed = bytes([r.randrange(256), r.randrange(256)]) + r.randrange(65536).to_bytes(2, "big")
            fixed += r.choice([0, 65535, r.randrange(65536)]).to_bytes(2, "big")
            fixed += r.choice([0, 65535, r.randrange(65536)]).to_bytes(2, "big")
            entries.append(fixed + self.text(14) + b"\x07")
        return b"".join(entries)

    def message(self):
        """One message (a list of frames: a map download is several)."""
        r = self.r
        roll = r.randrange(100)
        if roll < 8:
            own = self.records(r.randint(0, 60), lambda: b":".join(
                [self.number(), self.number(), self.text(14)][: r.randint(0, 4)]))
            return [frame(b"\x02\x03", own.replace(REC, b";"))]
        if roll < 20:
            return [frame(b"\x02\x07", self.squeezed(self.records(r.randint(0, 8), self.planet_slot)))]
        if roll < 28:
            alliance = self.fields(6, lambda k: r.choice([b"0", b"1", b"500", b"501", self.number()]) if k == 1
                                   else self.text(20))
            return [frame(b"\x03\x03", self.squeezed(alliance + REC))]
        if roll < 48:
            kind = r.choice([b"\x05\x03", b"\x05\x05"])
            return [frame(kind, self.squeezed(self.records(r.choice([0, 1, 5, 40, 400, 2000]), self.fleet)))]
        if roll < 58:
            standing = self.records(r.choice([0, 1, 10, 500]), lambda: self.fields(7, lambda k: self.coordinate()
                                    if k in (3, 4) else self.text() if k == 5 else self.number()))
            return [frame(b"\x05\x07", self.squeezed(standing))]
        if roll < 68:
            probes = self.records(r.choice([0, 1, 10, 300]), lambda: self.fields(9, lambda k: self.coordinate()
                                  if k <= 4 else self.number()))
            return [frame(b"\x05\x0b", self.squeezed(probes))]
        if roll < 78:
            head = r.choice([b"5", b"5", b"5", b"4", b""]) + bytes([r.randrange(256)])
            count = r.choice([0, 1, 3, 100, 30000])
            stars = b"".join(r.choice([0, 65535, r.randint(1, 600), r.randrange(65536)]).to_bytes(2, "big")
                             for _ in range(count))
            return [frame(b"\x02\x10", self.squeezed(head + stars + (b"\x01" if r.random() < 0.2 else b"")))]
        if roll < 86:
            return [frame(b"\x05\x01", r.choice([b"e", b"ok", b"", b"e" + self.text(200), self.text(300)]))]
        if roll < 88:
            chunks = [frame(b"\x02\x05", self.squeezed(self.map_text())) for _ in range(r.randint(1, 3))]
            return chunks + [frame(b"\x02\x05", b"")]
        # Pairs nobody uses, and the compressed kinds with payloads that are empty or the wrong shape.
        kind = r.choice([b"\x02\x63", b"\x09\x09", b"\x00\x00", b"\xfe\x01", b"\x05\x03", b"\x02\x07", b"\x03\x03",
                         b"\x05\x0b", b"\x02\x10"])
        return [frame(kind, r.choice([b"", self.text(500), zlib.compress(self.text(500))]))]


class Relay:
    def __init__(self, client, server, out_dir, count, seed):
        self.client, self.server, self.dir = client, server, out_dir
        self.count, self.rng = count, random.Random(seed)
        self.send_lock = threading.Lock()
        self.logged_in = threading.Event()
        self.map_done = threading.Event()
        self.answers = 0
        self.answered = threading.Condition()

    def to_client(self, data):
        with self.send_lock:
            self.client.sendall(data)

    def server_side(self):
        try:
            while True:
                got = read_frame(self.server)
                if got is None:
                    break
                header, payload = got
                if header[2:4] == b"\x01\x00":
                    self.logged_in.set()
                if header[2:4] == b"\x02\x05" and not payload and self.logged_in.is_set():
                    self.map_done.set()
                self.to_client(header + payload)
        except OSError:
            pass

    def client_side(self):
        try:
            while True:
                got = read_frame(self.client)
                if got is None:
                    break
                header, payload = got
                if header[2:4] == b"\xff\x02" and self.logged_in.is_set():
                    with self.answered:
                        self.answers += 1
                        self.answered.notify_all()
                    continue
                self.server.sendall(header + payload)
        except OSError:
            pass

    def flood(self):
        self.map_done.wait()
        open(os.path.join(self.dir, "flooding"), "w").close()
        flood = Flood(self.rng)
        keepalives = 0
        try:
            for n in range(1, self.count + 1):
                if n % 100 == 0:
                    keepalives += 1
                    self.to_client(frame(b"\xff\x02", b""))
                else:
                    self.to_client(b"".join(flood.message()))
                time.sleep(0.003)  # a busy server's pace: the frames go on while the flood lasts
            keepalives += 1
            self.to_client(frame(b"\xff\x02", b""))
        except OSError:
            pass
        with self.answered:
            self.answered.wait_for(lambda: self.answers >= keepalives, timeout=120)
            answers = self.answers
        with open(os.path.join(self.dir, "done.part"), "w") as out:
            out.write(f"sent {self.count}\nkeepalives {keepalives} answered {answers}\n")
        os.replace(os.path.join(self.dir, "done.part"), os.path.join(self.dir, "done"))


def main():
    listen_port, server_port, out_dir = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 3000
    seed = int(sys.argv[5]) if len(sys.argv) > 5 else 20
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", listen_port))
    listener.listen(1)
    open(os.path.join(out_dir, "listening"), "w").close()
    client, _ = listener.accept()
    server = socket.create_connection(("127.0.0.1", server_port))
    relay = Relay(client, server, out_dir, count, seed)
    threads = [threading.Thread(target=t, daemon=True) for t in (relay.server_side, relay.client_side, relay.flood)]
    for t in threads:
        t.start()
    threads[2].join()
    # The client stays connected until it is closed.
    threads[0].join()


if __name__ == "__main__":
    main()
