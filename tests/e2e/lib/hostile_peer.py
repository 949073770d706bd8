#!/usr/bin/env python3
"""A TCP relay between the client and kestrava-server that plays amplification attacks on the client.

Started by e2e_start_server --hostile (lib_server.sh) for scenarios/hostile.sh and by
bench/client_attacks.sh.

hostile_peer.py LISTEN_PORT SERVER_PORT DIR

Listens on 127.0.0.1:LISTEN_PORT and relays the first connection to 127.0.0.1:SERVER_PORT, both
ways, frame by frame. Once the server has accepted the login and the map download has ended
(DIR/ready appears, holding a star number of that map), it waits for DIR/go-NAME files and plays
the case NAME into the client, each a small message that would cost the client a great deal:

  search_bomb     an unasked (2,16) inflating to 32 MiB: "5", a byte, then one star's number again and again
  search_repeats  a (2,16) of 60,000 copies of that number, within the reply's size
  fields_bomb     (5,3), one record of 32 M empty fields
  records_bomb    (2,7), 32 M empty records
  other_lists     (3,3), (5,5), (5,7) and (5,11), each 32 MiB of separators
  own_planets     (2,3), 8,000 own planets on that one star
  empty_map       an empty (2,5), the end of a map download nobody asked for
  refusals        1,000 (1,4) refusals in one burst

DIR/sent-NAME appears once the case has been sent. DIR/client-closed appears when the client
ends the connection.
"""
import os
import socket
import sys
import threading
import time
import zlib

from flood_peer import frame, read_frame

BOMB = 32 << 20


def squeezed(text):
    packed = zlib.compress(text, 9)
    if len(packed) > 65535:
        raise ValueError(f"{len(text)} bytes compress to {len(packed)}, more than one frame holds")
    return packed


def cases(number):
    pair = number.to_bytes(2, "big")
    sep = b"\x07"
    rec = b"\x01"
    return {
        "search_bomb": [frame(b"\x02\x10", squeezed(b"5x" + pair * (BOMB // 2)))],
        "search_repeats": [frame(b"\x02\x10", squeezed(b"5x" + pair * 60000))],
        "fields_bomb": [frame(b"\x05\x03", squeezed(sep * BOMB + rec))],
        "records_bomb": [frame(b"\x02\x07", squeezed(str(number).encode() + rec * BOMB))],
        "other_lists": [frame(b"\x03\x03", squeezed(b"1" + sep * BOMB + rec)),
                        frame(b"\x05\x05", squeezed(rec * BOMB)),
                        frame(b"\x05\x07", squeezed(sep * BOMB + rec)),
                        frame(b"\x05\x0b", squeezed(rec * BOMB))],
        "own_planets": [frame(b"\x02\x03", (str(number).encode() + b":1:x;") * 8000)],
        "empty_map": [frame(b"\x02\x05", b"")],
        "refusals": [frame(b"\x01\x04", b"") * 1000],
    }


class Relay:
    def __init__(self, client, server, out_dir):
        self.client, self.server, self.dir = client, server, out_dir
        self.send_lock = threading.Lock()
        self.logged_in = False
        self.map_text = b""
        self.number = 0
        self.ready = threading.Event()

    def mark(self, name, text=""):
        part = os.path.join(self.dir, name + ".part")
        with open(part, "w") as out:
            out.write(text)
        os.replace(part, os.path.join(self.dir, name))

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
                kind = header[2:4]
                if kind == b"\x01\x00":
                    self.logged_in = True
                if kind == b"\x02\x05" and self.logged_in:
                    if payload:
                        if len(self.map_text) < 64:
                            self.map_text += zlib.decompress(payload)
                    elif len(self.map_text) >= 4:
                        self.number = self.map_text[2] * 256 + self.map_text[3]
                        self.ready.set()
                self.to_client(header + payload)
        except OSError:
            pass

    def client_side(self):
        try:
            while True:
                got = read_frame(self.client)
                if got is None:
                    break
                self.server.sendall(got[0] + got[1])
        except OSError:
            pass
        self.mark("client-closed")

    def play(self):
        self.ready.wait()
        played = cases(self.number)
        self.mark("ready", f"{self.number}\n")
        pending = list(played)
        while pending:
            for name in list(pending):
                if os.path.exists(os.path.join(self.dir, "go-" + name)):
                    try:
                        self.to_client(b"".join(played[name]))
                    except OSError:
                        pass
                    self.mark("sent-" + name)
                    pending.remove(name)
            time.sleep(0.05)


def main():
    listen_port, server_port, out_dir = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", listen_port))
    listener.listen(1)
    open(os.path.join(out_dir, "listening"), "w").close()
    client, _ = listener.accept()
    server = socket.create_connection(("127.0.0.1", server_port))
    relay = Relay(client, server, out_dir)
    threads = [threading.Thread(target=t, daemon=True) for t in (relay.server_side, relay.client_side, relay.play)]
    for t in threads:
        t.start()
    threads[1].join()


if __name__ == "__main__":
    main()
