#!/usr/bin/env python3
"""A TCP relay between the client and kestrava-server that can hold back the end of a map download.

frame_gate.py LISTEN_PORT SERVER_PORT GATE_DIR

Listens on 127.0.0.1:LISTEN_PORT and relays every connection to 127.0.0.1:SERVER_PORT, both ways,
byte for byte. From the server to the client it reads the frames (length high, length low, type,
subtype, payload); an empty (2,5), which ends a map download, is held until GATE_DIR/release
exists, and GATE_DIR/held is created while it waits. So a test can look at the client while it
still shows "Loading map... ", without racing a download that takes milliseconds on loopback.
When GATE_DIR/repeat_map holds a number N, every non-empty (2,5) goes to the client N times, as a
hostile server would send a map of more entries than there are star numbers.
"""
import os
import socket
import sys
import threading
import time


def pipe(src, dst):
    try:
        while True:
            data = src.recv(65536)
            if not data:
                break
            dst.sendall(data)
    except OSError:
        pass
    for s in (dst, src):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def recv_exactly(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def map_repeats(gate_dir):
    try:
        with open(os.path.join(gate_dir, "repeat_map")) as f:
            return max(1, int(f.read().strip()))
    except (OSError, ValueError):
        return 1


def server_to_client(server, client, gate_dir):
    try:
        while True:
            header = recv_exactly(server, 4)
            if header is None:
                break
            length = header[0] * 256 + header[1]
            payload = recv_exactly(server, length) if length else b""
            if payload is None:
                break
            if header[2:4] == b"\x02\x05" and length == 0:
                open(os.path.join(gate_dir, "held"), "w").close()
                while not os.path.exists(os.path.join(gate_dir, "release")):
                    time.sleep(0.05)
            copies = 1
            if header[2:4] == b"\x02\x05" and length > 0:
                copies = map_repeats(gate_dir)
            client.sendall((header + payload) * copies)
    except OSError:
        pass
    for s in (client, server):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def main():
    listen_port, server_port, gate_dir = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", listen_port))
    listener.listen(8)
    open(os.path.join(gate_dir, "listening"), "w").close()
    while True:
        client, _ = listener.accept()
        try:
            server = socket.create_connection(("127.0.0.1", server_port))
        except OSError:
            client.close()
            continue
        threading.Thread(target=pipe, args=(client, server), daemon=True).start()
        threading.Thread(target=server_to_client, args=(server, client, gate_dir), daemon=True).start()


if __name__ == "__main__":
    main()
