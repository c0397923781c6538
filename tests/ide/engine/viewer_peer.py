#!/usr/bin/env python3
"""A stand-in for the vector-graphics viewer on the IDE's link: it logs its
arguments and every command line it receives (one JSON object a line, to
VIEWER_PEER_LOG), connects to the server named by -svrname=, and answers
with the ready text. VIEWER_PEER_MODE: "split" sends its first answer in two
writes, "double" answers every line with another text and the ready text in
one write, "silent" never answers."""
import json
import os
import socket
import struct
import sys
import tempfile
import time

READY = "huy-kwmvnm-mvtdpvb"
mode = os.environ.get("VIEWER_PEER_MODE", "split")
log_path = os.environ["VIEWER_PEER_LOG"]


def log(entry):
    with open(log_path, "a", encoding="utf-8") as f:
        f.write(json.dumps(entry) + "\n")


def frame(text):
    data = text.encode("utf-16-be")
    return struct.pack(">hI", 4 + len(data), len(data)) + data


def read_exact(sock, n):
    out = b""
    while len(out) < n:
        chunk = sock.recv(n - len(out))
        if not chunk:
            return None
        out += chunk
    return out


log({"argv": sys.argv[1:], "pid": os.getpid()})
names = [a[len("-svrname="):] for a in sys.argv[1:] if a.startswith("-svrname=")]
if not names:
    sys.exit(0)
sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
sock.connect(os.path.join(tempfile.gettempdir(), names[0]))
if mode == "split":
    first = frame(READY)
    sock.sendall(first[:1])
    time.sleep(0.05)
    sock.sendall(first[1:])
elif mode == "double":
    sock.sendall(frame("hello") + frame(READY))
while True:
    head = read_exact(sock, 2)
    if head is None:
        break
    (length,) = struct.unpack(">h", head)
    body = read_exact(sock, length)
    if body is None:
        break
    (size,) = struct.unpack(">I", body[:4])
    log({"line": body[4:4 + size].decode("utf-16-be")})
    if mode == "double":
        sock.sendall(frame("busy") + frame(READY))
    elif mode != "silent":
        sock.sendall(frame(READY))
