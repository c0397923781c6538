#!/usr/bin/env python3
"""A client of the IDE's per-process socket, written from the wire rules
alone: the server name (in the user's private folder) from the CRC-16 of ISO 3309 (reflected polynomial
0x8408, initial value and final xor 0xFFFF) and the user id, a big-endian
32-bit length before the UTF-8 bytes, and the answer "ack".

peer_client.py PID MODE, MODE one of
  name      prints the server name and the socket file's mode (octal)
  send T... sends each text on a connection of its own, prints each answer
  oversize  announces 2 MiB, prints what comes back before the close
  cut       sends two bytes of a length and closes
  hold N T...   sends N messages (the texts in turn), each on a connection
                of its own that it keeps open after the answer; prints
                "held N", then "closed K": how many of them the server closed
                within ten seconds
  flood N T...  sends N messages (the texts in turn) one after another,
                closing each after the answer; prints "acked K"
  drip N    announces N bytes and sends one a second; prints "dripping"
            after the first, then "closed after K bytes, answer B" once the
            server closes the connection, or "still open after K bytes"
            when it has not within 30 bytes
"""
import os
import select
import socket
import stat
import struct
import sys
import tempfile
import time


def crc16_iso3309(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return crc ^ 0xFFFF


def private_folder():
    """XDG_RUNTIME_DIR when it is the user's own folder of mode 0700, else
    <temp>/orvik-<uid in hex>."""
    runtime = os.environ.get("XDG_RUNTIME_DIR", "")
    if os.path.isabs(runtime):
        st = os.lstat(runtime) if os.path.lexists(runtime) else None
        if st and stat.S_ISDIR(st.st_mode) and st.st_uid == os.geteuid() and \
                not st.st_mode & 0o077:
            return os.path.normpath(runtime)
    return os.path.join(tempfile.gettempdir(), "orvik-%x" % os.geteuid())


def server_path(pid):
    peer = "ORVIK-%d" % pid
    name = "qtsingleapp-ORVIK-%x-%x" % (crc16_iso3309(peer.encode()), os.getuid())
    return name, os.path.join(private_folder(), name)


def connect(path):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(10)
    s.connect(path)
    return s


def read_all(s):
    got = b""
    while True:
        try:
            part = s.recv(4096)
        except (ConnectionResetError, socket.timeout):
            break
        if not part:
            break
        got += part
    return got


def send_one(path, text):
    data = text.encode()
    s = connect(path)
    s.sendall(struct.pack(">I", len(data)) + data)
    answer = b""
    while len(answer) < 3:
        part = s.recv(3 - len(answer))
        if not part:
            break
        answer += part
    return s, answer


def hold(path, count, texts):
    held = [send_one(path, texts[i % len(texts)])[0] for i in range(count)]
    print("held %d" % count)
    sys.stdout.flush()
    closed = 0
    deadline = time.monotonic() + 10
    while held and time.monotonic() < deadline:
        ready, _, _ = select.select(held, [], [], max(0, deadline - time.monotonic()))
        for s in ready:
            try:
                part = s.recv(4096)
            except ConnectionResetError:
                part = b""
            if not part:
                closed += 1
                held.remove(s)
                s.close()
    print("closed %d" % closed)


def flood(path, count, texts):
    acked = 0
    for i in range(count):
        s, answer = send_one(path, texts[i % len(texts)])
        acked += answer == b"ack"
        s.close()
    print("acked %d" % acked)


def drip(path, count):
    s = connect(path)
    s.sendall(struct.pack(">I", count) + b"x")
    print("dripping")
    sys.stdout.flush()
    sent = 1
    while sent < min(count, 30):
        ready, _, _ = select.select([s], [], [], 1.0)
        if ready:
            print("closed after %d bytes, answer %r" % (sent, read_all(s)))
            return
        try:
            s.sendall(b"x")
        except (BrokenPipeError, ConnectionResetError):
            print("closed after %d bytes, answer %r" % (sent, b""))
            return
        sent += 1
    print("still open after %d bytes" % sent)


def main():
    pid, mode = int(sys.argv[1]), sys.argv[2]
    name, path = server_path(pid)
    if mode == "name":
        print(name, oct(stat.S_IMODE(os.stat(path).st_mode)))
    elif mode == "send":
        for text in sys.argv[3:]:
            s, answer = send_one(path, text)
            print(answer.decode(errors="replace"))
            s.close()
    elif mode == "hold":
        hold(path, int(sys.argv[3]), sys.argv[4:])
    elif mode == "flood":
        flood(path, int(sys.argv[3]), sys.argv[4:])
    elif mode == "drip":
        drip(path, int(sys.argv[3]))
    elif mode == "oversize":
        s = connect(path)
        s.sendall(struct.pack(">I", 2 << 20) + b"x" * 64)
        print("closed %r" % read_all(s))
    elif mode == "cut":
        s = connect(path)
        s.sendall(b"\x00\x00")
        s.close()
        print("cut")
    sys.stdout.flush()


main()
